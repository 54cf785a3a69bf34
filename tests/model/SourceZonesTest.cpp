// A source of zones against numbers from outside the code: the three-zone example site's own
// output from the field's screening spreadsheet (data/bioscreen-three-zones.json, with its source),
// and the superposition itself formed from the one-rectangle solutions, whose code path the zones
// do not take (zone i's rectangle W_i at C_i − C_(i+1), the outermost at C_n).
#include "model/exact/ExactSolution.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/SourceMass.h"

#include "core/RunError.h"

#include "support/ReferenceData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace kestrava {
namespace {

double relative(double value, double reference) { return std::fabs(value - reference) / std::fabs(reference); }

// The example site: its transport at time t, its zones and its source plane (not decaying).
struct ExampleSite {
    Transport transport;
    SourceZones zones;
    Source source;
};

ExampleSite exampleSite(const nlohmann::json& in, float t)
{
    ExampleSite s;
    const double R = in["retardation"];
    const double v = in["seepage_velocity_ft_per_yr"];
    // The published site has no vertical spreading (alpha_z = 0), which Kestrava accepts: the
    // vertical factor is then its limit 2·erf(∞) = 2, as the spreadsheet's erf(Z/(2·√(αz·x))) → 1.
    s.transport = {static_cast<float>(v), static_cast<float>(v / R), in["alpha_x_ft"].get<float>(),
                   in["alpha_y_ft"].get<float>(), in["alpha_z_ft"].get<float>(), t};
    for (const auto& zone : in["source_zones"])
        s.zones.push_back({zone["width_ft"].get<float>(), zone["concentration_mg_per_L"].get<float>()});
    s.source = {s.zones.back().width, in["source_thickness_ft"].get<float>(), 0, ZoneSpreadsOf(s.zones)};
    return s;
}

// Domenico's solution (x > 0; at x = 0 the formula divides by the spread, 0 there) and the exact
// solution's source plane (x = 0), against every published value of at least 1e-4 mg/L, within
// 1.5e-3 relative (the spreadsheet prints five digits and leaves out the second Erfc term, which
// at t = 5 yr is far below that). On a zone's edge at x = 0 the plane steps between two zones'
// concentrations; the spreadsheet shows the inner one there, a convention of no physical
// meaning, so those points are left out.
TEST(SourceZones, ReproduceTheThreeZoneExampleOfTheScreeningSpreadsheet)
{
    const nlohmann::json data = testing::referenceData("bioscreen-three-zones.json");
    const nlohmann::json& inputs = data["inputs"];
    const std::vector<double> xs = data["x_ft"];
    const std::vector<double> ys = data["y_ft"];
    const std::vector<double> ts = data["t_yr"];
    constexpr double kTolerance = 1.5e-3;
    double worst = 0;
    int compared = 0;
    for (const auto& [name, values] : data["concentration"].items()) {
        const double rate = inputs["cases"][name]["first_order_rate_per_yr"];
        for (std::size_t k = 0; k < ts.size(); ++k) {
            const ExampleSite site = exampleSite(inputs, static_cast<float>(ts[k]));
            const float C1 = site.zones.front().concentration;
            for (std::size_t j = 0; j < ys.size(); ++j) {
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    const double reference = values[k][j][i];
                    if (reference < 1e-4)
                        continue;
                    const float y = static_cast<float>(ys[j]);
                    double computed;
                    if (xs[i] == 0) {
                        const bool onEdge = std::any_of(site.zones.begin(), site.zones.end(), [&](const SourceZone& z) {
                            return std::fabs(y) == z.width / 2;
                        });
                        if (onEdge)
                            continue;
                        computed = ExactConcFirstOrder(site.transport, site.source, FirstOrderDecay{float(rate)},
                                                       Point{0, y, 0}, C1);
                    } else {
                        computed = Concentration(site.transport, site.source, FirstOrderDecay{float(rate)},
                                                 Point{xs[i], y, 0}, C1);
                    }
                    const double r = relative(computed, reference);
                    worst = std::max(worst, r);
                    ++compared;
                    EXPECT_LE(r, kTolerance) << name << " at x = " << xs[i] << " ft, y = " << y << " ft: computed "
                                             << computed << ", published " << reference;
                }
            }
        }
    }
    EXPECT_GT(compared, 90);
    // The figure docs/validation.md quotes.
    std::cout << "three-zone example: " << compared << " values, worst relative difference " << worst << '\n';
}

