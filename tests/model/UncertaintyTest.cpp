// The uncertainty engine: sampling (Latin hypercube strata, reproducible streams), the
// distributions' quantiles against closed forms, percentiles and the exceedance probability.
#include "model/Uncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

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

// A failing or stopping realisation is counted and listed, never dropped; the exceedance
// probability counts completed realisations only.
TEST(RunUncertainty, CountsEveryOutcomeAndTheReceptorProbability)
{
    UncertaintyPlan plan;
    plan.runs = 400;
    plan.inputs = {{"x", {.kind = DistributionKind::Uniform, .min = 0, .max = 4}}};
    const UncertaintyResults r = RunUncertainty(plan, [](const std::vector<double>& v) -> RealisationResult {
        if (v[0] < 1)
            throw std::runtime_error("below one");
        if (v[0] < 2)
            return {RealisationStatus::Stopped, "between one and two", 0, 0, 0};
        return {RealisationStatus::Completed, "", 0, 100 * v[0], 0};
    });
    int failed = 0, stopped = 0;
    for (const Realisation& x : r.realisations) {
        EXPECT_EQ(x.index, &x - r.realisations.data() + 1);
        failed += x.result.status == RealisationStatus::Failed && x.result.reason == "below one";
        stopped += x.result.status == RealisationStatus::Stopped && x.result.reason == "between one and two";
    }
    EXPECT_EQ(r.failed, failed);
    EXPECT_EQ(r.stopped, stopped);
    EXPECT_EQ(r.completed + r.failed + r.stopped, 400);
    EXPECT_GT(failed, 50);
    EXPECT_GT(stopped, 50);
    // Completed lengths are uniform on [200, 400]: P(length >= 300) = 1/2, within 4 standard
    // errors for about 200 realisations.
    EXPECT_NEAR(ExceedanceProbability(r, 300), 0.5, 4 * std::sqrt(0.25 / r.completed));
    EXPECT_EQ(ExceedanceProbability(r, 0), 1.0);
}

TEST(RunUncertainty, AStopRequestCancelsWhatHasNotStarted)
{
    UncertaintyPlan plan;
    plan.runs = 100;
    plan.inputs = {{"x", {.kind = DistributionKind::Uniform, .min = 0, .max = 1}}};
    UncertaintyHooks hooks;
    hooks.stopRequested = [] { return true; };
    const UncertaintyResults r = RunUncertainty(
        plan, [](const std::vector<double>&) { return RealisationResult{}; }, hooks);
    EXPECT_EQ(r.cancelled, 100);
    EXPECT_EQ(r.completed, 0);
    EXPECT_TRUE(std::isnan(r.PlumeLen.P50));
}

}  // namespace
}  // namespace kestrava
