// The cross-section identity ∫∫ C dy dz = Ys·Zs·C1 of the mass discharge, against a numerical
// integration of the concentrations themselves over the plane; the units of the discharge; the
// dissolved mass against the mass the source has released into an aquifer without decay.
#include "model/plume/MassDischarge.h"

#include "model/exact/ExactSolution.h"
#include "model/solutions/PointSolution.h"

#include "support/DefaultRunState.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrava {
namespace {

using testing::defaultRunState;

// The largest power of two at or below v: grid nodes k·h are then exact single-precision numbers
// for the point solutions' float coordinates.
double powerOfTwoBelow(double v) { return std::exp2(std::floor(std::log2(v))); }

// ∫∫ C dy dz over all y and z >= 0 by the trapezoidal rule on an even grid finer than an eighth
// of each spread (2·√(α·x)), out to 12 spreads beyond the source's edge: for these smooth,
// Gaussian-tailed integrands the rule converges geometrically, far below 1e-9. C is even in y
// and in z, so the half-lines count twice, with the node on the axis once.
template <class C>
double trapezoidCrossSection(const RunState& rs, double x, const C& concentration)
{
    const double wy = 2 * std::sqrt(rs.AlfaY * x);
    const double wz = 2 * std::sqrt(rs.AlfaZ * x);
    const double hy = powerOfTwoBelow(wy / 8);
    const double hz = powerOfTwoBelow(wz / 8);
    const int ny = static_cast<int>((rs.Ys / 2 + 12 * wy) / hy) + 1;
    const int nz = static_cast<int>((rs.Zs + 12 * wz) / hz) + 1;
    double sum = 0;
    for (int j = 0; j <= ny; ++j) {
        double column = 0;
        for (int k = 0; k <= nz; ++k)
            column += (k == 0 ? 0.5 : 1.0) *
                      concentration(static_cast<float>(j * hy), static_cast<float>(k * hz));
        sum += (j == 0 ? 1.0 : 2.0) * column;
    }
    return sum * hy * hz;
}

struct Case {
    std::string name;
    bool twoZone = false;
    bool zeroOrder = false;
    float Ks = 0;
    float t = 100;
    double x = 300;
    SourceZones zones = {};  // a COC-only source of zones (core/SourceZones.h)
};

class CrossSection : public ::testing::TestWithParam<Case> {
protected:
    RunState site() const
    {
        const Case& c = GetParam();
        RunState rs = defaultRunState();
        rs.RunMode = c.twoZone ? kRunTwoZone : kRunCocOnlyArea;
        rs.Ks = c.Ks;
        rs.SimTime = c.t;
        if (c.zeroOrder) {
            rs.CocOrder = 0;
            rs.LamdaCoc = 0;
            rs.GammaCoc = 2;
        }
        rs.Le = 198;
        rs.Cv = 4498.43;  // the default two-zone run's virtual source, mg/L
        if (!c.zones.empty()) {
            rs.Zones = c.zones;
            rs.Ys = c.zones.back().width;
            rs.C0Coc = c.zones.front().concentration;
        }
        return rs;
    }
};

// Domenico's solution: the concentrations of the plane integrated against Ys·Zs·C1.
TEST_P(CrossSection, DomenicoMatchesTheIntegratedConcentrations)
{
    const RunState rs = site();
    const double x = GetParam().x;
    const Transport transport = TransportOf(rs, rs.RCoc, rs.SimTime);
    const Source source = SourceOf(rs, rs.Ks);
    const bool firstZone = rs.RunMode == kRunTwoZone && x <= rs.Le;
    const Decay decay = firstZone ? WithRate(CocDecay(rs), 0) : CocDecay(rs);
    const double C0 = rs.RunMode == kRunTwoZone && !firstZone ? rs.Cv : rs.C0Coc;
    const double numeric = trapezoidCrossSection(rs, x, [&](float y, float z) {
        return Concentration(transport, source, decay, Point{x, y, z}, C0);
    });
    const double identity = CrossSectionIntegral(rs, x);
    ASSERT_GT(numeric, 0);
    EXPECT_NEAR(identity / numeric - 1, 0, 1e-6) << "identity " << identity << ", numeric " << numeric;
}

// The exact solution, one direction at a time (each point is a quadrature of its own, so a
// whole plane would take minutes): without vertical spreading the plane's integral is Zs times
// the integral across the flow at z = 0, without transverse spreading Ys times the integral down
// from the water table at y = 0. Adaptive Gauss–Kronrod, split at the source's edge.
TEST_P(CrossSection, ExactMatchesTheIntegratedConcentrations)
{
    const Case& c = GetParam();
    if (c.zeroOrder)
        GTEST_SKIP() << "the exact solution has no zero-order form";
    using Rule = boost::math::quadrature::gauss_kronrod<double, 31>;
    auto halfLine = [](const auto& f, double edge, double spread) {
        return Rule::integrate(f, 0.0, edge, 8, 1e-10) + Rule::integrate(f, edge, edge + 4 * spread, 8, 1e-10) +
               Rule::integrate(f, edge + 4 * spread, edge + 40 * spread, 8, 1e-10);
    };
    for (const bool across : {true, false}) {
        if (!across && !c.zones.empty())
            continue;  // the zones lie across the flow: only that direction integrates them
        RunState rs = site();
        (across ? rs.AlfaZ : rs.AlfaY) = 0;
        ExactResults zones;
        zones.Le = rs.Le;
        zones.Cv = rs.Cv;
        const bool firstZone = c.twoZone && c.x <= zones.Le;
        const ExactSolution exact(ExactCocSite(rs, c.twoZone && !firstZone ? zones.Cv : rs.C0Coc,
                                               firstZone ? 0.0 : rs.LamdaCoc));
        const double numeric =
            across ? rs.Zs * 2 * halfLine([&](double y) { return exact.concentration(c.x, y, 0); }, rs.Ys / 2.0,
                                          2 * std::sqrt(rs.AlfaY * c.x))
                   : rs.Ys * halfLine([&](double z) { return exact.concentration(c.x, 0, z); }, double(rs.Zs),
                                      2 * std::sqrt(rs.AlfaZ * c.x));
        const double identity = ExactCrossSectionIntegral(rs, zones, c.x);
        ASSERT_GT(numeric, 0);
        EXPECT_NEAR(identity / numeric - 1, 0, 1e-6)
            << (across ? "across the flow" : "down") << ": identity " << identity << ", numeric " << numeric;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plumes, CrossSection,
    ::testing::Values(Case{"CocOnlySteady"}, Case{"CocOnlyNearTheSource", false, false, 0, 100, 60},
                      Case{"CocOnlyTransientAtTheFront", false, false, 0, 2, 150},
                      Case{"DecayingSource", false, false, 0.1f, 20, 200},
                      Case{"ZeroOrder", false, true, 0, 100, 200},
                      Case{"TwoZoneInsideTheEthanolZone", true, false, 0, 100, 150},
                      Case{"TwoZoneBeyondTheEthanolZone", true, false, 0, 100, 400},
                      // The three zones of the Keesler site: Σ (C_i − C_(i+1))·W_i·Zs·C1/C_1.
                      Case{"SourceZones", false, false, 0, 100, 200, {{14, 13.68f}, {74, 2.508f}, {130, 0.057f}}},
                      Case{"SourceZonesNearTheSource", false, false, 0.1f, 20, 40, {{10, 50}, {40, 5}, {90, 1}}}),
    [](const auto& info) { return info.param.name; });

// Where nothing decays the plane passes what the source releases: n·v·Ys·Zs·C0, here 0.2 ×
// 91.25 ft/yr × 100 ft × 10 ft × 100 mg/L = 1,825,000 ft³·mg/L/yr = 51.678245 kg/yr
// (28.316846592 L/ft³), i.e. 141.487 g/day.
TEST(MassDischarge, InsideTheEthanolZoneThePlanePassesTheSourcesRelease)
{
    RunState rs = defaultRunState();
    rs.RunMode = kRunTwoZone;
    rs.SimTime = 100;
    rs.Le = 198;
    const double mgPerYear = MassDischargeMilligramsPerYear(0.2, rs.Vel, CrossSectionIntegral(rs, 100));
    EXPECT_NEAR(KilogramsPerYear(mgPerYear), 51.6782450304, 1e-9);
    EXPECT_NEAR(GramsPerDay(mgPerYear), 51678.2450304 / 365.25, 1e-9);
}

// A source that neither decays nor is degraded: the dissolved mass is n·Ys·Zs·∫ C1 dx of the
// one-dimensional solution with a first-type source, C1 = C0/2·[erfc((x − vt)/(2√(Dt))) +
// e^(vx/D)·erfc((x + vt)/(2√(Dt)))]. Reference: mpmath's quadrature of that formula at 30 digits
// (v = 91.25 ft/yr, D = 15·v, t = 5 yr, C0 = 100 mg/L, n = 0.2, Ys·Zs = 1000 ft²): 47124.9853 ft·mg/L,
// i.e. 266.886196 kg, more than v·t·C0 by the dispersive inflow at the source plane.
TEST(MassDischarge, DissolvedMassOfAPlumeWithoutDecayMatchesTheIntegratedOneDimensionalSolution)
{
    RunState rs = defaultRunState();
    rs.RunMode = kRunCocOnlyArea;
    rs.LamdaCoc = 0;
    rs.SimTime = 5;
    EXPECT_NEAR(DissolvedMassKg(rs, 0.2) / 266.886196045672535 - 1, 0, 1e-6);
    ExactResults none;
    EXPECT_NEAR(ExactDissolvedMassKg(rs, none, 0.2) / 266.886196045672535 - 1, 0, 1e-6);
}

}  // namespace
}  // namespace kestrava
