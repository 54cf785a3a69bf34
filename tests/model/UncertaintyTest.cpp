// The uncertainty engine: sampling (Latin hypercube strata, reproducible streams), the
// distributions' quantiles against closed forms, percentiles and the exceedance probability.
#include "model/uncertainty/Uncertainty.h"

#include "core/StopRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

namespace kestrava {
namespace {

UncertaintyPlan threeInputs(int runs, bool lhs)
{
    UncertaintyPlan plan;
    plan.runs = runs;
    plan.seed = 42;
    plan.latinHypercube = lhs;
    Distribution uniform{.kind = DistributionKind::Uniform, .min = 1, .max = 3};
    Distribution normal{.kind = DistributionKind::Normal, .mean = 10, .sd = 2};
    Distribution triangular{.kind = DistributionKind::Triangular, .mode = 2, .min = 0, .max = 10};
    plan.inputs = {{"a", uniform}, {"b", normal}, {"c", triangular}};
    return plan;
}

TEST(LatinHypercube, EachStratumOfEachInputIsHitOnce)
{
    for (int runs : {1, 7, 500}) {
        const auto u = DrawProbabilities(threeInputs(runs, true));
        ASSERT_EQ(u.size(), static_cast<std::size_t>(runs));
        for (std::size_t k = 0; k < 3; ++k) {
            std::set<long> strata;
            for (const auto& row : u) {
                ASSERT_GT(row[k], 0);
                ASSERT_LT(row[k], 1);
                strata.insert(static_cast<long>(std::floor(row[k] * runs)));
            }
            EXPECT_EQ(strata.size(), static_cast<std::size_t>(runs)) << "input " << k << ", " << runs << " runs";
        }
    }
}

TEST(Sampling, DependsOnlyOnTheSeedAndTheRealisation)
{
    UncertaintyPlan plan = threeInputs(50, false);
    const auto a = DrawRealisations(plan);
    plan.runs = 80;  // more realisations leave the first 50 as they were
    const auto b = DrawRealisations(plan);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]);
    plan.seed = 43;
    EXPECT_NE(DrawRealisations(plan)[0], a[0]);
}

struct QuantileCase {
    const char* name;
    Distribution d;
    double u, expected;
};

