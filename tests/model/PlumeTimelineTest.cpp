// The time-series engine: steps in the given order whatever the threads, a step that fails or
// stops leaves the others alone, the verdict's rule as a table of named cases, the default times,
// and the searched disappearance time against a profile whose answer is known in closed form.
#include "model/plume/PlumeTimeline.h"

#include "core/RunError.h"
#include "core/StopRequest.h"

#include "support/WithThreads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace kestrava {
namespace {

TimelineStep completed(double t, double length)
{
    TimelineStep s;
    s.time = t;
    s.plumeLength = length;
    s.plumeArea = 10 * length;
    return s;
}

TimelineStep notCompleted(double t, StepStatus status)
{
    TimelineStep s;
    s.time = t;
    s.status = status;
    s.reason = "why";
    return s;
}

TEST(PlumeTimelineSteps, AFailingStepSaysWhyAndTheSeriesGoesOn)
{
    const std::vector<double> times{1, 2, 3, 4};
    const auto steps = RunTimelineSteps(times, [](double t) {
        if (t == 2)
            throw RunError(ErrorNumber::Overflow, "Overflow at 2 yr");
        if (t == 3)
            return notCompleted(t, StepStatus::Stopped);
        return completed(t, 100 * t);
    });
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].status, StepStatus::Completed);
    EXPECT_EQ(steps[1].status, StepStatus::Failed);
    EXPECT_EQ(steps[1].reason, "Overflow at 2 yr");
    EXPECT_EQ(steps[1].time, 2);
    EXPECT_EQ(steps[2].status, StepStatus::Stopped);
    EXPECT_EQ(steps[2].reason, "why");
    EXPECT_EQ(steps[3].status, StepStatus::Completed);
    EXPECT_EQ(steps[3].plumeLength, 400);
}

TEST(PlumeTimelineSteps, ACancelledStepCancelsThoseNotStarted)
{
    StopRequest stop;
    TimelineHooks hooks;
    hooks.stopRequested = [&] { return stop.requested(); };
    std::vector<double> times;
    for (int i = 1; i <= 40; ++i)
        times.push_back(i);
    testing::withThreads(1, [&] {
        const auto steps = RunTimelineSteps(times, [&](double t) -> TimelineStep {
            if (t == 3) {
                stop.request();
                throw RunCancelled();
            }
            return completed(t, t);
        }, hooks);
        EXPECT_EQ(steps[2].status, StepStatus::Cancelled);
        EXPECT_EQ(steps.back().status, StepStatus::Cancelled);
        EXPECT_EQ(steps.back().reason, "Cancelled before it ran");
    });
}

TEST(PlumeTimelineSteps, TimesMustBePositiveAndIncreasing)
{
    for (const std::vector<double>& bad : {std::vector<double>{}, {1, 1}, {2, 1}, {0, 1}, {-1}, {1, NAN}}) {
        EXPECT_THROW(RunTimelineSteps(bad, [](double t) { return completed(t, 1); }), std::invalid_argument);
    }
}

TEST(PlumeTimelineSteps, DefaultTimesRunFromAMonthToTheEndOnALogScale)
{
    const auto times = DefaultTimelineTimes(10000, 20);
    ASSERT_EQ(times.size(), 20u);
    EXPECT_EQ(times.front(), 0.0833);
    EXPECT_EQ(times.back(), 10000);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i], times[i - 1]);
        // Even steps on a log scale: (10000·12)^(1/19) ≈ 1.85, within the three-digit rounding.
        EXPECT_NEAR(times[i] / times[i - 1], std::pow(120000.0, 1.0 / 19), 0.02);
    }
    EXPECT_EQ(DefaultTimelineTimes(0.05), std::vector<double>{0.05});
}

