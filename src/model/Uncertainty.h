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
    std::string name;  // the main-window control it replaces, e.g. "txtK"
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

// The drawn values, [realisation][input], in the plan's input order.
std::vector<std::vector<double>> DrawRealisations(const UncertaintyPlan& plan);

// The cumulative probabilities behind DrawRealisations, [realisation][input], each in (0, 1).
// With Latin hypercube sampling, input k of realisation i lies in stratum floor(u·N), and each
// stratum holds exactly one realisation per input.
std::vector<std::vector<double>> DrawProbabilities(const UncertaintyPlan& plan);

const char* toString(RealisationStatus status);

struct RealisationResult {
    RealisationStatus status = RealisationStatus::Completed;
    std::string reason;  // why it stopped or failed (the message the run showed)
    double Le = 0, PlumeLen = 0, PlumeArea = 0;
};

struct Realisation {
    int index = 0;  // 1-based
    std::vector<double> values;
    RealisationResult result;
};

// P5, P10, P50, P90, P95 and mean of one result over the completed realisations (percentiles by
// linear interpolation between order statistics: P = x[(n − 1)·p] interpolated, numpy's default).
struct Percentiles {
    double P5 = 0, P10 = 0, P50 = 0, P90 = 0, P95 = 0, mean = 0;
};
Percentiles percentilesOf(std::vector<double> values);

struct UncertaintyResults {
    std::vector<Realisation> realisations;
    int completed = 0, stopped = 0, failed = 0, cancelled = 0;
    Percentiles Le, PlumeLen, PlumeArea;
};

// The probability that the plume reaches the distance: the share of completed realisations whose
// plume length is at least `distance`.
double ExceedanceProbability(const UncertaintyResults& results, double distance);

struct UncertaintyHooks {
    std::function<void(int done, int total)> progress;  // from any thread; done increases
    std::function<bool()> stopRequested;                // checked before each realisation
};

using EvaluateRealisation = std::function<RealisationResult(const std::vector<double>& values)>;

// Evaluates every realisation in parallel; a realisation not started when a stop was asked is
// Cancelled. The evaluation must be safe to call from several threads at once.
UncertaintyResults RunUncertainty(const UncertaintyPlan& plan, const EvaluateRealisation& evaluate,
                                  const UncertaintyHooks& hooks = {});

}  // namespace kestrava
