/*
 * Draws the inputs of an uncertainty run and evaluates its realisations in parallel, a block of
 * kBlock at a time. RealisationDraws turns a realisation's index into cumulative probabilities
 * using a PCG stream numbered by that index, optionally stratified by per-input Latin hypercube
 * permutations, and Distribution::quantile turns those probabilities into values. RunUncertainty
 * validates the plan first, then fills each block on worker threads. It tallies each finished
 * block on the calling thread in realisation order, and the shared stop flag makes every later
 * realisation Cancelled. At the end percentilesOf summarises the kept Le, length and area values,
 * where +infinity marks a length beyond the domain.
 */
#include "model/uncertainty/Uncertainty.h"

#include "core/StopRequest.h"
#include "model/plume/Parallel.h"

#include <boost/math/distributions/normal.hpp>
#include <pcg_random.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace kestrava {
namespace {

// Stream numbers of the permutations, well apart from the realisations' streams 0, 1, ...
constexpr std::uint64_t kPermutationStreams = std::uint64_t{1} << 62;

// A uniform number in (0, 1) with 53 random bits, never 0 or 1.
double unitInterval(pcg32& rng)
{
    // The two shifts keep 27 and 26 high bits of two 32-bit draws, which together make a 53-bit
    // integer.
    const std::uint64_t hi = rng() >> 5;  // 27 bits
    const std::uint64_t lo = rng() >> 6;  // 26 bits
    // Dividing by 2^53 after adding 0.5 centres the value in one of 2^53 equal cells, so all-zero
    // bits give 0.5/2^53 and all-one bits give 1 − 0.5/2^53; neither end is reached, which keeps
    // the quantiles finite.
    return (static_cast<double>((hi << 26) | lo) + 0.5) / 9007199254740992.0;
}

double normalQuantile(double p) { return boost::math::quantile(boost::math::normal_distribution<double>(), p); }

double normalCdf(double x)
{
    // Infinite bounds, such as the default ±infinity of a normal or −infinity of a log-normal
    // bound at or below zero, map straight to probabilities 0 and 1.
    if (std::isinf(x))
        return x < 0 ? 0.0 : 1.0;
    return boost::math::cdf(boost::math::normal_distribution<double>(), x);
}

}  // namespace

DistributionKind distributionKindFromName(const std::string& name)
{
    if (name == "fixed") return DistributionKind::Fixed;
    if (name == "uniform") return DistributionKind::Uniform;
    if (name == "log-uniform") return DistributionKind::LogUniform;
    if (name == "normal") return DistributionKind::Normal;
    if (name == "log-normal") return DistributionKind::LogNormal;
    if (name == "triangular") return DistributionKind::Triangular;
    // Any other spelling, including a different case, is refused, and the message lists the
    // accepted names.
    throw std::invalid_argument("unknown distribution '" + name +
                                "' (fixed, uniform, log-uniform, normal, log-normal or triangular)");
}

const char* toString(DistributionKind kind)
{
    switch (kind) {
    case DistributionKind::Fixed: return "fixed";
    case DistributionKind::Uniform: return "uniform";
    case DistributionKind::LogUniform: return "log-uniform";
    case DistributionKind::Normal: return "normal";
    case DistributionKind::LogNormal: return "log-normal";
    // Triangular and any value not matched above fall through to the final return.
    case DistributionKind::Triangular: break;
    }
    return "triangular";
}

const char* toString(RealisationStatus status)
{
    switch (status) {
    case RealisationStatus::Completed: return "completed";
    case RealisationStatus::BeyondDomain: return "beyond domain";
    case RealisationStatus::Stopped: return "stopped";
    case RealisationStatus::Failed: return "failed";
    // Cancelled and any value not matched above fall through to the final return.
    case RealisationStatus::Cancelled: break;
    }
    return "cancelled";
}

void Distribution::validate() const
{
    auto finite = [](double v) { return std::isfinite(v); };
    switch (kind) {
    case DistributionKind::Fixed:
        if (!finite(value))
            throw std::invalid_argument("a fixed value must be a finite number");
        return;
    case DistributionKind::Uniform:
    case DistributionKind::LogUniform:
        if (!finite(min) || !finite(max) || !(min < max))
            throw std::invalid_argument("min and max must be finite with min < max");
        if (kind == DistributionKind::LogUniform && !(min > 0))
            throw std::invalid_argument("a log-uniform distribution needs min > 0");
        return;
    case DistributionKind::Triangular:
        if (!finite(min) || !finite(max) || !(min < max) || !(mode >= min && mode <= max))
            throw std::invalid_argument("a triangular distribution needs finite min < max with min <= mode <= max");
        return;
    case DistributionKind::Normal:
    case DistributionKind::LogNormal:
        if (!finite(mean) || !finite(sd) || !(sd > 0))
            throw std::invalid_argument(kind == DistributionKind::Normal ? "a normal distribution needs a finite mean and sd > 0"
                                                                         : "a log-normal distribution needs a finite mu and sigma > 0");
        // The defaults ±infinity pass this test, so an unbounded normal is accepted.
        if (!(min < max))
            throw std::invalid_argument("the bounds need min < max");
        if (kind == DistributionKind::LogNormal && max <= 0)
            throw std::invalid_argument("a log-normal distribution needs max > 0");
        // The bounds must hold some probability, or every draw would be the same bound.
        if (!(quantile(1e-9) < quantile(1 - 1e-9)))
            throw std::invalid_argument("the bounds [min, max] hold no probability");
        // The probe compares values just inside both tails: if [min, max] lies far out in one
        // tail, both quantiles clamp to the same bound and the distribution is refused.
        return;
    }
}

