// The plume over time: a series of transient runs of one site, one per time, computed side by
// side (oneTBB); a verdict on the last times; and, for a decaying source, the time after which no
// point of the centre line stays above the target.
//
// Each step is a whole run of its own time and shares nothing with the others, so the series is
// the same on any number of threads and a step that stops or fails leaves the others as they are.
// The engine knows nothing of inputs: the caller evaluates a step.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrava {

enum class StepStatus { Completed, Stopped, Failed, Cancelled };
const char* toString(StepStatus status);

struct TimelineStep {
    double time = 0;  // yr
    StepStatus status = StepStatus::Completed;
    std::string reason;              // why it stopped or failed (the message the run showed)
    double ethanolZoneLength = 0;    // Le, ft (two-zone runs)
    double plumeLength = 0;          // ft
    double plumeArea = 0;            // sq ft
    // On the centre line at the receptor (the highest concentration across its plane), mg/L, and
    // the mass discharge across that plane, g/day; NaN when the step did not complete.
    double receptorConcentration = std::numeric_limits<double>::quiet_NaN();
    double massDischarge = std::numeric_limits<double>::quiet_NaN();
};

struct TimelineHooks {
    std::function<void(int done, int total)> progress;  // from any thread; done increases
    std::function<bool()> stopRequested;                // checked before each step
};

using EvaluateStep = std::function<TimelineStep(double time)>;

// Throws std::invalid_argument naming the time when the times are not positive, finite and
// strictly increasing, or when there are none.
void checkTimelineTimes(const std::vector<double>& times);

// Evaluates every time (checked as above) in parallel, in the given order; a step not started
// when a stop was asked is Cancelled, one whose evaluation throws is Failed with its message.
// The evaluation must be safe to call from several threads at once.
std::vector<TimelineStep> RunTimelineSteps(const std::vector<double>& times, const EvaluateStep& evaluate,
                                           const TimelineHooks& hooks = {});

// `count` times from a month (1/12 yr) to `end` (yr), evenly spaced on a log scale and rounded
// to three significant digits; fewer when rounding makes two equal, only `end` when it is a
// month or less.
std::vector<double> DefaultTimelineTimes(double end, int count = 20);

enum class PlumeTrend { Expanding, Stable, Shrinking, Undetermined };
const char* toString(PlumeTrend trend);

struct PlumeVerdict {
    PlumeTrend trend = PlumeTrend::Undetermined;
    std::string rule;  // the rule and the numbers it was applied to
    std::optional<double> timeOfLargestExtent;  // yr: the completed step of the longest plume (the earliest on ties)
    double largestLength = 0;                   // ft
};

// Expanding, stable or shrinking from the plume length of the last two completed steps: a change
// of no more than `tolerance` (the grid spacing along the flow, ft) either way is stable. A
// plume gone at the last time (`goneAfter` at or before it) is shrinking.
PlumeVerdict JudgePlume(const std::vector<TimelineStep>& steps, double tolerance,
                        std::optional<double> goneAfter = std::nullopt);

// The highest value of a profile c(x) over [from, to]: a scan of the distances on a geometric
// and an even grid, refined by Brent's method around the highest sample (Boost.Math).
double PeakOfProfile(const std::function<double(double)>& c, double from, double to);

struct Disappearance {
    std::optional<double> time;  // yr
    std::string note;            // how it was found, or why not
};

// The time after which peak(t), the highest concentration anywhere at time t, stays at or below
// `target`: doubling t from `from` until peak(t) is at or below the target at three doublings in
// a row, then the root of peak(t) − target in the last bracket that crosses, by TOMS 748
// (Boost.Math) to 1e-6 yr. Not found when peak(t) is still above the target at `limit`, or when
// evaluating it fails (the note says why).
Disappearance FindDisappearanceTime(const std::function<double(double)>& peak, double target, double from,
                                    double limit = 1e6);

}  // namespace kestrava
