/*
 * Translates between the run state's separate first- and zero-order rate fields and the Decay
 * variant, and builds the Transport and Source groups that the solutions take. The run state's
 * order flags decide which field is read or written, so a rate always goes with its own order.
 */
#include "model/PointParameters.h"

#include "model/CheckedMath.h"

namespace kestrava {

float Rate(const Decay& decay)
{
    if (const auto* first = std::get_if<FirstOrderDecay>(&decay))
        return first->lambda;
    return std::get<ZeroOrderDecay>(decay).gamma;
}

Decay WithRate(const Decay& decay, float rate)
{
    if (IsFirstOrder(decay))
        return FirstOrderDecay{rate};
    return ZeroOrderDecay{rate};
}

Decay EthanolDecay(const RunState& rs)
{
    if (rs.ethFirstOrder())
        return FirstOrderDecay{rs.LamdaEth};
    return ZeroOrderDecay{rs.GammaEth};
}

Decay CocDecay(const RunState& rs)
{
    if (rs.cocFirstOrder())
        return FirstOrderDecay{rs.LamdaCoc};
    return ZeroOrderDecay{rs.GammaCoc};
}

void StoreCocRate(RunState& rs, float rate)
{
    if (rs.cocFirstOrder())
        rs.LamdaCoc = rate;
    else
        rs.GammaCoc = rate;
}

Transport TransportOf(const RunState& rs, float R, float t)
{
    // The second value is the retarded velocity v′ = Vel / R, taken through checked division so
    // that R = 0 raises a run error.
    return {rs.Vel, checked::div(rs.Vel, R), rs.AlfaX, rs.AlfaY, rs.AlfaZ, t};
}

Source SourceOf(const RunState& rs, float Ks) { return {rs.Ys, rs.Zs, Ks}; }

}  // namespace kestrava