struct VerdictCase {
    const char* name;
    std::vector<TimelineStep> steps;
    std::optional<double> goneAfter;
    PlumeTrend trend;
    std::optional<double> largestAt;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, FollowsTheWrittenRule)
{
    const VerdictCase& c = GetParam();
    const PlumeVerdict v = JudgePlume(c.steps, 10, c.goneAfter);
    EXPECT_EQ(v.trend, c.trend) << v.rule;
    EXPECT_EQ(v.timeOfLargestExtent, c.largestAt);
    // The rule names the verdict and, where two times were compared, the spacing it used.
    EXPECT_EQ(v.rule.rfind(toString(c.trend), 0), 0u) << v.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Verdict,
    ::testing::Values(
        VerdictCase{"GrowingByMoreThanTheSpacing", {completed(1, 272), completed(2, 389)}, {},
                    PlumeTrend::Expanding, 2.0},
        VerdictCase{"ChangingByTheSpacingIsStable", {completed(5, 503), completed(10, 513)}, {},
                    PlumeTrend::Stable, 10.0},
        VerdictCase{"FallingByMoreThanTheSpacing",
                    {completed(5, 495), completed(10, 470), completed(20, 418)}, {}, PlumeTrend::Shrinking, 5.0},
        VerdictCase{"LaterStepsThatStoppedAreSkipped",
                    {completed(5, 495), completed(10, 490), notCompleted(20, StepStatus::Stopped)}, {},
                    PlumeTrend::Stable, 5.0},
        VerdictCase{"GoneBeforeTheLastTime",
                    {completed(60, 209), completed(80, 103), notCompleted(100, StepStatus::Stopped)}, 98.85,
                    PlumeTrend::Shrinking, 60.0},
        VerdictCase{"OneCompletedStepDecidesNothing", {notCompleted(1, StepStatus::Failed), completed(2, 5)}, {},
                    PlumeTrend::Undetermined, 2.0},
        VerdictCase{"EqualLengthsTakeTheEarliest", {completed(1, 697), completed(2, 697)}, {}, PlumeTrend::Stable,
                    1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// peak(t) = C0·e^(−k·t)·(1 − e^(−t)) rises, then falls through the target once: the root is
// checked against the profile itself, and the peak of a profile against its known maximum.
TEST(PlumeDisappearance, IsTheLastCrossingOfTheTarget)
{
    const double C0 = 100, k = 0.1, target = 0.005;
    auto peak = [&](double t) { return C0 * std::exp(-k * t) * (1 - std::exp(-t)); };
    const Disappearance d = FindDisappearanceTime(peak, target, 0.0833);
    ASSERT_TRUE(d.time) << d.note;
    // Independent: for t > 50, 1 − e^(−t) is 1 to 1e-21, so t* = ln(C0/target)/k.
    EXPECT_NEAR(*d.time, std::log(C0 / target) / k, 1e-6);
    EXPECT_NE(d.note.find("TOMS 748"), std::string::npos);
}

TEST(PlumeDisappearance, IsNotClaimedForAPlumeThatStays)
{
    const Disappearance d = FindDisappearanceTime([](double) { return 1.0; }, 0.005, 1, 1000);
    EXPECT_FALSE(d.time);
    EXPECT_NE(d.note.find("still above"), std::string::npos) << d.note;
    const Disappearance failing =
        FindDisappearanceTime([](double) -> double { throw RunError(ErrorNumber::Overflow, "no zone"); }, 0.005, 1);
    EXPECT_FALSE(failing.time);
    EXPECT_NE(failing.note.find("no zone"), std::string::npos) << failing.note;
}

TEST(PlumeDisappearance, PeakOfAProfileFindsAnInteriorMaximum)
{
    // (x/500)·e^(1 − x/500) peaks at x = 500 with value 1.
    auto c = [](double x) { return x / 500 * std::exp(1 - x / 500); };
    EXPECT_NEAR(PeakOfProfile(c, 1, 20000), 1.0, 1e-12);
    // A falling profile peaks at its start.
    EXPECT_EQ(PeakOfProfile([](double x) { return 1 / x; }, 1, 1000), 1.0);
}

}  // namespace
}  // namespace kestrava
