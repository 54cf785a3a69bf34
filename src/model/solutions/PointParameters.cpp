/*
 * Turns the run state into the point solutions' parameter groups. The run state's order flags pick
 * the Decay variant and the field its rate is read from or stored into. Transport divides the pore
 * velocity by the retardation factor. Source carries the zone spreads, whose weights also give the
 * effective source width.
 */
#include "model/solutions/PointParameters.h"

#include "model/solutions/CheckedMath.h"

namespace kestrava {

// A Decay holds exactly one alternative, so when it is not first order, std::get on the zero-order
// alternative cannot throw.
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
    return {rs.Vel, checked::div(rs.Vel, R), rs.AlfaX, rs.AlfaY, rs.AlfaZ, t};
}

ZoneSpreads ZoneSpreadsOf(const SourceZones& zones)
{
    ZoneSpreads spreads;
    // With fewer than two zones the count stays 0, so the solutions take their single-rectangle
    // path.
    if (zones.size() < 2)
        return spreads;
    const double inner = zones.front().concentration;
    // The loop stops at the array's capacity even if more zones are given.
    for (std::size_t i = 0; i < zones.size() && i < spreads.zone.size(); ++i) {
        const double outer = i + 1 < zones.size() ? zones[i + 1].concentration : 0.0;
        // Each weight is the drop to the next zone, relative to the inner zone. For example,
        // concentrations 10 and 4 give weights 0.6 and 0.4, which sum to 1.
        spreads.zone[i] = {zones[i].width / 2, (zones[i].concentration - outer) / inner};
        spreads.count = static_cast<int>(i + 1);
    }
    return spreads;
}

Source SourceOf(const RunState& rs, float Ks) { return {rs.Ys, rs.Zs, Ks, ZoneSpreadsOf(rs.Zones)}; }

double EffectiveSourceWidth(const RunState& rs)
{
    const ZoneSpreads spreads = ZoneSpreadsOf(rs.Zones);
    if (!spreads.active())
        return rs.Ys;
    double width = 0;
    // For example, widths 20 and 50 with weights 0.6 and 0.4 give 12 + 20 = 32 ft.
    for (int i = 0; i < spreads.count; ++i)
        width += spreads.zone[i].weight * (2.0 * spreads.zone[i].halfWidth);
    return width;
}

}  // namespace kestrava
