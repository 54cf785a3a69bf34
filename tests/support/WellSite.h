// A COC-only site with first-order decay and its monitoring wells, shared by the calibration's
// tests and its benchmark (ft, yr, mg/L).
#pragma once

#include "core/RunState.h"
#include "model/fit/WellCalibration.h"

#include <cmath>
#include <string>
#include <vector>

namespace kestrava::testing {

inline RunState wellSite()
{
    RunState rs;
    rs.Vel = 100;
    rs.RCoc = 1.25f;
    rs.AlfaX = 20;
    rs.AlfaY = 2;
    rs.AlfaZ = 0.5f;
    rs.SimTime = 100;
    rs.Ys = 50;
    rs.Zs = 10;
    rs.LamdaCoc = 1.5f;
    rs.C0Coc = 10;
    rs.CocOrder = 1;
    rs.DomainLen = 2000;
    rs.RunMode = kRunCocOnlyConcentration;
    return rs;
}

// How far the wells' concentrations lie from the model's: not at all, or a fixed log-normal
// scatter of ±0.1 in log10 (alternating), so that a fit ends on residuals as a real one does.
enum class WellScatter { None, Alternating };

// Wells at 20, 40, ... ft, on and off the centre line (0, 8, -15 ft) and at two depths, sampled
// at 3, 5 and 8 yr, with the model's concentrations for `truth`.
inline std::vector<Well> wellsOf(const RunState& truth, bool exact, int count = 12,
                                 WellScatter scatter = WellScatter::None)
{
    std::vector<Well> wells;
    const double offsets[] = {0, 8, -15};
    const double times[] = {3, 5, 8};
    for (int i = 0; i < count; ++i) {
        Well w;
        w.name = "MW-" + std::to_string(i + 1);
        w.x = 20.0 * (i + 1);
        w.y = offsets[i % 3];
        w.z = i % 2 == 0 ? 0.0 : 2.0;
        w.time = times[i % 3];
        w.concentration = WellConcentration(truth, w, exact);
        if (scatter == WellScatter::Alternating)
            *w.concentration *= std::pow(10.0, i % 2 == 0 ? 0.1 : -0.1);
        wells.push_back(w);
    }
    return wells;
}

}  // namespace kestrava::testing
