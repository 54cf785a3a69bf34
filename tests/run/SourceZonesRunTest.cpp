// Source zones through the Run request: one zone is the boxes' source bit for bit, several zones
// give the length and area an independent superposition of one-rectangle solutions gives, and
// zones that cannot be run are refused naming source_zones before anything is computed.
#include "model/exact/ExactSolution.h"
#include "model/solutions/PointSolution.h"
#include "run/InputCheck.h"
#include "run/ReadInputs.h"
#include "run/SolutionChoice.h"
#include "run/UncertaintyRun.h"

#include "RunFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace kestrava::testing {
namespace {

// ---- One zone is today's source --------------------------------------------------------------

struct OneZoneSite {
    const char* name;
    std::int32_t runMode;
    std::vector<std::pair<const char*, const char*>> boxes;
    bool transientDecayingSource = false;
};

class OneZone : public ::testing::TestWithParam<OneZoneSite> {};

// The run of a site with its source typed in the boxes, and with the same source given as one
// zone over boxes that say something else: every field of the run state and every label alike.
TEST_P(OneZone, IsTheBoxesSourceBitForBit)
{
    const OneZoneSite& site = GetParam();
    struct Outcome {
        RunOutcome outcome;
        RunState state;
        std::vector<std::string> events;
        std::string area, length;
    };
    auto runWith = [&](bool asZone) {
        TempFolder folder;
        RunState rs;
        RecordingFrontend ui;
        Session session{rs, ui, folder.path()};
        MainWindowInputs in = MainWindowInputs::defaults();
        LoadMainWindow(session, in);
        in.chkDomenico = site.runMode != kRunTwoZone;
        in.choices = RunChoices{site.runMode, 1, 1.0f};
        if (site.transientDecayingSource) {
            in.opttrans = true;
            in.optsteady = false;
            in.ChkDecaySr = true;
            in.set("txttime", "7");
            in.set("txtDecaySrCOC", "0.05");
        }
        for (const auto& [box, text] : site.boxes)
            in.set(box, text);
        if (asZone) {
            in.sourceZones = {{in["txtYs"], in["txtCOCConc"]}};
            in.set("txtYs", "3");
            in.set("txtCOCConc", "0.5");
        }
        RunRecord record;
        const RunOutcome outcome = RunRequest(session, in, record);
        const std::vector<LabelText> labels = ResultLabels(record, UnitSystem::US, '.');
        Outcome o{outcome, rs, ui.events, LabelOf(labels, "frmoutnum", "lblarea"), LabelOf(labels, "frmoutnum", "lbllc")};
        ui.discardMessages();
        return o;
    };
    const Outcome boxes = runWith(false);
    const Outcome zone = runWith(true);
    ASSERT_EQ(boxes.outcome, RunOutcome::Completed);
    EXPECT_EQ(zone.outcome, boxes.outcome);
    EXPECT_TRUE(zone.state == boxes.state);
    EXPECT_EQ(zone.state.PlumeArea, boxes.state.PlumeArea);
    EXPECT_EQ(zone.state.PlumeLen, boxes.state.PlumeLen);
    EXPECT_EQ(zone.state.CObs, boxes.state.CObs);
    EXPECT_EQ(zone.events, boxes.events);
    EXPECT_EQ(zone.area, boxes.area);
    EXPECT_EQ(zone.length, boxes.length);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, OneZone,
    ::testing::Values(OneZoneSite{"CocOnlyAreaDefaults", kRunCocOnlyArea, {}},
                      OneZoneSite{"CocOnlyPoint", kRunCocOnlyConcentration, {{"txtx", "250"}, {"txty", "30"}}},
                      OneZoneSite{"KeeslerLikeTransientDecaying",
                                  kRunCocOnlyArea,
                                  {{"txtvel", "183"}, {"txtalfax", "13.3"}, {"txtalfay", "1.3"}, {"txtYs", "130"},
                                   {"txtCOCConc", "13.68"}, {"txtCOCLamda", "4.62"}, {"txtCOCRF", "1.24"}},
                                  true},
                      OneZoneSite{"TwoZoneDefaults", kRunTwoZone, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Several zones -----------------------------------------------------------------------------

class ZonedRun : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        in.chkDomenico = true;
        in.choices = RunChoices{kRunCocOnlyArea, 1, 1.0f};
        in.set("txtvel", "183");
        in.set("txtalfax", "13.3");
        in.set("txtalfay", "1.3");
        in.set("txtCOCLamda", "0.8");
        in.set("txtCOCRF", "1.24");
        in.sourceZones = {{"14", "13.68"}, {"74", "2.508"}, {"130", "0.057"}};
    }

    // The superposition of one-rectangle solutions (zone i's width at C_i − C_(i+1)), the code
    // path the zones do not take.
    // At the observation point (single-precision coordinates, as typed) or along the grid.
    double superposed(double x, float y, bool observationPoint = false) const
    {
        const RunState base = rs;
        const SourceZones zones = readSourceZones(in.sourceZones);
        double sum = 0;
        for (std::size_t i = 0; i < zones.size(); ++i) {
            const double step =
                double(zones[i].concentration) - (i + 1 < zones.size() ? zones[i + 1].concentration : 0.0f);
            RunState rectangle = base;
            rectangle.Zones.clear();
            rectangle.Ys = zones[i].width;
            const Transport transport = TransportOf(rectangle, rectangle.RCoc, rectangle.SimTime);
            const Source source = SourceOf(rectangle, rectangle.Ks);
            sum += observationPoint ? Concentration(transport, source, CocDecay(rectangle),
                                                    ObservationPoint{static_cast<float>(x), y, 0}, step)
                                    : Concentration(transport, source, CocDecay(rectangle), Point{x, y, 0}, step);
        }
        return sum;
    }
};

// The zones define the source: the outer width and the inner concentration, whatever the boxes say.
TEST_F(ZonedRun, DefineTheSourceWidthAndConcentration)
{
    in.set("txtYs", "500");
    in.set("txtCOCConc", "999");
    RunState read = ReadSingleRunState(in);
    EXPECT_EQ(read.Ys, 130.0f);
    EXPECT_EQ(read.C0Coc, 13.68f);
    ASSERT_EQ(read.Zones.size(), 3u);
    EXPECT_EQ(read.Zones[1], (SourceZone{74, 2.508f}));
}

// The plume length: the first whole foot where the superposed centre line is at or below the
// target; the area: the cells of the grid whose superposed concentration reaches it (the
// transverse factor falls with |y|, so a column's cells are its rows up to the first below).
TEST_F(ZonedRun, LengthAndAreaAreThoseOfTheSuperposition)
{
    ASSERT_EQ(run(), RunOutcome::Completed);
    ui.discardMessages();
    const float mcl = rs.CocMCL;
    double length = 0;
    for (double x = 1; x <= rs.DomainLen; x += 1)
        if (superposed(x, 0) <= mcl) {
            length = x;
            break;
        }
    EXPECT_EQ(rs.PlumeLen, length);

    long long cells = 0;
    const int columns = static_cast<int>(std::nearbyint(rs.PlumeLen / rs.ColSp)) + 1;
    for (int i = 1; i <= columns; ++i) {
        const double x = rs.ColSp / 2 + static_cast<float>(i - 1) * rs.ColSp;
        for (int j = 1;; ++j) {
            if (superposed(x, static_cast<float>(j - 1) * rs.RowSp) < mcl)
                break;
            ++cells;
        }
    }
    EXPECT_EQ(rs.PlumeArea, static_cast<float>(2 * cells) * (rs.ColSp * rs.RowSp));
    EXPECT_GT(cells, 0);

    // Narrower and shorter than one rectangle of the outer width at the inner concentration.
    RunState zoned = rs;
    in.sourceZones.clear();
    in.set("txtYs", "130");
    in.set("txtCOCConc", "13.68");
    ASSERT_EQ(run(), RunOutcome::Completed);
    ui.discardMessages();
    EXPECT_LT(zoned.PlumeArea, rs.PlumeArea);
    EXPECT_LT(zoned.PlumeLen, rs.PlumeLen);
}

// The concentration at a point and the exact solution's, each the superposition of its own kind.
TEST_F(ZonedRun, PointAndExactSolutionUseTheZones)
{
    in.choices = RunChoices{kRunCocOnlyConcentration, 1, 1.0f};
    in.set("txtx", "120");
    in.set("txty", "20");
    ASSERT_EQ(run(), RunOutcome::Completed);
    ui.discardMessages();
    EXPECT_NEAR(rs.CObs, superposed(120, 20, true), 1e-13 * rs.CObs);

    const ExactRun exact = RunExactSolution(in, kRunCocOnlyConcentration);
    ASSERT_TRUE(exact.computed) << exact.note;
    double sum = 0;
    const SourceZones zones = readSourceZones(in.sourceZones);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        ExactSite site = ExactCocSite(rs, double(zones[i].concentration) -
                                              (i + 1 < zones.size() ? zones[i + 1].concentration : 0.0f),
                                      rs.LamdaCoc);
        site.zones = {};
        site.Ys = zones[i].width;
        sum += ExactSolution(site).concentration(120, 20, 0);
    }
    EXPECT_NEAR(exact.results.CObs, sum, 1e-7 * sum);
}

// ---- Uncertainty runs ----------------------------------------------------------------------------

// A realisation runs the project's zones; a drawn source concentration (the inner zone's) or
// source width (the outer zone's) scales every zone alike: the run of the scaled zones typed.
TEST(SourceZonesUncertainty, RealisationsRunTheZonesScaledByTheDrawnSource)
{
    Project project;
    project.inputs.chkDomenico = true;
    project.inputs.sourceZones = {{"14", "13.68"}, {"74", "2.508"}, {"130", "0.057"}};
    UncertaintySettings settings;
    settings.plan.inputs = {{"txtCOCConc", Distribution{}}, {"txtYs", Distribution{}}};
    settings.plan.runs = 1;
    project.uncertainty = settings;

    auto areaOf = [](const SourceZoneTexts& zones) {
        TempFolder folder;
        RunState rs;
        RecordingFrontend ui;
        Session session{rs, ui, folder.path()};
        MainWindowInputs in = MainWindowInputs::defaults();
        LoadMainWindow(session, in);
        in.chkDomenico = true;
        in.choices = RunChoices{kRunCocOnlyArea, 1, 1.0f};
        in.sourceZones = zones;
        EXPECT_EQ(RunRequest(session, in), RunOutcome::Completed);
        ui.discardMessages();
        return std::pair{rs.PlumeLen, double(rs.PlumeArea)};
    };
    const RealisationResult same = EvaluateRealisationOf(project, {13.68, 130});
    ASSERT_EQ(same.status, RealisationStatus::Completed) << same.reason;
    EXPECT_EQ(std::pair(same.PlumeLen, same.PlumeArea), areaOf(project.inputs.sourceZones));

    const RealisationResult scaled = EvaluateRealisationOf(project, {27.36, 65});
    ASSERT_EQ(scaled.status, RealisationStatus::Completed) << scaled.reason;
    EXPECT_EQ(std::pair(scaled.PlumeLen, scaled.PlumeArea),
              areaOf({{"7", "27.36"}, {"37", "5.016"}, {"65", "0.114"}}));
    EXPECT_NE(scaled.PlumeArea, same.PlumeArea);
}

// ---- Zones that cannot be run ----------------------------------------------------------------

struct BadZones {
    const char* name;
    SourceZoneTexts zones;
    const char* expected;  // in the message
    bool twoZone = false;
    bool zeroOrder = false;
};

class RefusedZones : public RunFixture, public ::testing::WithParamInterface<BadZones> {};

TEST_P(RefusedZones, AreNamedBeforeTheRunStarts)
{
    const BadZones& c = GetParam();
    in.chkDomenico = !c.twoZone;
    in.choices = RunChoices{c.twoZone ? kRunTwoZone : kRunCocOnlyArea, 1, c.zeroOrder ? 0.0f : 1.0f};
    in.cocFirstOrder = !c.zeroOrder;
    in.sourceZones = c.zones;
    const auto problem = checkRanges(in, false, '.');
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->box, "source_zones");
    EXPECT_NE(problem->message.find(c.expected), std::string::npos) << problem->message;
    EXPECT_NE(problem->message.find("source_zones"), std::string::npos) << problem->message;

