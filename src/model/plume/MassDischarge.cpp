#include "model/plume/MassDischarge.h"

#include "model/solutions/CheckedMath.h"
#include "model/solutions/DecayConstants.h"
#include "model/exact/ExactSolution.h"
#include "model/solutions/PointSolution.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrava {
namespace {

bool twoZones(const RunState& rs) { return rs.RunMode == kRunTwoZone; }

// The exact one-dimensional solution: the exact solution without transverse spreading, on the
// centre line inside the source (both transverse factors 2).
double exactOneDimensional(const RunState& rs, double C0, double lambda, double x)
{
    ExactSite site = ExactCocSite(rs, C0, lambda);
    site.ay = 0;
    site.az = 0;
    site.zones = {};  // without transverse spreading the zones' factors sum to the inner concentration's
    return ExactSolution(site).concentration(x, 0, 0);
}

// Adaptive Gauss–Kronrod on a piece mapped onto [−1, 1] (Boost 1.74 judges its error without the
// piece's half-width, see ExactSolution.cpp).
template <class F>
double integratePiece(const F& f, double lo, double hi)
{
    const double mid = lo + (hi - lo) / 2;
    const double half = (hi - lo) / 2;
    auto mapped = [&](double s) { return half * f(mid + half * s); };
    return boost::math::quadrature::gauss_kronrod<double, 61>::integrate(mapped, -1.0, 1.0, 12, 1e-11);
}

// ∫ f dx over (0, reach], cut where the plume changes its shape: at powers of two feet (the
// exponential fall near the source, at any scale), around the front (12, 4 and 1 widths of the
// longitudinal spread either side) and at the end of the ethanol zone.
template <class F>
double integrateAlongFlow(const RunState& rs, const F& f)
{
    const double reach = PlumeReach(rs);
    std::vector<double> cuts{0.0, reach};
    for (double x = 1; x < reach; x *= 2)
        cuts.push_back(x);
    const double vpt = static_cast<double>(rs.Vel) / rs.RCoc * rs.SimTime;
    const double width = 2 * std::sqrt(static_cast<double>(rs.AlfaX) * rs.Vel / rs.RCoc * rs.SimTime);
    for (double k : {-12.0, -4.0, -1.0, 0.0, 1.0, 4.0, 12.0})
        cuts.push_back(vpt + k * width);
    if (twoZones(rs))
        cuts.push_back(rs.Le);
    std::erase_if(cuts, [&](double c) { return !(c >= 0 && c <= reach); });
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    double sum = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        sum += integratePiece(f, cuts[i], cuts[i + 1]);
    return sum;
}

}  // namespace

double OneDimensionalConcentration(const Transport& tr, const Source& source, const Decay& decay, double x, double C0)
{
    return detail::withConstants(tr, source, decay, C0, [&](const auto& c) {
        return detail::concentration(detail::sourceTerm(c, x), 2.0, 2.0, c.divisor);
    });
}

double CrossSectionIntegral(const RunState& rs, double x)
{
    const Transport transport = TransportOf(rs, rs.RCoc, rs.SimTime);
    const Source source = SourceOf(rs, rs.Ks);
    const Decay coc = CocDecay(rs);
    const double c1 = !twoZones(rs)  ? OneDimensionalConcentration(transport, source, coc, x, rs.C0Coc)
                      : x <= rs.Le ? OneDimensionalConcentration(transport, source, WithRate(coc, 0), x, rs.C0Coc)
                                     : OneDimensionalConcentration(transport, source, coc, x, rs.Cv);
    return EffectiveSourceWidth(rs) * rs.Zs * c1;
}

double ExactCrossSectionIntegral(const RunState& rs, const ExactResults& exact, double x)
{
    const double c1 = !twoZones(rs)     ? exactOneDimensional(rs, rs.C0Coc, rs.LamdaCoc, x)
                      : x <= exact.Le ? exactOneDimensional(rs, rs.C0Coc, 0, x)
                                        : exactOneDimensional(rs, exact.Cv, rs.LamdaCoc, x);
    return EffectiveSourceWidth(rs) * rs.Zs * c1;
}

double CenterlineConcentrationAt(const RunState& rs, double x)
{
    const Transport transport = TransportOf(rs, rs.RCoc, rs.SimTime);
    const Source source = SourceOf(rs, rs.Ks);
    const Decay coc = CocDecay(rs);
    const Point p{x, 0, 0};
    if (!twoZones(rs))
        return Concentration(transport, source, coc, p, rs.C0Coc);
    return x <= rs.Le ? Concentration(transport, source, WithRate(coc, 0), p, rs.C0Coc)
                      : Concentration(transport, source, coc, p, rs.Cv);
}

double PlumeReach(const RunState& rs)
{
    const double vp = checked::div(rs.Vel, rs.RCoc);
    const double t = rs.SimTime;
    // Under first order with Ks above the rate the profile leans forward, but never beyond the
    // unretarded front v′·t; with the rate above Ks it falls off before v′·t·Q.
    const double q = std::sqrt(std::fabs(1 + 4.0 * (Rate(CocDecay(rs)) - rs.Ks) * rs.AlfaX / vp));
    const double front = vp * t * std::max(1.0, rs.cocFirstOrder() ? q : 1.0);
    const double width = 2 * std::sqrt(static_cast<double>(rs.AlfaX) * vp * t);
    return std::max(front + 12 * width, twoZones(rs) ? rs.Le : 0.0) + 1;
}

double DissolvedMassKg(const RunState& rs, double porosity)
{
    const double volumeIntegral = integrateAlongFlow(rs, [&](double x) { return CrossSectionIntegral(rs, x); });
    return porosity * volumeIntegral * kLitresPerCubicFoot * 1e-6;
}

double ExactDissolvedMassKg(const RunState& rs, const ExactResults& exact, double porosity)
{
    RunState zones = rs;
    zones.Le = exact.Le;  // the cut at the exact chain's zone boundary
    const double volumeIntegral =
        integrateAlongFlow(zones, [&](double x) { return ExactCrossSectionIntegral(rs, exact, x); });
    return porosity * volumeIntegral * kLitresPerCubicFoot * 1e-6;
}

}  // namespace kestrava