double Distribution::lowest() const
{
    switch (kind) {
    case DistributionKind::Fixed: return value;
    // A log-normal value is never negative, so a negative or infinite lower bound reports 0.
    case DistributionKind::LogNormal: return std::max(min, 0.0);
    default: return min;
    }
}

double Distribution::quantile(double u) const
{
    switch (kind) {
    case DistributionKind::Fixed: return value;
    // u is taken as already inside (0, 1); nothing here clamps it for the unbounded kinds.
    case DistributionKind::Uniform: return min + u * (max - min);
    case DistributionKind::LogUniform: return std::exp(std::log(min) + u * (std::log(max) - std::log(min)));
    case DistributionKind::Triangular: {
        // split is the cumulative probability at the mode: for min 0, mode 1, max 4 it is 0.25,
        // and u = 0.25 gives 0 + sqrt(0.25·4·1) = 1, the mode, from either branch.
        const double split = (mode - min) / (max - min);
        if (u < split)
            return min + std::sqrt(u * (max - min) * (mode - min));
        return max - std::sqrt((1 - u) * (max - min) * (max - mode));
    }
    case DistributionKind::Normal:
    case DistributionKind::LogNormal: {
        // Truncation: u is mapped into the probability the bounds hold.
        const bool log = kind == DistributionKind::LogNormal;
        auto toStandard = [&](double bound) {
            if (log)
                return bound <= 0 ? -std::numeric_limits<double>::infinity() : (std::log(bound) - mean) / sd;
            return (bound - mean) / sd;
        };
        // lo and hi are the untruncated probabilities below min and max; for a log-normal a bound
        // at or below zero becomes −infinity, so lo is 0.
        const double lo = normalCdf(toStandard(min));
        const double hi = normalCdf(toStandard(max));
        // u is rescaled into [lo, hi] and then kept strictly inside (0, 1), so the normal quantile
        // never becomes infinite even when lo is 0 or hi is 1.
        const double p = std::clamp(lo + u * (hi - lo), std::nextafter(0.0, 1.0), std::nextafter(1.0, 0.0));
        const double z = mean + sd * normalQuantile(p);
        const double v = log ? std::exp(z) : z;
        // The final clamp holds the value inside the bounds against rounding in the cdf and
        // quantile round trip.
        return std::clamp(v, min, max);
    }
    }
    // Reached only for a kind not listed in the switch.
    return value;
}

RealisationDraws::RealisationDraws(const UncertaintyPlan& plan) : plan_(plan)
{
    // A negative runs count is treated as zero, which leaves strata_ empty, so probabilities()
    // then returns plain Monte Carlo draws.
    const std::size_t n = static_cast<std::size_t>(std::max(plan.runs, 0));
    if (!plan.latinHypercube || n == 0)
        return;
    // Stratum π_k(i) of input k for realisation i, drawn once for the whole run.
    strata_.resize(plan.inputs.size());
    for (std::size_t k = 0; k < plan.inputs.size(); ++k) {
        // Each input's permutation has its own stream, offset from the realisation streams, so it
        // does not depend on the number of realisations that come before it.
        pcg32 rng(plan.seed, kPermutationStreams + k);
        std::vector<std::uint32_t>& stratum = strata_[k];
        stratum.resize(n);
        std::iota(stratum.begin(), stratum.end(), 0u);
        // Swaps position i with a uniformly chosen position in 0..i, which gives each permutation
        // of 0..n−1 with equal probability.
        for (std::size_t i = n - 1; i > 0; --i)  // Fisher–Yates with PCG's unbiased bounded draw
            std::swap(stratum[i], stratum[rng(static_cast<std::uint32_t>(i + 1))]);
    }
}