    const RunState before = rs;
    EXPECT_EQ(run(), RunOutcome::Failed);
    const Message shown = ui.takeMessage();
    EXPECT_NE(shown.prompt.find(c.expected), std::string::npos) << shown.prompt;
    EXPECT_EQ(rs.PlumeLen, before.PlumeLen);
    EXPECT_EQ(rs.PlumeArea, before.PlumeArea);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedZones,
    ::testing::Values(
        BadZones{"WidthsNotIncreasing", {{"100", "9"}, {"100", "2"}}, "must be greater than zone 1's"},
        BadZones{"InnerLower", {{"50", "1"}, {"100", "2"}}, "must not be above zone 1's"},
        BadZones{"ZeroConcentration", {{"50", "3"}, {"100", "0"}}, "concentration must be above 0"},
        BadZones{"NegativeWidth", {{"-5", "3"}}, "width must be above 0"},
        BadZones{"NotANumber", {{"50", "lots"}}, "\"lots\" is not a number"},
        BadZones{"SixZones", {{"1", "6"}, {"2", "5"}, {"3", "4"}, {"4", "3"}, {"5", "2"}, {"6", "1"}}, "at most 5"},
        BadZones{"TwoZoneModel", {{"50", "9"}, {"100", "2"}}, "need the COC-only model", true},
        BadZones{"ZeroOrderDecay", {{"50", "9"}, {"100", "2"}}, "need first-order COC decay", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava::testing
