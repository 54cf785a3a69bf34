#include "model/plume/CenterlineProfile.h"

#include "core/Rounding.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "model/solutions/CheckedMath.h"
#include "model/solutions/CocPointSolution.h"

#include <algorithm>
#include <string>

namespace kestrava {

CenterlineProfile SampleCenterline(RunState& rs, Frontend& ui, float t, double C1, double C2, float k1, double L,
                                   double E)
{
    CenterlineProfile profile;
    // Sample 0 lies just off the source (the solution is not evaluated at x = 0); samples 1..100
    // are the middles of 100 intervals of width dx.
    const float dx = narrowToSingle(roundHalfEven(L / 100, 2));
    rs.ProfileX[0] = dx / 100;
    for (int k = 1; k <= kProfileLastSample; ++k)
        rs.ProfileX[k] = static_cast<double>(dx) * (k - 1) + static_cast<double>(dx) / 2;
    // The first zone ends at sample n, E / dx with ties to even, held in 16 bits.
    const int n = toInt16(checked::div(E, dx));

    const CocPointSolution concentration(rs);
    auto sample = [&](int k, float rate, double source) {
        ui.stopRequest().throwIfRequested();
        if (k < 0 || k > kProfileLastSample)
            throw RunError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range: profile sample " + std::to_string(k));
        const double x = rs.ProfileX[k];
        const double c = concentration(t, rate, x, 0, source);
        profile.x[k] = x;
        profile.c[k] = c;
        if (!(c > 0))
            ui.showMessage({"Concentration is too low along the centerline. Incorrect concentration (99,999) plotted.",
                            "Error", Buttons::OkCancel, Icon::Information},
                           MessageKind::ConcentrationTooLow, {{"distance", x}});
        ui.setProgressValue(k);
    };
    for (int k = 0; k <= std::min(n, kProfileLastSample); ++k)
        sample(k, k1, C1);
    for (int k = n + 1; k <= kProfileLastSample; ++k)
        sample(k, Rate(CocDecay(rs)), C2);
    return profile;
}

}  // namespace kestrava
