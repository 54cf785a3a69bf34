/*
 * Runs a plume evaluation at a series of times and reads a trend from the results.
 * RunTimelineSteps checks the times, evaluates every time in parallel and turns a cancellation or
 * an exception into a step status instead of ending the series. JudgePlume compares the last two
 * completed plume lengths, unless a disappearance time at or before the last time already settles
 * the trend as shrinking. PeakOfProfile finds the highest value of a concentration profile, and
 * FindDisappearanceTime finds when that peak first drops to the target.
 */
#include "model/plume/PlumeTimeline.h"

#include "model/plume/Parallel.h"

#include "core/NumberFormat.h"
#include "core/StopRequest.h"

#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace kestrava {
namespace {

std::string number(double v) { return formatShortest(v, '.'); }

// Three significant digits: times a reader can type back.
double roundToThreeDigits(double v)
{
    // v must be positive for log10. For example, 1234.5 gives floor(log10) = 3 and scale 0.1, so
    // it rounds to 1230; 1/12 gives scale 10^4 and rounds to 0.0833.
    const double scale = std::pow(10.0, 2 - std::floor(std::log10(v)));
    return std::round(v * scale) / scale;
}

}  // namespace

// Cancelled, and any value outside the listed cases, ends up as "cancelled".
const char* toString(StepStatus status)
{
    switch (status) {
    case StepStatus::Completed: return "completed";
    case StepStatus::Stopped: return "stopped";
    case StepStatus::Failed: return "failed";
    case StepStatus::Cancelled: break;
    }
    return "cancelled";
}

const char* toString(PlumeTrend trend)
{
    switch (trend) {
    case PlumeTrend::Expanding: return "expanding";
    case PlumeTrend::Stable: return "stable";
    case PlumeTrend::Shrinking: return "shrinking";
    case PlumeTrend::Undetermined: break;
    }
    return "undetermined";
}

// Equal neighbouring times are refused as well as falling ones.
void checkTimelineTimes(const std::vector<double>& times)
{
    if (times.empty())
        throw std::invalid_argument("a time series needs at least one time");
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!std::isfinite(times[i]) || !(times[i] > 0))
            throw std::invalid_argument("time " + number(times[i]) + " yr: the times must be positive numbers of years");
        if (i > 0 && !(times[i] > times[i - 1]))
            throw std::invalid_argument("time " + number(times[i]) + " yr follows " + number(times[i - 1]) +
                                        " yr: the times must increase");
    }
}

std::vector<TimelineStep> RunTimelineSteps(const std::vector<double>& times, const EvaluateStep& evaluate,
                                           const TimelineHooks& hooks)
{
    checkTimelineTimes(times);
    std::vector<TimelineStep> steps(times.size());
    // The stop flag only tells later steps not to start. A step that is already running finishes
    // or throws on its own.
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    const int total = static_cast<int>(times.size());
    // The steps side by side: a step is a whole run (a length search and an area count), far more
    // than the cost of handing it to a worker.
    parallel::forEach(times.size(), [&](std::size_t i) {
        TimelineStep& step = steps[i];
        // Once one step sees a stop request or a cancellation, every step that starts after it is
        // marked cancelled without being evaluated. A failed step does not set the flag, so the
        // remaining steps still run.
        if (stop.load(std::memory_order_relaxed) || (hooks.stopRequested && hooks.stopRequested())) {
            stop.store(true, std::memory_order_relaxed);
            step = {};
            step.status = StepStatus::Cancelled;
            step.reason = "Cancelled before it ran";
        } else {
            try {
                step = evaluate(times[i]);
            } catch (const RunCancelled&) {
                stop.store(true, std::memory_order_relaxed);
                step = {};
                step.status = StepStatus::Cancelled;
                step.reason = "Cancelled while it ran";
            } catch (const std::exception& e) {
                step = {};
                step.status = StepStatus::Failed;
                step.reason = e.what();
            }
        }
        // The step's time is always set from the input, which replaces any time that evaluate put
        // in the step.
        step.time = times[i];
        // n counts the steps that have finished so far, in the order they finish rather than in
        // index order.
        const int n = done.fetch_add(1, std::memory_order_relaxed) + 1;
        if (hooks.progress)
            hooks.progress(n, total);
    });
    return steps;
}

std::vector<double> DefaultTimelineTimes(double end, int count)
{
    constexpr double kMonth = 1.0 / 12;
    // With an end of one month or less, a non-finite end, or fewer than two times, the series is a
    // single time: the rounded end, or one month when the end is not positive.
    if (!std::isfinite(end) || !(end > kMonth) || count < 2)
        return {roundToThreeDigits(std::isfinite(end) && end > 0 ? end : kMonth)};
    std::vector<double> times;
    // Log spacing from one month to end. For end 10 and count 5, ratio = ln(120)/4 ≈ 1.197, giving
    // 0.0833, 0.276, 0.913, 3.03 and 10.0.
    const double ratio = std::log(end / kMonth) / (count - 1);
    for (int i = 0; i < count; ++i) {
        const double t = roundToThreeDigits(kMonth * std::exp(ratio * i));
        // Rounding can merge neighbouring times, so the series can hold fewer than count times.
        if (times.empty() || t > times.back())
            times.push_back(t);
    }
    return times;
}