// The superposed solution against the sum of one-rectangle solutions, for a site with vertical
// spreading, a decaying source and lateral offsets inside, on and beyond the zones' edges.
struct SuperpositionCase {
    std::string name;
    std::vector<SourceZone> zones;
    float Ks = 0;
    float t = 100;
};

class Superposition : public ::testing::TestWithParam<SuperpositionCase> {};

TEST_P(Superposition, IsTheSumOfTheZonesRectangles)
{
    const SuperpositionCase& c = GetParam();
    const Transport transport{91.25f, 91.25f, 15, 1.5f, 0.5f, c.t};
    const FirstOrderDecay decay{0.3f};
    const Source zoned{c.zones.back().width, 10, c.Ks, ZoneSpreadsOf(c.zones)};
    const double C1 = c.zones.front().concentration;
    for (double x : {1.0, 30.0, 150.0, 600.0})
        for (float y : {0.0f, 7.0f, 20.0f, 37.5f, 80.0f, 200.0f})
            for (float z : {0.0f, 4.0f}) {
                double sum = 0;
                for (std::size_t i = 0; i < c.zones.size(); ++i) {
                    const double step = double(c.zones[i].concentration) -
                                        (i + 1 < c.zones.size() ? c.zones[i + 1].concentration : 0.0f);
                    sum += Concentration(transport, Source{c.zones[i].width, 10, c.Ks}, decay, Point{x, y, z}, step);
                }
                const double computed = Concentration(transport, zoned, decay, Point{x, y, z}, C1);
                EXPECT_NEAR(computed, sum, 1e-12 * std::max(sum, 1e-300) + 1e-300)
                    << "x = " << x << ", y = " << y << ", z = " << z;
            }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Superposition,
    ::testing::Values(SuperpositionCase{"ThreeZones", {{14, 13.68f}, {74, 2.508f}, {130, 0.057f}}},
                      SuperpositionCase{"FiveZonesDecayingSource",
                                        {{10, 50}, {20, 20}, {40, 5}, {75, 1}, {120, 0.2f}}, 0.1f, 20},
                      SuperpositionCase{"EqualNeighbours", {{20, 8}, {60, 8}, {100, 1}}},
                      SuperpositionCase{"AtTheFront", {{30, 10}, {90, 1}}, 0, 2}),
    [](const auto& info) { return info.param.name; });

// Two zones of one concentration are one rectangle of the outer width: the same numbers.
TEST(SourceZones, OfOneConcentrationAreTheOuterRectangle)
{
    const Transport transport{91.25f, 91.25f, 15, 1.5f, 0.0001f, 100};
    const SourceZones zones{{40, 25}, {100, 25}};
    const Source zoned{100, 10, 0, ZoneSpreadsOf(zones)};
    const Source rectangle{100, 10, 0};
    for (double x : {5.0, 100.0, 400.0})
        for (float y : {0.0f, 30.0f, 50.0f, 90.0f}) {
            const double one = Concentration(transport, rectangle, FirstOrderDecay{2.26f}, Point{x, y, 0}, 25);
            EXPECT_NEAR(Concentration(transport, zoned, FirstOrderDecay{2.26f}, Point{x, y, 0}, 25), one, 1e-13 * one)
                << "x = " << x << ", y = " << y;
        }
}

