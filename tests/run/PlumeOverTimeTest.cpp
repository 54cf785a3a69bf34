// The plume over time of a project: each step is the window's transient Run of its time, bit for
// bit; the series is the same on any number of threads; the published lengths of the default
// sites; the disappearance time of a decaying source; the source mass in place of its rate.
#include "run/PlumeOverTime.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "model/plume/MassDischarge.h"
#include "model/solutions/PointSolution.h"
#include "run/ReadInputs.h"
#include "run/RunRequest.h"

#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"
#include "support/WithThreads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kestrava {
namespace {

Project site(std::vector<std::pair<std::string, std::string>> overrides)
{
    Project p;
    for (const auto& [name, value] : overrides)
        applyOverride(p, name, value);
    return p;
}

const auto kCocOnly = std::pair<std::string, std::string>{"chkDomenico", "1"};
const auto kDecaying = std::pair<std::string, std::string>{"ChkDecaySr", "1"};
const auto kRate01 = std::pair<std::string, std::string>{"txtDecaySrCOC", "0.1"};

// The window's Run of time t (transient) on a fresh application folder.
struct WindowRun {
    RunOutcome outcome;
    RunState state;
    std::vector<Message> messages;
};

WindowRun windowRun(const Project& p, double t)
{
    testing::TempFolder folder;
    RunState rs;
    testing::RecordingFrontend ui;
    Session session{rs, ui, folder.path()};
    MainWindowInputs in = runInputsOf(p);
    LoadMainWindow(session, in);
    in.choices = RunChoices{};
    in.optsteady = false;
    in.opttrans = true;
    in.set("txttime", formatShortest(t, decimalMark()));
    WindowRun r{RunRequest(session, in), rs, {}};
    while (ui.pendingMessages() > 0)
        r.messages.push_back(ui.takeMessage());
    r.state = rs;
    return r;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SeriesCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> overrides;
    std::vector<double> times;
    std::vector<double> lengths;  // ft; 0: the step stops
};

class Series : public ::testing::TestWithParam<SeriesCase> {};

// The lengths a user reads off the window's runs one time at a time (272, 389, 503 and 504 ft for
// the COC-only site; 272 ... 103 ft and a refused rate at 100 yr with a source decaying at
// 0.1 /yr), and every number of each step equal to that run's.
TEST_P(Series, EachStepIsTheWindowsRunOfItsTime)
{
    const SeriesCase& c = GetParam();
    const Project p = site(c.overrides);
    const TimelineResults r = RunPlumeTimeline(p, {c.times, 100.0});
    ASSERT_EQ(r.steps.size(), c.times.size());
    for (std::size_t i = 0; i < c.times.size(); ++i) {
        const TimelineStep& step = r.steps[i];
        const WindowRun run = windowRun(p, c.times[i]);
        SCOPED_TRACE(std::to_string(c.times[i]) + " yr");
        EXPECT_EQ(step.time, c.times[i]);
        if (c.lengths[i] == 0) {
            EXPECT_EQ(run.outcome, RunOutcome::Stopped);
            EXPECT_EQ(step.status, StepStatus::Stopped);
            ASSERT_FALSE(run.messages.empty());
            EXPECT_EQ(step.reason, run.messages.back().prompt);
            continue;
        }
        ASSERT_EQ(run.outcome, RunOutcome::Completed);
        ASSERT_EQ(step.status, StepStatus::Completed) << step.reason;
        EXPECT_EQ(step.plumeLength, c.lengths[i]);
        EXPECT_TRUE(sameBits(step.plumeLength, run.state.PlumeLen));
        EXPECT_TRUE(sameBits(step.plumeArea, run.state.PlumeArea));
        if (r.twoZone) {
            EXPECT_TRUE(sameBits(step.ethanolZoneLength, run.state.Le));
        }
        // The window's run state keeps RunMode 1 under "COC Only"; the zones follow the check box.
        RunState zones = run.state;
        zones.RunMode = r.twoZone ? kRunTwoZone : kRunCocOnlyArea;
        EXPECT_TRUE(sameBits(step.receptorConcentration, CenterlineConcentrationAt(zones, 100)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sites, Series,
    ::testing::Values(SeriesCase{"CocOnly", {kCocOnly}, {1, 2, 5, 10}, {272, 389, 503, 504}},
                      SeriesCase{"CocOnlyDecayingSource",
                                 {kCocOnly, kDecaying, kRate01},
                                 {1, 2, 5, 10, 20, 40, 60, 80, 100},
                                 {272, 389, 495, 470, 418, 313, 209, 103, 0}},
                      SeriesCase{"TwoZone", {}, {0.5, 1, 2, 5, 10, 100}, {194, 297, 454, 677, 697, 697}},
                      SeriesCase{"ZeroOrderTwoZone", {{"OptDecayCOC", "0"}, {"optdecay", "0"}}, {1, 10}, {209, 1081}}),
    [](const auto& info) { return std::string(info.param.name); });

// The series reads the site's inputs once and each step replaces only the time: every step of
// the default series (a month to the travel time, 50 times, the grid's rows from a few to
// hundreds) and of a source whose rate comes from its mass is still the window's run of its time.
TEST(PlumeOverTime, EveryStepOfALongSeriesIsTheWindowsRunOfItsTime)
{
    struct LongSeries {
        const char* name;
        std::vector<std::pair<std::string, std::string>> overrides;
        std::vector<double> times;
    };
    const LongSeries cases[] = {
        {"default two-zone site", {}, DefaultTimelineTimes(1000000 / 91.25, 50)},
        {"COC only, source mass", {kCocOnly, {"source_mass", "20000"}}, DefaultTimelineTimes(300, 12)},
    };
    for (const LongSeries& c : cases) {
        SCOPED_TRACE(c.name);
        const Project p = site(c.overrides);
        const TimelineResults r = RunPlumeTimeline(p, {c.times, 100.0});
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            const TimelineStep& step = r.steps[i];
            const WindowRun run = windowRun(p, c.times[i]);
            SCOPED_TRACE(std::to_string(c.times[i]) + " yr");
            ASSERT_EQ(step.status == StepStatus::Completed, run.outcome == RunOutcome::Completed) << step.reason;
            if (step.status != StepStatus::Completed)
                continue;
            EXPECT_TRUE(sameBits(step.plumeLength, run.state.PlumeLen));
            EXPECT_TRUE(sameBits(step.plumeArea, run.state.PlumeArea));
            EXPECT_TRUE(sameBits(step.ethanolZoneLength, r.twoZone ? run.state.Le : 0.0));
            EXPECT_EQ(run.state.Ks, r.sourceMass ? static_cast<float>(r.sourceMass->rate) : 0.0f);
        }
    }
}

TEST(PlumeOverTime, TheSeriesIsTheSameOnAnyNumberOfThreads)
{
    const Project p = site({kDecaying, kRate01});
    const std::vector<double> times = DefaultTimelineTimes(200, 24);
    TimelineResults one;
    testing::withThreads(1, [&] { one = RunPlumeTimeline(p, {times, 250.0}); });
    for (int threads : {2, 8}) {
        TimelineResults many;
        testing::withThreads(threads, [&] { many = RunPlumeTimeline(p, {times, 250.0}); });
        ASSERT_EQ(many.steps.size(), one.steps.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            const TimelineStep &a = one.steps[i], &b = many.steps[i];
            EXPECT_EQ(a.status, b.status);
            EXPECT_EQ(a.reason, b.reason);
            for (auto [x, y] : {std::pair{a.ethanolZoneLength, b.ethanolZoneLength}, {a.plumeLength, b.plumeLength},
                                {a.plumeArea, b.plumeArea}, {a.receptorConcentration, b.receptorConcentration},
                                {a.massDischarge, b.massDischarge}})
                EXPECT_TRUE(sameBits(x, y)) << threads << " threads, " << times[i] << " yr";
        }
        EXPECT_EQ(many.verdict.rule, one.verdict.rule);
        EXPECT_EQ(many.disappearance->time, one.disappearance->time);
    }
}

// With the COC degraded faster than the source decays (2.26 > 0.1 /yr) the centre line falls
// from the source on, so the plume is gone when the concentration at the first foot reaches the
// target: that crossing, bisected here on the point solution alone, is the time searched.
TEST(PlumeOverTime, ADecayingSourceIsGoneWhenItsFirstFootReachesTheTarget)
{
    const Project p = site({kCocOnly, kDecaying, kRate01});
    const TimelineResults r = RunPlumeTimeline(p, {{1, 10, 80}, {}});
    ASSERT_TRUE(r.disappearance && r.disappearance->time) << (r.disappearance ? r.disappearance->note : "");
    RunState rs = ReadSingleRunState(runInputsOf(p));
    auto atFirstFoot = [&](double t) {
        return Concentration(TransportOf(rs, rs.RCoc, static_cast<float>(t)), SourceOf(rs, rs.Ks), CocDecay(rs),
                             Point{1, 0, 0}, rs.C0Coc) - rs.CocMCL;
    };
    double lo = 80, hi = 200;
    while (hi - lo > 1e-4)
        (atFirstFoot((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
    // The point solution takes t in single precision: a few 1e-6 yr apart at ~100 yr.
    EXPECT_NEAR(*r.disappearance->time, lo, 2e-4);
    // Below the source's own fall to the target, ln(C0/target)/Ks = 99.03 yr.
    EXPECT_LT(*r.disappearance->time, std::log(100 / 0.005) / 0.1);
    EXPECT_EQ(r.verdict.trend, PlumeTrend::Shrinking);
    EXPECT_EQ(r.verdict.timeOfLargestExtent, 10.0);
}

TEST(PlumeOverTime, TheSourceMassSetsTheDecayRateOfEveryStep)
{
    Project p = site({kCocOnly});
    applyOverride(p, "source_mass", "5000");
    const TimelineResults r = RunPlumeTimeline(p, {{10}, {}});
    ASSERT_TRUE(r.sourceMass);
    // 91.25 ft/yr × 0.2 × 100 ft × 10 ft × 100 mg/L × 28.316846592 L/ft³ / 5000 kg.
    EXPECT_NEAR(r.sourceMass->rate, 51.6782450304 / 5000, 1e-15);
    Project typed = site({kCocOnly, kDecaying, {"txtDecaySrCOC", formatShortest(r.sourceMass->rate, '.')}});
    const TimelineResults same = RunPlumeTimeline(typed, {{10}, {}});
    EXPECT_EQ(r.steps[0].plumeLength, same.steps[0].plumeLength);
    EXPECT_EQ(r.steps[0].plumeArea, same.steps[0].plumeArea);
    ASSERT_TRUE(r.disappearance);
}

TEST(PlumeOverTime, ABadSourceMassOrReceptorIsRefusedByName)
{
    Project p;
    applyOverride(p, "source_mass", "-3");
    try {
        RunPlumeTimeline(p, {{1}, {}});
        ADD_FAILURE() << "a negative source mass was accepted";
    } catch (const RunError& e) {
        EXPECT_NE(e.description().find("source mass"), std::string::npos) << e.description();
    }
    try {
        RunPlumeTimeline(Project{}, {{1}, 0.0});
        ADD_FAILURE() << "a receptor at the source was accepted";
    } catch (const RunError& e) {
        EXPECT_NE(e.description().find("receptor"), std::string::npos) << e.description();
    }
}

TEST(PlumeOverTime, DischargeAtAPlaneFollowsTheRunAndTheExactSolution)
{
    const DischargeResults r = ComputeMassDischarge(Project{}, 100, true);
    ASSERT_TRUE(r.domenico.computed) << r.domenico.note;
    ASSERT_TRUE(r.exact && r.exact->computed) << (r.exact ? r.exact->note : "");
    // Inside the ethanol zone nothing degrades: both pass the source's release.
    EXPECT_NEAR(r.domenico.kilogramsPerYear, 51.6782450304, 1e-6);
    EXPECT_NEAR(r.exact->kilogramsPerYear, 51.6782450304, 1e-6);
    const DischargeResults zeroOrder = ComputeMassDischarge(site({{"OptDecayCOC", "0"}}), 100, true);
    EXPECT_FALSE(zeroOrder.exact->computed);
    EXPECT_NE(zeroOrder.exact->note.find("Not computed"), std::string::npos);
}

}  // namespace
}  // namespace kestrava