class DistributionQuantile : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(DistributionQuantile, MatchesItsClosedForm)
{
    const QuantileCase& c = GetParam();
    EXPECT_NEAR(c.d.quantile(c.u), c.expected, 1e-12 * std::fabs(c.expected) + 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DistributionQuantile,
    ::testing::Values(
        QuantileCase{"Fixed", {.kind = DistributionKind::Fixed, .value = 7.5}, 0.3, 7.5},
        QuantileCase{"Uniform", {.kind = DistributionKind::Uniform, .min = 2, .max = 6}, 0.25, 3},
        QuantileCase{"LogUniformMedianIsGeometricMean", {.kind = DistributionKind::LogUniform, .min = 10, .max = 1000}, 0.5, 100},
        // Φ⁻¹(0.975) = 1.959963984540054
        QuantileCase{"Normal", {.kind = DistributionKind::Normal, .mean = 10, .sd = 2}, 0.975, 10 + 2 * 1.959963984540054},
        QuantileCase{"LogNormalMedian", {.kind = DistributionKind::LogNormal, .mean = std::log(5.0), .sd = 0.7}, 0.5, 5},
        // Truncated to [10, inf): the median of the upper half of N(10, 2) is 10 + 2·Φ⁻¹(0.75).
        QuantileCase{"NormalTruncatedBelow", {.kind = DistributionKind::Normal, .mean = 10, .sd = 2, .min = 10}, 0.5,
                     10 + 2 * 0.6744897501960817},
        // F(x) = (x − a)² / ((b − a)(c − a)) below the mode: u = 0.1 on [0, 2, 10] gives x = √2.
        QuantileCase{"TriangularBelowMode", {.kind = DistributionKind::Triangular, .mode = 2, .min = 0, .max = 10}, 0.1,
                     std::sqrt(2.0)},
        QuantileCase{"TriangularAboveMode", {.kind = DistributionKind::Triangular, .mode = 2, .min = 0, .max = 10}, 0.6,
                     10 - std::sqrt(0.4 * 10 * 8)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Distribution, RefusesParametersThatDrawNothingSensible)
{
    EXPECT_THROW((Distribution{.kind = DistributionKind::Uniform, .min = 3, .max = 3}.validate()), std::invalid_argument);
    EXPECT_THROW((Distribution{.kind = DistributionKind::LogUniform, .min = 0, .max = 3}.validate()), std::invalid_argument);
    EXPECT_THROW((Distribution{.kind = DistributionKind::Normal, .mean = 1, .sd = 0}.validate()), std::invalid_argument);
    EXPECT_THROW((Distribution{.kind = DistributionKind::Triangular, .mode = 5, .min = 0, .max = 4}.validate()),
                 std::invalid_argument);
    // Bounds 40 standard deviations above the mean hold no probability in double precision.
    EXPECT_THROW((Distribution{.kind = DistributionKind::Normal, .mean = 0, .sd = 1, .min = 40, .max = 41}.validate()),
                 std::invalid_argument);
}

TEST(Percentiles, InterpolateBetweenOrderStatistics)
{
    // 1..11: P10 at rank 1.0 → 2, P5 at rank 0.5 → 1.5, P95 at rank 9.5 → 10.5 (numpy's default).
    const Percentiles p = percentilesOf({11, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(p.P5, 1.5);
    EXPECT_EQ(p.P10, 2);
    EXPECT_EQ(p.P50, 6);
    EXPECT_EQ(p.P90, 10);
    EXPECT_EQ(p.P95, 10.5);
    EXPECT_EQ(p.mean, 6);
    EXPECT_TRUE(std::isnan(percentilesOf({}).P50));
}

constexpr double kBeyond = std::numeric_limits<double>::infinity();

// Censored values (plumes longer than the domain) sort above every known one. Worked by hand with
// numpy's rule, rank h = (n − 1)·p: a percentile whose rank reaches a censored value, or lies
// between the last known value and the first censored one, is "> domain" (+inf).
struct CensoredCase {
    const char* name;
    std::vector<double> values;
    double censoredAt;
    Percentiles expected;
};

class CensoredPercentiles : public ::testing::TestWithParam<CensoredCase> {};

TEST_P(CensoredPercentiles, AreBeyondTheDomainOnlyWhereTheyFallAmongThem)
{
    const CensoredCase& c = GetParam();
    const Percentiles p = percentilesOf(c.values, c.censoredAt);
    EXPECT_EQ(p.P5, c.expected.P5);
    EXPECT_EQ(p.P10, c.expected.P10);
    EXPECT_EQ(p.P50, c.expected.P50);
    EXPECT_EQ(p.P90, c.expected.P90);
    EXPECT_EQ(p.P95, c.expected.P95);
    EXPECT_DOUBLE_EQ(p.mean, c.expected.mean);
    EXPECT_EQ(p.censored, c.expected.censored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CensoredPercentiles,
    ::testing::Values(
        // 1..11 with none censored: as before (P95 at rank 9.5 → 10.5).
        CensoredCase{"NoneCensored", {11, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10}, 50, {1.5, 2, 6, 10, 10.5, 6, 0}},
        // 1..10 and one beyond a 20-ft domain: P90 at rank 9.0 is the known 10; P95 at rank 9.5
        // lies between 10 and the censored value. The mean takes it at 20: (55 + 20)/11.
        CensoredCase{"OneCensoredAboveP90", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, kBeyond}, 20, {1.5, 2, 6, 10, kBeyond, 75.0 / 11, 1}},
        // Half beyond: the median at rank 4.5 of 10 lies between the last known (5) and the first censored.
        CensoredCase{"HalfCensored", {1, 2, 3, 4, 5, kBeyond, kBeyond, kBeyond, kBeyond, kBeyond}, 100,
                     {1.45, 1.9, kBeyond, kBeyond, kBeyond, 51.5, 5}},
        CensoredCase{"AllCensored", {kBeyond, kBeyond}, 30, {kBeyond, kBeyond, kBeyond, kBeyond, kBeyond, 30, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every realisation reaches the caller, in order and once, as the run goes; a failing, stopping
// or beyond-domain realisation is counted and listed, never dropped. A plume beyond the domain
// reaches every distance within it and enters the length's percentiles as censored.
TEST(RunUncertainty, CountsEveryOutcomeAndTheReceptorProbability)
{
    UncertaintyPlan plan;
    plan.runs = 9000;  // more than one block of realisations
    plan.inputs = {{"x", {.kind = DistributionKind::Uniform, .min = 0, .max = 5}}};
    UncertaintyHooks hooks;
    std::vector<Realisation> seen;
    hooks.realisation = [&](const Realisation& r) { seen.push_back(r); };
    const UncertaintyResults r = RunUncertainty(
        plan,
        [](const std::vector<double>& v) -> RealisationResult {
            if (v[0] < 1)
                throw std::runtime_error("below one");
            if (v[0] < 2)
                return {RealisationStatus::Stopped, "between one and two", 0, 0, 0, 0};
            if (v[0] >= 4)
                return {RealisationStatus::BeyondDomain, "Plume has reached the end of the domain", 7, kBeyond, 0, 400};
            return {RealisationStatus::Completed, "", 0, 100 * v[0], 0, 0};
        },
        hooks);
    ASSERT_EQ(seen.size(), 9000u);
    const auto drawn = DrawRealisations(plan);
    int failed = 0, stopped = 0, beyond = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Realisation& x = seen[i];
        EXPECT_EQ(x.index, static_cast<int>(i) + 1);
        EXPECT_EQ(x.values, drawn[i]) << i;
        failed += x.result.status == RealisationStatus::Failed && x.result.reason == "below one";
        stopped += x.result.status == RealisationStatus::Stopped && x.result.reason == "between one and two";
        beyond += x.result.status == RealisationStatus::BeyondDomain;
    }
    EXPECT_EQ(r.failed, failed);
    EXPECT_EQ(r.stopped, stopped);
    EXPECT_EQ(r.beyondDomain, beyond);
    EXPECT_EQ(r.completed + r.failed + r.stopped + r.beyondDomain, 9000);
    EXPECT_EQ(r.cancelled, 0);
    EXPECT_GT(r.failed, 1500);
    EXPECT_GT(r.beyondDomain, 1500);
    EXPECT_EQ(r.domainLength, 400);
    EXPECT_EQ(r.PlumeLen.censored, r.beyondDomain);
    EXPECT_EQ(r.PlumeLenValues.size(), static_cast<std::size_t>(r.completed + r.beyondDomain));
    EXPECT_EQ(r.PlumeAreaValues.size(), static_cast<std::size_t>(r.completed));
    // x ~ U(0, 5): 3/5 of the realisations have a length, 200·(x/2) ft for x in [2, 4) and beyond
    // the 400-ft domain for x >= 4, so P(length >= 300) = (1/5 + 1/5)/(3/5) = 2/3, within 4
    // standard errors.
    const double n = static_cast<double>(r.completed + r.beyondDomain);
    EXPECT_NEAR(ExceedanceProbability(r, 300), 2.0 / 3, 4 * std::sqrt(2.0 / 9 / n));
    EXPECT_EQ(ExceedanceProbability(r, 0), 1.0);
    EXPECT_EQ(ExceedanceProbability(r, 400), r.beyondDomain / n);
    EXPECT_TRUE(std::isnan(ExceedanceProbability(r, 401))) << "beyond the domain nothing is known";
    // The top third of the lengths is beyond the domain: P90 and P95 are "> domain", P50 is not.
    EXPECT_TRUE(std::isinf(r.PlumeLen.P90));
    EXPECT_TRUE(std::isinf(r.PlumeLen.P95));
    EXPECT_LT(r.PlumeLen.P50, 400);
    EXPECT_EQ(r.notCompleted.size(), kListedNotCompleted);
}

TEST(RunUncertainty, AStopRequestCancelsWhatHasNotStarted)
{
    UncertaintyPlan plan;
    plan.runs = 100;
    plan.inputs = {{"x", {.kind = DistributionKind::Uniform, .min = 0, .max = 1}}};
    UncertaintyHooks hooks;
    hooks.stopRequested = [] { return true; };
    int seen = 0;
    hooks.realisation = [&](const Realisation&) { ++seen; };
    const UncertaintyResults r = RunUncertainty(
        plan, [](const std::vector<double>&) { return RealisationResult{}; }, hooks);
    EXPECT_EQ(r.cancelled, 100);
    EXPECT_EQ(r.completed, 0);
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(std::isnan(r.PlumeLen.P50));
}

// A stop heard inside a realisation (RunCancelled) cancels it and every one after it.
TEST(RunUncertainty, AStopHeardInARealisationCancelsTheRest)
{
    UncertaintyPlan plan;
    plan.runs = 10000;
    plan.inputs = {{"x", {.kind = DistributionKind::Uniform, .min = 0, .max = 1}}};
    std::atomic<int> evaluated{0};
    const UncertaintyResults r = RunUncertainty(plan, [&](const std::vector<double>&) -> RealisationResult {
        if (evaluated.fetch_add(1) == 10)
            throw RunCancelled();
        return {};
    });
    EXPECT_GT(r.cancelled, 10000 - 4096 - 1) << "the blocks after the stop are not started";
    EXPECT_EQ(r.completed + r.cancelled, 10000);
}

TEST(RunUncertainty, RefusesMoreRealisationsThanTheLimitBeforeDrawingAny)
{
    UncertaintyPlan plan;
    plan.runs = kMaxRealisations + 1;
    plan.inputs = {{"x", {.kind = DistributionKind::Uniform, .min = 0, .max = 1}}};
    bool evaluated = false;
    try {
        RunUncertainty(plan, [&](const std::vector<double>&) {
            evaluated = true;
            return RealisationResult{};
        });
        ADD_FAILURE() << "ran";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("10000000"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(evaluated);
}

}  // namespace
}  // namespace kestrava