// The spreads: weights (C_i − C_(i+1))/C_1 summing to 1, half widths; none for one zone.
TEST(SourceZones, SpreadsWeighTheStepsOfConcentration)
{
    const ZoneSpreads spreads = ZoneSpreadsOf({{100, 9}, {150, 2.8f}, {250, 0.07f}});
    ASSERT_EQ(spreads.count, 3);
    EXPECT_EQ(spreads.zone[0].halfWidth, 50);
    EXPECT_EQ(spreads.zone[2].halfWidth, 125);
    EXPECT_NEAR(spreads.zone[0].weight, (9 - 2.8) / 9, 1e-7);
    EXPECT_NEAR(spreads.zone[1].weight, (2.8 - 0.07) / 9, 1e-7);
    EXPECT_NEAR(spreads.zone[2].weight, 0.07 / 9, 1e-7);
    EXPECT_NEAR(spreads.zone[0].weight + spreads.zone[1].weight + spreads.zone[2].weight, 1, 1e-15);
    EXPECT_FALSE(ZoneSpreadsOf({{100, 9}}).active());
    EXPECT_FALSE(ZoneSpreadsOf({}).active());
}

// Zero-order biodegradation does not superpose (C0·A − P is not linear in C0): refused.
TEST(SourceZones, AreRefusedUnderZeroOrderDecay)
{
    const Transport transport{91.25f, 91.25f, 15, 1.5f, 0.0001f, 100};
    const Source zoned{100, 10, 0, ZoneSpreadsOf({{40, 25}, {100, 5}})};
    try {
        Concentration(transport, zoned, ZeroOrderDecay{2}, Point{100, 0, 0}, 25);
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_NE(e.description().find("first-order"), std::string::npos) << e.description();
    }
}

// The exact solution superposes its transverse factor the same way.
TEST(SourceZones, ExactSolutionIsTheSumOfTheZonesRectangles)
{
    const SourceZones zones{{14, 13.68f}, {74, 2.508f}, {130, 0.057f}};
    ExactSite site{80, 10, 1, 0.1, 6, 0.5, 130, 10, 13.68, 0, ZoneSpreadsOf(zones)};
    const ExactSolution zoned(site);
    for (double x : {20.0, 100.0, 300.0})
        for (double y : {0.0, 7.0, 40.0, 100.0}) {
            double sum = 0;
            for (std::size_t i = 0; i < zones.size(); ++i) {
                ExactSite rectangle = site;
                rectangle.zones = {};
                rectangle.Ys = zones[i].width;
                rectangle.C0 = double(zones[i].concentration) - (i + 1 < zones.size() ? zones[i + 1].concentration : 0.0f);
                sum += ExactSolution(rectangle).concentration(x, y, 0);
            }
            EXPECT_NEAR(zoned.concentration(x, y, 0), sum, 1e-7 * sum) << "x = " << x << ", y = " << y;
        }
}

// The source decay rate from the mass left: the flux of the zones is the sum of their steps'
// rectangles' fluxes; one zone is the rectangle's own derivation.
TEST(SourceZones, SourceMassFluxSumsOverTheZones)
{
    const SourceZones zones{{14, 13.68f}, {74, 2.508f}, {130, 0.057f}};
    const SourceMassDecay zoned = SourceDecayFromMass(100, 0.3, zones, 130, 10, 13.68, 500);
    double flux = 0;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const double step = double(zones[i].concentration) - (i + 1 < zones.size() ? zones[i + 1].concentration : 0.0f);
        flux += SourceDecayFromMass(100, 0.3, zones[i].width, 10, step, 500).massFlux;
    }
    EXPECT_NEAR(zoned.massFlux, flux, 1e-12 * flux);
    EXPECT_NEAR(zoned.rate, flux / 500, 1e-12 * flux);
    EXPECT_NE(zoned.derivation.find("summed over the zones"), std::string::npos) << zoned.derivation;
    const SourceMassDecay one = SourceDecayFromMass(100, 0.3, SourceZones{{50, 8}}, 999, 10, 999, 500);
    const SourceMassDecay rectangle = SourceDecayFromMass(100, 0.3, 50, 10, 8, 500);
    EXPECT_EQ(one.rate, rectangle.rate);
    EXPECT_EQ(one.derivation, rectangle.derivation);
}

}  // namespace
}  // namespace kestrava