std::vector<double> RealisationDraws::probabilities(std::size_t i) const
{
    // A realisation's draws use only the seed and its stream, so the order and thread that compute
    // realisation i do not change them.
    pcg32 rng(plan_.seed, i);
    std::vector<double> u(plan_.inputs.size());
    for (std::size_t k = 0; k < u.size(); ++k)
        u[k] = unitInterval(rng);
    // The stratum places u in its 1/n slice: with n 4, stratum 2 and draw 0.3 the result is (2 +
    // 0.3)/4 = 0.575, inside [0.5, 0.75). strata_[k][i] needs i < runs.
    if (!strata_.empty()) {  // jittered within its stratum
        const double n = static_cast<double>(plan_.runs);
        for (std::size_t k = 0; k < u.size(); ++k)
            u[k] = (strata_[k][i] + u[k]) / n;
    }
    return u;
}

std::vector<double> RealisationDraws::values(std::size_t i) const
{
    std::vector<double> v = probabilities(i);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = plan_.inputs[k].distribution.quantile(v[k]);
    return v;
}

std::vector<std::vector<double>> DrawProbabilities(const UncertaintyPlan& plan)
{
    const RealisationDraws draws(plan);
    // Builds every realisation's row in memory, unlike RunUncertainty, which holds one block at a
    // time.
    std::vector<std::vector<double>> u(static_cast<std::size_t>(std::max(plan.runs, 0)));
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = draws.probabilities(i);
    return u;
}

std::vector<std::vector<double>> DrawRealisations(const UncertaintyPlan& plan)
{
    const RealisationDraws draws(plan);
    std::vector<std::vector<double>> values(static_cast<std::size_t>(std::max(plan.runs, 0)));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = draws.values(i);
    return values;
}

Percentiles percentilesOf(std::vector<double> values, double censoredAt)
{
    Percentiles p;
    // An empty input gives NaN for every statistic and a censored count of 0.
    if (values.empty()) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan, 0};
    }
    // Sorting puts +infinity after every finite value, so any censored values form a block at the
    // top.
    parallel::sort(values.begin(), values.end());  // censored values (+inf) last
    auto at = [&](double q) {
        // h is the fractional rank: with 11 values and q 0.05, h is 0.5, so the result lies
        // halfway between the first and second order statistics.
        const double h = (static_cast<double>(values.size()) - 1) * q;
        const std::size_t lo = static_cast<std::size_t>(std::floor(h));
        const std::size_t hi = std::min(lo + 1, values.size() - 1);
        const double fraction = h - static_cast<double>(lo);
        // A rank on a censored value, or a fraction that reaches into one, gives +infinity,
        // because the length is only known to be beyond the domain.
        if (std::isinf(values[lo]) || (fraction > 0 && std::isinf(values[hi])))
            return std::numeric_limits<double>::infinity();
        if (fraction == 0)
            return values[lo];
        return values[lo] + fraction * (values[hi] - values[lo]);
    };
    p.P5 = at(0.05);
    p.P10 = at(0.10);
    p.P50 = at(0.50);
    p.P90 = at(0.90);
    p.P95 = at(0.95);
    double sum = 0;
    for (double v : values) {
        p.censored += std::isinf(v);
        // Each censored value counts at censoredAt, so the mean is a lower bound whenever
        // p.censored is above zero.
        sum += std::isinf(v) ? censoredAt : v;
    }
    p.mean = sum / static_cast<double>(values.size());
    return p;
}

double ExceedanceProbability(const UncertaintyResults& results, double distance)
{
    const std::vector<double>& lengths = results.PlumeLenValues;
    // Beyond the shortest overrun domain, it is not known whether an overrunning plume reaches the
    // distance, so the probability is NaN there.
    if (lengths.empty() || (results.beyondDomain > 0 && distance > results.domainLength))
        return std::numeric_limits<double>::quiet_NaN();
    // Overrun lengths are +infinity and so count as reaching every distance up to that domain.
    const auto reaching = std::count_if(lengths.begin(), lengths.end(), [&](double v) { return v >= distance; });
    return static_cast<double>(reaching) / static_cast<double>(lengths.size());
}

