// Uncertainty runs: N realisations of a plume run with inputs drawn from distributions, by plain
// Monte Carlo or Latin hypercube sampling, in parallel (oneTBB), with percentiles of the results.
//
// Random numbers: PCG32, one stream per realisation (stream = realisation index) from the seed,
// and for Latin hypercube one stream per input for its permutation of the strata. A realisation's
// inputs therefore depend only on the seed and its index, and a run gives the same results on
// any number of threads.
//
// The engine knows nothing of windows or of the plume model: the caller evaluates a realisation
// (its drawn values in, Le / length / area or a failure out).
#pragma once

#include "kestrava/kestrava.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kestrava {

// DistributionKind and RealisationStatus: kestrava/kestrava.h.

// An input's distribution. Parameters by kind:
//   fixed: value                 uniform, log-uniform: min, max
//   normal: mean, sd              log-normal: mu, sigma of ln(value)
//   triangular: min, mode, max
// Normal and log-normal may be truncated to [min, max] (the bounds that keep a value positive).
struct Distribution {
    DistributionKind kind = DistributionKind::Fixed;
    double value = 0;
    double mean = 0, sd = 0;  // normal; mu and sigma of ln(value) for log-normal
    double mode = 0;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();

    // The value at cumulative probability u in (0, 1) (the inverse distribution function,
    // truncated to [min, max] where bounded).
    double quantile(double u) const;

    // The smallest value it can take (−inf when unbounded below).
    double lowest() const;

    // Throws std::invalid_argument naming what is wrong (min >= max, sd <= 0, log-uniform min
    // <= 0, mode outside [min, max], ...).
    void validate() const;

    bool operator==(const Distribution&) const = default;
};

// "fixed", "uniform", "log-uniform", "normal", "log-normal", "triangular".
DistributionKind distributionKindFromName(const std::string& name);
const char* toString(DistributionKind kind);

struct UncertainInput {
    std::string name;  // the input it replaces, its key in the table of inputs (core/SiteInputs.h)
    Distribution distribution;

    bool operator==(const UncertainInput&) const = default;
};

struct UncertaintyPlan {
    std::vector<UncertainInput> inputs;
    int runs = 1000;
    std::uint64_t seed = 1;
    bool latinHypercube = false;

    bool operator==(const UncertaintyPlan&) const = default;
};

// Realisations an uncertainty run may have: the number the documentation and every face
// accept, checked before anything starts.
inline constexpr int kMaxRealisations = 10'000'000;

// The drawn values of one realisation after another, without holding them all: realisation i's
// values depend only on the seed and i (with Latin hypercube sampling also on the permutations
// of the strata, drawn once: 4 bytes per input and realisation).
class RealisationDraws {
public:
    explicit RealisationDraws(const UncertaintyPlan& plan);
    // The cumulative probabilities (each in (0, 1)) and the values of realisation i (from 0).
    std::vector<double> probabilities(std::size_t i) const;
    std::vector<double> values(std::size_t i) const;

private:
    const UncertaintyPlan& plan_;
    std::vector<std::vector<std::uint32_t>> strata_;  // [input][realisation], Latin hypercube only
};

// The drawn values, [realisation][input], in the plan's input order.
std::vector<std::vector<double>> DrawRealisations(const UncertaintyPlan& plan);

// The cumulative probabilities behind DrawRealisations, [realisation][input], each in (0, 1).
// With Latin hypercube sampling, input k of realisation i lies in stratum floor(u·N), and each
// stratum holds exactly one realisation per input.
std::vector<std::vector<double>> DrawProbabilities(const UncertaintyPlan& plan);

const char* toString(RealisationStatus status);

struct RealisationResult {
    RealisationStatus status = RealisationStatus::Completed;
    std::string reason;  // why it stopped or failed: the first message its run showed
    double Le = 0, PlumeLen = 0, PlumeArea = 0;
    double DomainLen = 0;  // BeyondDomain: the domain the plume is longer than (ft)
};

struct Realisation {
    int index = 0;  // 1-based
    std::vector<double> values;
    RealisationResult result;
};

// P5, P10, P50, P90, P95 and mean of one result (percentiles by linear interpolation between
// order statistics: P = x[(n − 1)·p] interpolated, numpy's default).
//
// Censored values (longer than the domain) are +infinity: they sort above every other value, and
// a percentile that falls among them, or between the last known value and them, is +infinity
// ("> domain"). The mean then takes each at its domain length and is a lower bound.
struct Percentiles {
    double P5 = 0, P10 = 0, P50 = 0, P90 = 0, P95 = 0, mean = 0;
    int censored = 0;  // values beyond the domain; the mean is a lower bound when > 0
};
Percentiles percentilesOf(std::vector<double> values, double censoredAt = 0);

// Not completed realisations listed by number and reason; beyond this many, only counted (every
// realisation is in the run's CSV file).
inline constexpr std::size_t kListedNotCompleted = 1000;

struct NotCompleted {
    int index = 0;
    RealisationStatus status = RealisationStatus::Stopped;
    std::string reason;
};

// What a run keeps: counts, percentiles and, for histograms and exceedance curves, the results of
// the realisations that have them, as doubles in realisation order (Le and length of completed
// and beyond-domain realisations, +infinity where beyond; areas of completed ones).
struct UncertaintyResults {
    int runs = 0;
    int completed = 0, beyondDomain = 0, stopped = 0, failed = 0, cancelled = 0;
    double domainLength = 0;  // the shortest domain a realisation went beyond (ft); 0 when none did
    std::vector<double> LeValues, PlumeLenValues, PlumeAreaValues;
    Percentiles Le, PlumeLen, PlumeArea;
    std::vector<NotCompleted> notCompleted;  // the first kListedNotCompleted, in realisation order
};

// The probability that the plume reaches the distance: the share of the realisations with a
// length (completed or beyond the domain) whose plume is at least `distance` long; a realisation
// beyond the domain reaches every distance within it. NaN when no realisation has a length, or
// when the distance lies beyond the domain of a realisation that went beyond it (not known).
double ExceedanceProbability(const UncertaintyResults& results, double distance);

struct UncertaintyHooks {
    std::function<void(int done, int total)> progress;  // from any thread; done increases
    std::function<bool()> stopRequested;                // checked before each realisation
    // Every realisation that ran, in realisation order, on the calling thread: for writing them
    // out as they come, without keeping them.
    std::function<void(const Realisation&)> realisation;
};

using EvaluateRealisation = std::function<RealisationResult(const std::vector<double>& values)>;

// Evaluates the realisations in parallel, a block at a time (memory does not grow with their
// number beyond the kept results); a realisation not started when a stop was asked is Cancelled,
// and so is every one after it. The evaluation must be safe to call from several threads at once;
// it may raise RunCancelled when it hears the stop itself.
UncertaintyResults RunUncertainty(const UncertaintyPlan& plan, const EvaluateRealisation& evaluate,
                                  const UncertaintyHooks& hooks = {});

}  // namespace kestrava