PlumeVerdict JudgePlume(const std::vector<TimelineStep>& steps, double tolerance, std::optional<double> goneAfter)
{
    PlumeVerdict verdict;
    const TimelineStep* previous = nullptr;
    const TimelineStep* last = nullptr;
    for (const TimelineStep& s : steps) {
        if (s.status != StepStatus::Completed)
            continue;
        previous = last;
        last = &s;
        // On a tie the earliest time of largest extent is kept.
        if (!verdict.timeOfLargestExtent || s.plumeLength > verdict.largestLength) {
            verdict.timeOfLargestExtent = s.time;
            verdict.largestLength = s.plumeLength;
        }
    }
    // This is the last step's time whatever its status, so a later failed step still extends the
    // window that goneAfter is compared against.
    const double lastTime = steps.empty() ? 0 : steps.back().time;
    if (goneAfter && *goneAfter <= lastTime) {
        verdict.trend = PlumeTrend::Shrinking;
        verdict.rule = "shrinking: no point of the centre line stays above the target after " + number(*goneAfter) +
                       " yr, at or before the last time (" + number(lastTime) + " yr)";
        return verdict;
    }
    const std::string spacing = number(tolerance) + " ft (the grid spacing along the flow)";
    if (!previous) {
        verdict.rule = "undetermined: fewer than two times completed; the trend compares the plume length of the "
                       "last two completed times against " + spacing;
        return verdict;
    }
    const double change = last->plumeLength - previous->plumeLength;
    // With a tolerance of 10 ft, a change from 500 to 510 ft is stable (the limit itself counts as
    // stable), while 500 to 520 ft is expanding.
    verdict.trend = change > tolerance    ? PlumeTrend::Expanding
                    : change < -tolerance ? PlumeTrend::Shrinking
                                          : PlumeTrend::Stable;
    verdict.rule = std::string(toString(verdict.trend)) + ": the plume length changed by " + number(change) +
                   " ft from " + number(previous->time) + " yr (" + number(previous->plumeLength) + " ft) to " +
                   number(last->time) + " yr (" + number(last->plumeLength) + " ft); a change of at most " + spacing +
                   " either way is stable, a larger growth expanding, a larger fall shrinking";
    if (last != &steps.back())
        verdict.rule += "; the times after " + number(last->time) + " yr did not complete";
    return verdict;
}

double PeakOfProfile(const std::function<double(double)>& c, double from, double to)
{
    if (!(to > from))
        return c(from);
    std::vector<double> xs;
    // Points grow by 5% from `from`, which samples densely near the start. The 257 evenly spaced
    // points added next cover the rest of the range.
    for (double x = from; x < to; x *= 1.05)
        xs.push_back(x);
    constexpr int kEven = 256;
    for (int i = 0; i <= kEven; ++i)
        xs.push_back(from + (to - from) * i / kEven);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::size_t best = 0;
    double highest = -1;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double v = c(xs[i]);
        if (v > highest)
            highest = v, best = i;
    }
    // The neighbours of the best sample bracket the refinement. At either end of the range the
    // bracket is one-sided.
    const double lo = xs[best == 0 ? 0 : best - 1];
    const double hi = xs[std::min(best + 1, xs.size() - 1)];
    if (hi > lo) {
        std::uintmax_t iterations = 100;
        const auto found = boost::math::tools::brent_find_minima([&](double x) { return -c(x); }, lo, hi, 40,
                                                                 iterations);
        // Brent's minimum of -c over the bracket can only raise the sampled peak, never lower it.
        highest = std::max(highest, -found.second);
    }
    return highest;
}

Disappearance FindDisappearanceTime(const std::function<double(double)>& peak, double target, double from,
                                    double limit)
{
    Disappearance d;
    try {
        auto above = [&](double t) { return peak(t) - target; };
        double t = from;
        double f = above(t);
        if (f <= 0) {
            d.time = from;
            d.note = "at or below the target already at " + number(from) + " yr, the first time examined";
            return d;
        }
        // Walk until three doublings in a row stay at or below the target; the last crossing
        // brackets the time sought.
        double lo = t, flo = f;
        // hi stays 0 until a time at or below the target follows lo. The doubled times stay
        // positive, so 0 cannot be a real crossing.
        double hi = 0, fhi = 0;  // hi = 0: no crossing since lo
        int below = 0;
        while (below < 3) {
            t *= 2;
            if (t > limit) {
                d.note = "still above the target at " + number(limit) + " yr";
                return d;
            }
            f = above(t);
            if (f > 0) {
                // A value above the target again moves lo forward and drops the earlier crossing.
                // For example, if the peak is above at 1, 2 and 4 yr and below at 8, 16 and 32 yr,
                // the bracket is [4, 8].
                lo = t, flo = f, hi = 0, below = 0;
            } else {
                if (hi == 0)
                    hi = t, fhi = f;
                ++below;
            }
        }
        std::uintmax_t iterations = 200;
        const auto tolerance = [](double a, double b) { return std::fabs(b - a) <= 1e-6; };
        // At entry to the root search, iterations is the cap. On return it holds the evaluations
        // used, which the note reports.
        const auto root = boost::math::tools::toms748_solve(above, lo, hi, flo, fhi, tolerance, iterations);
        // The bracket is narrower than 1e-6 yr: its middle, to the microyear.
        d.time = std::round((root.first + (root.second - root.first) / 2) * 1e6) / 1e6;
        d.note = "searched: peak concentration minus target bracketed between " + number(lo) + " and " + number(hi) +
                 " yr, root by TOMS 748 to 1e-6 yr (" + std::to_string(iterations) + " evaluations)";
    } catch (const std::exception& e) {
        d.time.reset();
        d.note = std::string("not found: ") + e.what();
    }
    return d;
}

}  // namespace kestrava