namespace {

// Realisations evaluated together: enough to keep every core busy, few enough that a block's
// records are a small, fixed amount of memory.
constexpr std::size_t kBlock = 4096;

void count(UncertaintyResults& results, const Realisation& r)
{
    const RealisationResult& x = r.result;
    switch (x.status) {
    case RealisationStatus::Completed:
        ++results.completed;
        results.LeValues.push_back(x.Le);
        results.PlumeLenValues.push_back(x.PlumeLen);
        results.PlumeAreaValues.push_back(x.PlumeArea);
        return;
    case RealisationStatus::BeyondDomain:
        ++results.beyondDomain;
        results.LeValues.push_back(x.Le);
        // An overrun keeps its Le but stores its length as +infinity and stores no area.
        results.PlumeLenValues.push_back(std::numeric_limits<double>::infinity());
        // domainLength becomes the smallest DomainLen among overrun realisations; the first one
        // sets it, since the starting value 0 would otherwise win the min.
        results.domainLength = results.beyondDomain == 1 ? x.DomainLen : std::min(results.domainLength, x.DomainLen);
        break;
    case RealisationStatus::Stopped: ++results.stopped; break;
    case RealisationStatus::Failed: ++results.failed; break;
    // Cancelled realisations are only counted and never listed; overrun, stopped and failed ones
    // are listed until the list holds kListedNotCompleted.
    case RealisationStatus::Cancelled: ++results.cancelled; return;
    }
    if (results.notCompleted.size() < kListedNotCompleted)
        results.notCompleted.push_back({r.index, x.status, x.reason});
}

}  // namespace

UncertaintyResults RunUncertainty(const UncertaintyPlan& plan, const EvaluateRealisation& evaluate,
                                  const UncertaintyHooks& hooks)
{
    for (const UncertainInput& input : plan.inputs) {
        try {
            // Every distribution is checked before anything runs, and a failure is rethrown with
            // the input's name in front.
            input.distribution.validate();
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(input.name + ": " + e.what());
        }
    }
    if (plan.runs < 1 || plan.runs > kMaxRealisations)
        throw std::invalid_argument("the number of realisations must be from 1 to " + std::to_string(kMaxRealisations) +
                                    ", not " + std::to_string(plan.runs));

    UncertaintyResults results;
    results.runs = plan.runs;
    const RealisationDraws draws(plan);
    const std::size_t n = static_cast<std::size_t>(plan.runs);
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    // The stop flag only ever goes from false to true, so once set, every later check returns true
    // without calling the hook again.
    auto stopAsked = [&] {
        if (!stop.load(std::memory_order_relaxed) && hooks.stopRequested && hooks.stopRequested())
            stop.store(true, std::memory_order_relaxed);
        return stop.load(std::memory_order_relaxed);
    };
    std::vector<Realisation> block;
    std::size_t first = 0;
    // The stop is checked before each block as well as before each realisation, so no block starts
    // once a stop has been seen.
    for (; first < n && !stopAsked(); first += kBlock) {
        // assign resets every slot, so no values or results from the previous block carry over.
        block.assign(std::min(kBlock, n - first), Realisation{});
        parallel::forEach(block.size(), [&](std::size_t j) {
            Realisation& r = block[j];
            // Indices are 1-based and run in order across blocks: the first realisation of the
            // second block is kBlock + 1.
            r.index = static_cast<int>(first + j) + 1;
            if (stopAsked()) {
                r.result.status = RealisationStatus::Cancelled;
                r.result.reason = "Cancelled before it ran";
            } else {
                r.values = draws.values(first + j);
                try {
                    r.result = evaluate(r.values);
                } catch (const RunCancelled&) {
                    // A cancel raised by the evaluation sets the shared flag, so realisations of
                    // this block not yet started are also Cancelled.
                    stop.store(true, std::memory_order_relaxed);
                    r.result = {RealisationStatus::Cancelled, "Cancelled while it ran", 0, 0, 0, 0};
                } catch (const std::exception& e) {
                    // Any other exception is stored as a failure with its message and does not end
                    // the run.
                    r.result = {RealisationStatus::Failed, e.what(), 0, 0, 0, 0};
                }
            }
            // done counts every realisation, cancelled ones included, so progress can reach total
            // even after a stop.
            const int d = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (hooks.progress)
                hooks.progress(d, plan.runs);
        });
        // Counting and the realisation hook run here, on the calling thread and in index order,
        // after the block finishes.
        for (const Realisation& r : block) {
            count(results, r);
            if (r.result.status != RealisationStatus::Cancelled && hooks.realisation)
                hooks.realisation(r);
        }
    }
    // Realisations of blocks never started count as cancelled. first can run past n: with n 10000,
    // blocks begin at 0, 4096 and 8192 and first ends at 12288, so min(n, first) keeps the count
    // from going negative; a stop seen after the first block adds 10000 − 4096 = 5904.
    results.cancelled += static_cast<int>(n - std::min(n, first));

    // Sorting ten million values takes a second: the three side by side.
    const double domain = results.domainLength;
    // Each call gets its own copy of a vector to sort, so the three can run at once; overrun
    // lengths count at the shortest overrun domain.
    parallel::invoke([&] { results.Le = percentilesOf(results.LeValues, domain); },
                         [&] { results.PlumeLen = percentilesOf(results.PlumeLenValues, domain); },
                         [&] { results.PlumeArea = percentilesOf(results.PlumeAreaValues, domain); });
    return results;
}

}  // namespace kestrava
