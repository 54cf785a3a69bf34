// The library API as a program outside the tree calls it. Reference values: the default runs of
// tools/reference_plume.py (two zones: Le 198 ft, plume length 697 ft, 174400 sq ft; COC only:
// 504 ft, 101600 sq ft) and the point result the window shows for (100, 0, 0) ft (1.46E+01 mg/L).
#include "kestrava/kestrava.h"

#include "core/SiteInputs.h"
#include "core/TextToNumber.h"

#include "support/ReferenceData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <cmath>

namespace kestrava {
namespace {

Options cocOnly(CocOnlyResult result = CocOnlyResult::Area)
{
    Options o;
    o.model = PlumeModel::CocOnly;
    o.coc_only_result = result;
    return o;
}

TEST(Api, DefaultTwoZoneSiteGivesTheReferenceResults)
{
    const SiteReport report = run_site(Site{});
    ASSERT_TRUE(report.completed()) << report.stop.text;
    const Results& r = report.results;
    EXPECT_EQ(r.ethanol_zone_length, 198.0);
    EXPECT_EQ(r.plume_length, 697.0);
    EXPECT_EQ(r.plume_area, 174400.0);
    EXPECT_EQ(r.plot_width, 300.0);
    EXPECT_NEAR(*r.concentration_at_le, 95.978, 5e-4);
    EXPECT_NEAR(*r.virtual_source_concentration, 4498.43, 5e-3);
    EXPECT_EQ(r.concentration_at_point, std::nullopt);
    EXPECT_TRUE(report.messages.empty());
    EXPECT_FALSE(report.exact.has_value());
}

TEST(Api, CocOnlyAreaAndPoint)
{
    const SiteReport area = run_site(Site{}, cocOnly());
    ASSERT_TRUE(area.completed()) << area.stop.text;
    EXPECT_EQ(area.results.plume_length, 504.0);
    EXPECT_EQ(area.results.plume_area, 101600.0);
    EXPECT_EQ(area.results.ethanol_zone_length, std::nullopt);

    const SiteReport point = run_site(Site{}, cocOnly(CocOnlyResult::Point));
    ASSERT_TRUE(point.completed()) << point.stop.text;
    EXPECT_NEAR(*point.results.concentration_at_point, 14.6, 0.05);
    EXPECT_EQ(point.results.plume_area, std::nullopt);
}

// Every stop comes back as its kind with its parameters, and the message that said it as data.
struct StopCase {
    const char* name;
    std::function<void(Site&, Options&)> change;
    StopKind kind;
    MessageKind message;
};

class ApiStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ApiStops, ComeBackAsData)
{
    Site site;
    Options options;
    GetParam().change(site, options);
    const SiteReport report = run_site(site, options);
    EXPECT_EQ(report.stop.kind, GetParam().kind) << report.stop.text;
    ASSERT_FALSE(report.messages.empty());
    EXPECT_EQ(report.messages.front().kind, GetParam().message);
    EXPECT_EQ(report.stop.text, report.messages.back().text);
    EXPECT_EQ(report.results.plume_area, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApiStops,
    ::testing::Values(
        StopCase{"EthanolReachesTheEndOfTheDomain", [](Site& s, Options&) { s.domain_length = 100; },
                 StopKind::EndOfDomain, MessageKind::EndOfDomain},
        StopCase{"CocOnlySourceDecayingTooFast",
                 [](Site& s, Options& o) {
                     o = cocOnly(CocOnlyResult::Point);
                     o.decaying_source = true;
                     o.simulation = Simulation::Transient;
                     s.source_decay_rate = 4;
                 },
                 StopKind::SourceDecayTooHigh, MessageKind::SourceDecayTooHigh},
        StopCase{"SecondZoneSourceDecayingTooFast",
                 [](Site& s, Options& o) {
                     o.decaying_source = true;
                     o.simulation = Simulation::Transient;
                     s.source_decay_rate = 4;
                 },
                 StopKind::SecondZoneDecayTooHigh, MessageKind::SecondZoneDecayTooHigh}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Api, TheSuggestedRateIsTheOneTheWindowWritesAndItPasses)
{
    Site site;
    Options options = cocOnly(CocOnlyResult::Point);
    options.decaying_source = true;
    options.simulation = Simulation::Transient;
    site.source_decay_rate = 4;
    const SiteReport refused = run_site(site, options);
    ASSERT_EQ(refused.stop.kind, StopKind::SourceDecayTooHigh);
    EXPECT_EQ(refused.stop.suggested_rate, "3.02E+00");
    EXPECT_NEAR(refused.stop.bound, 3.0247, 5e-5);

    site.source_decay_rate = std::stod(refused.stop.suggested_rate);
    EXPECT_TRUE(run_site(site, options).completed());
}

TEST(Api, ABadInputFailsNamingTheError)
{
    Site site;
    site.grid_dx = 0;
    const SiteReport report = run_site(site);
    EXPECT_EQ(report.stop.kind, StopKind::Failed);
    EXPECT_EQ(report.stop.error_number, 11);
    EXPECT_NE(report.stop.text.find("grid spacing along the flow"), std::string::npos) << report.stop.text;

    site = Site{};
    site.alpha_x = 1e300;  // beyond single precision
    EXPECT_EQ(run_site(site).stop.error_number, 6);
}

TEST(Api, CancelFromTheFirstProgressReportStopsWithoutResults)
{
    int reports = 0;
    const RunControl control{.progress = [&](const Progress&) { ++reports; }, .cancel = [&] { return reports > 0; }};
    const SiteReport report = run_site(Site{}, {}, control);
    EXPECT_GT(reports, 0);
    EXPECT_EQ(report.stop.kind, StopKind::Cancelled);
    EXPECT_EQ(report.results, Results{});
}

TEST(Api, ProgressRunsFromZeroToItsTotal)
{
    std::vector<Progress> seen;
    run_site(Site{}, {}, {.progress = [&](const Progress& p) { seen.push_back(p); }});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().done, seen.back().total);  // the area count's last column
}

TEST(Api, ExactSolutionBesideDomenicos)
{
    Options options;
    options.solution = Solution::Both;
    const SiteReport report = run_site(Site{}, options);
    ASSERT_TRUE(report.completed());
    ASSERT_TRUE(report.exact.has_value());
    ASSERT_TRUE(report.exact->computed) << report.exact->note;
    EXPECT_EQ(report.results.plume_length, 697.0);  // Domenico's stay as they are
    // The exact solution's ethanol zone is within a few feet of Domenico's.
    EXPECT_NEAR(*report.exact->results.ethanol_zone_length, 198, 20);

    options.ethanol_decay = DecayOrder::Zero;
    const SiteReport zero = run_site(Site{}, options);
    ASSERT_TRUE(zero.exact.has_value());
    EXPECT_FALSE(zero.exact->computed);
    EXPECT_NE(zero.exact->note.find("first-order"), std::string::npos);
}

TEST(Api, ProfileOfTheTwoZonePlume)
{
    const ProfileReport profile = run_profile(Site{});
    ASSERT_TRUE(profile.completed()) << profile.stop.text;
    ASSERT_EQ(profile.distance.size(), 101u);
    ASSERT_EQ(profile.concentration.size(), 101u);
    // 697 ft in 100 intervals of 6.97 ft (single precision): sample 0 just off the source.
    EXPECT_EQ(profile.distance[0], static_cast<double>(6.97f / 100));
    EXPECT_EQ(profile.distance[100], static_cast<double>(6.97f) * 99 + static_cast<double>(6.97f) / 2);
    EXPECT_NEAR(profile.concentration[0], 100, 1);  // the source, undegraded
    // The last sample, 693.5 ft, lies just before the plume length of 697 ft.
    EXPECT_GT(profile.concentration[100], 0.005);
    EXPECT_LT(profile.concentration[100], 0.006);
}

TEST(Api, UncertaintyGivesTheSameResultsForTheSameSeed)
{
    SamplingPlan plan;
    plan.runs = 16;
    plan.seed = 7;
    plan.latin_hypercube = true;
    InputDistribution alpha{.input = "alpha_x", .kind = DistributionKind::Uniform};
    alpha.min = 10;
    alpha.max = 20;
    plan.inputs.push_back(alpha);
    const UncertaintyReport first = run_uncertainty(Site{}, Options{}, plan);
    ASSERT_EQ(first.stop.kind, StopKind::None) << first.stop.text;
    ASSERT_EQ(first.realisations.size(), 16u);
    EXPECT_EQ(first.completed, 16);
    const UncertaintyReport second = run_uncertainty(Site{}, Options{}, plan);
    for (std::size_t i = 0; i < first.realisations.size(); ++i) {
        EXPECT_EQ(first.realisations[i].values, second.realisations[i].values);
        EXPECT_EQ(first.realisations[i].results, second.realisations[i].results);
    }
    // A realisation is the site run with its drawn value.
    Site drawn;
    drawn.alpha_x = first.realisations[3].values[0];
    EXPECT_EQ(run_site(drawn).results.plume_area, first.realisations[3].results.plume_area);
    EXPECT_GE(first.plume_length.p95, first.plume_length.p5);

    plan.inputs[0].input = "no_such_input";
    EXPECT_EQ(run_uncertainty(Site{}, Options{}, plan).stop.kind, StopKind::Failed);
}

// Site's fields and defaults are the table of inputs' (the window's texts after start-up).
TEST(Api, SiteFollowsTheTableOfInputs)
{
    const Site defaults;
    for (const SiteInput& input : siteInputs()) {
        if (input.unit == UnitKind::FileName)
            continue;
        const double* field = site_input(defaults, input.name);
        ASSERT_NE(field, nullptr) << input.name;
        // A box that starts blank (the source mass: not given) is 0 in a Site.
        EXPECT_EQ(*field, input.defaultText.empty() ? 0.0 : toDouble(input.defaultText)) << input.name;
    }
}

// A source mass gives the rate k_s = Q·C0/M0 a window's run takes from it: the same plume as that
// rate given, and without a decaying source nothing changes.
TEST(Api, TheSourceMassGivesTheSourceDecayRate)
{
    Site site;
    site.source_mass = 5000;
    Options decaying;
    decaying.model = PlumeModel::CocOnly;
    decaying.decaying_source = true;
    const SiteReport fromMass = run_site(site, decaying);
    ASSERT_EQ(fromMass.stop.kind, StopKind::None);
    // 91.25 ft/yr × 0.2 × 100 ft × 10 ft × 100 mg/L × 28.316846592 L/ft³ = 51.678 kg/yr, over 5000 kg.
    EXPECT_EQ(fromMass.results.source_decay_rate, static_cast<float>(51.6782450304 / 5000));
    Site typed;
    typed.source_decay_rate = 51.6782450304 / 5000;
    EXPECT_EQ(run_site(typed, decaying).results.plume_area, fromMass.results.plume_area);
    Options constant = decaying;
    constant.decaying_source = false;
    EXPECT_EQ(run_site(site, constant).results.source_decay_rate, 0.0);
}

TEST(Api, InputsByReadableName)
{
    Site site;
    ASSERT_NE(site_input(site, "alpha_x"), nullptr);
    *site_input(site, "alpha_x") = 20;
    EXPECT_EQ(site.alpha_x, 20);
    EXPECT_EQ(site_input(site, "txtalfax"), nullptr);
    EXPECT_EQ(site_input_names().size(), 28u);
    for (std::string_view name : site_input_names())
        EXPECT_NE(site_input(site, name), nullptr) << name;
    EXPECT_EQ(to_string(StopKind::NoCocInSecondZone), "no-coc-in-second-zone");
    EXPECT_EQ(to_string(Solution::Both), "both");
}


// A site of three source zones: the published three-zone example of the field's screening
// spreadsheet (tests/model/data/bioscreen-three-zones.json, with its source), at every published
// concentration of at least 1e-4 mg/L downstream of the source, as COC-only point results within
// 1.5e-3 relative (the spreadsheet prints five digits).
TEST(Api, ThreeSourceZonesGiveThePublishedExample)
{
    const nlohmann::json data = testing::referenceData("bioscreen-three-zones.json");
    const nlohmann::json& in = data["inputs"];
    Site site;
    site.velocity = in["seepage_velocity_ft_per_yr"];
    site.coc_retardation = in["retardation"];
    site.alpha_x = in["alpha_x_ft"];
    site.alpha_y = in["alpha_y_ft"];
    site.alpha_z = in["alpha_z_ft"];
    site.source_thickness = in["source_thickness_ft"];
    for (const auto& zone : in["source_zones"])
        site.source_zones.push_back({zone["width_ft"], zone["concentration_mg_per_L"]});
    Options options = cocOnly(CocOnlyResult::Point);
    options.simulation = Simulation::Transient;
    const std::vector<double> xs = data["x_ft"], ys = data["y_ft"], ts = data["t_yr"];
    int compared = 0;
    for (const auto& [name, values] : data["concentration"].items()) {
        site.coc_decay_rate = in["cases"][name]["first_order_rate_per_yr"];
        for (std::size_t k = 0; k < ts.size(); ++k) {
            site.time = ts[k];
            for (std::size_t j = 0; j < ys.size(); ++j)
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    const double published = values[k][j][i];
                    if (xs[i] <= 0 || published < 1e-4)
                        continue;
                    site.x = xs[i];
                    site.y = ys[j];
                    const SiteReport r = run_site(site, options);
                    ASSERT_TRUE(r.completed()) << r.stop.text;
                    EXPECT_NEAR(*r.results.concentration_at_point / published, 1.0, 1.5e-3)
                        << name << " at x = " << xs[i] << " ft, y = " << ys[j] << " ft";
                    ++compared;
                }
        }
    }
    EXPECT_GT(compared, 50);
}

// One zone is the rectangle itself; zones the model cannot take fail naming what is wrong.
TEST(Api, SourceZonesOfOneAreTheRectangleAndUnsoundOnesFail)
{
    Site rectangle;
    rectangle.source_width = 80;
    rectangle.coc_source_concentration = 40;
    Site zoned;
    zoned.source_zones = {{80, 40}};
    EXPECT_EQ(run_site(zoned).results, run_site(rectangle).results);
    EXPECT_EQ(run_site(zoned, cocOnly()).results, run_site(rectangle, cocOnly()).results);

    struct Case {
        const char* name;
        std::vector<Site::Zone> zones;
        Options options;
        const char* named;
    };
    Options zeroOrder = cocOnly();
    zeroOrder.coc_decay = DecayOrder::Zero;
    for (const Case& c : {Case{"two zones, two-zone model", {{50, 9}, {100, 3}}, Options{}, "need the COC-only model"},
                          Case{"two zones, zero-order decay", {{50, 9}, {100, 3}}, zeroOrder, "first-order COC decay"},
                          Case{"widths not increasing", {{100, 9}, {50, 3}}, cocOnly(), "zone 2's width"},
                          Case{"concentration rising outwards", {{50, 3}, {100, 9}}, cocOnly(), "zone 2's concentration"},
                          Case{"six zones", {{1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}}, cocOnly(), "at most 5 zones"}}) {
        Site site;
        site.source_zones = c.zones;
        const SiteReport r = run_site(site, c.options);
        EXPECT_EQ(r.stop.kind, StopKind::Failed) << c.name;
        EXPECT_EQ(r.stop.error_number, 5) << c.name;
        EXPECT_NE(r.stop.text.find(c.named), std::string::npos) << c.name << ": " << r.stop.text;
    }
}

// A drawn source width scales every zone alike: a realisation is the site with its zones
// widened by the drawn width over the outer zone's.
TEST(Api, UncertaintyScalesTheSourceZones)
{
    Site site;
    site.source_zones = {{60, 100}, {120, 30}};
    const Options options = cocOnly();
    SamplingPlan plan;
    plan.runs = 4;
    plan.seed = 3;
    InputDistribution width{.input = "source_width", .kind = DistributionKind::Uniform};
    width.min = 90;
    width.max = 150;
    plan.inputs.push_back(width);
    const UncertaintyReport report = run_uncertainty(site, options, plan);
    ASSERT_EQ(report.stop.kind, StopKind::None) << report.stop.text;
    for (const RealisationReport& r : report.realisations) {
        const double drawn = r.values[0];
        Site scaled = site;
        scaled.source_zones = {{60 * (drawn / 120), 100}, {120 * (drawn / 120), 30}};
        const SiteReport alone = run_site(scaled, options);
        ASSERT_TRUE(alone.completed()) << alone.stop.text;
        EXPECT_EQ(r.results.plume_area, alone.results.plume_area) << "drawn width " << drawn;
        EXPECT_EQ(r.results.plume_length, alone.results.plume_length) << "drawn width " << drawn;
    }
}

}  // namespace
}  // namespace kestrava
