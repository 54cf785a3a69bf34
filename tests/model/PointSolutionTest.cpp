// ConcFirstOrder / ConcZeroOrder. Reference values: the worked values of the model (v = 91.25,
// R = 1, dispersivities 15, 1.5, 0.0001, t = 100, Ys = 100, Zs = 10, C0 = 100, centre line),
// given to six significant digits; bit-identity against the formulas written out step by step.
#include "model/solutions/PointSolution.h"

#include "ModelInputs.h"
#include "RunErrorMatchers.h"
#include "WrittenSolution.h"

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::PointArgs;

double first(const PointArgs& a)
{
    return ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{a.rate}, a.point(), a.C0);
}

double zero(const PointArgs& a)
{
    return ConcZeroOrder(a.transport(), a.source(), ZeroOrderDecay{a.rate}, a.point(), a.C0);
}

PointArgs at(double x, float rate)
{
    PointArgs a;
    a.x = x;
    a.rate = rate;
    return a;
}

TEST(ConcFirstOrder, WorkedValues)
{
    EXPECT_NEAR(first(at(100, 2.26f)), 14.5689, 0.5e-4);
    EXPECT_NEAR(first(at(500, 2.26f)), 0.00537624, 0.5e-8);
}

TEST(ConcZeroOrder, WorkedValues)
{
    EXPECT_NEAR(zero(at(100, 2)), 97.4275, 0.5e-4);
    EXPECT_NEAR(zero(at(1000, 2)), 49.8703, 0.5e-4);
    EXPECT_EQ(zero(at(5000, 2)), 0.0);  // negative before the clamp
}

TEST(PointSolutions, FarAheadOfTheFrontNeitherOverflows)
{
    // Beyond the double range the first-order solution forms its second product as exp(a + e)·t
    // from the Erfc fit's parts, even where E2 alone is 0; the zero-order solution does the same
    // for exp(x/αx) and its second exponential.
    const double firstOrder = first(at(20000, 2.26f));
    EXPECT_GT(firstOrder, 0.0);
    EXPECT_LT(firstOrder, 1e-100);
    EXPECT_EQ(zero(at(20000, 2)), 0.0);
    const double noBiodegradation = zero(at(20000, 0));
    EXPECT_GT(noBiodegradation, 0.0);
    EXPECT_LT(noBiodegradation, 1e-90);
}

TEST(PointSolutions, BitIdenticalToTheWrittenFormulas)
{
    std::vector<PointArgs> points;
    for (double x : {0.5, 3.0, 100.0, 697.0, 5000.0, 9125.0, 15000.0})
        for (float y : {0.0f, 10.0f, -35.0f, 50.0f, 400.0f})
            for (float z : {0.0f, 4.0f}) {
                PointArgs a = at(x, 2.26f);
                a.y = y;
                a.z = z;
                points.push_back(a);
                a.Ks = 0.4f;  // decaying source
                a.vp = 91.25f / 1.7f;
                a.t = 12.5f;
                points.push_back(a);
            }
    for (const PointArgs& a : points) {
        EXPECT_EQ(first(a), testing::written::concFirstOrder(a)) << a.x << ", " << a.y << ", " << a.z;
        PointArgs z = a;
        z.rate = 2;
        EXPECT_EQ(zero(z), testing::written::concZeroOrder(z)) << a.x << ", " << a.y << ", " << a.z;
        PointArgs otherV = a;
        otherV.v = 1;  // the first-order solution does not use v
        EXPECT_EQ(first(otherV), first(a));
    }
}

struct FailureCase {
    const char* name;
    bool firstOrder;
    PointArgs args;
    int number;
};

PointArgs with(PointArgs a, void (*change)(PointArgs&))
{
    change(a);
    return a;
}

class PointSolutionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PointSolutionFailure, RaisesItsNumber)
{
    const FailureCase& c = GetParam();
    if (c.firstOrder)
        EXPECT_RUN_ERROR(first(c.args), c.number);
    else
        EXPECT_RUN_ERROR(zero(c.args), c.number);
}

const PointArgs kFirst = at(100, 2.26f);
const PointArgs kZero = at(100, 2);

INSTANTIATE_TEST_SUITE_P(
    Cases, PointSolutionFailure,
    ::testing::Values(
        FailureCase{"FirstOrderAtTheSource", true, with(kFirst, [](PointArgs& a) { a.x = 0; }), 11},
        FailureCase{"ZeroOrderAtTheSource", false, with(kZero, [](PointArgs& a) { a.x = 0; }), 11},
        FailureCase{"NoTime", true, with(kFirst, [](PointArgs& a) { a.t = 0; }), 11},
        FailureCase{"ZeroOverZeroAtTheSource", true, with(kFirst, [](PointArgs& a) { a.x = 0; a.Ys = 0; }), 6},
        FailureCase{"SourceDecayAboveFirstOrderRoot", true, with(kFirst, [](PointArgs& a) { a.Ks = 3.8f; }), 5},
        FailureCase{"SourceDecayAboveZeroOrderRoot", false, with(kZero, [](PointArgs& a) { a.Ks = 1.6f; }), 5},
        FailureCase{"NegativeDispersivity", true, with(kFirst, [](PointArgs& a) { a.ay = -1.5f; }), 5},
        // Behind the front (Erfc argument negative, the factor at least 1) a source decaying faster
        // than the COC degrades makes exp(x·(1 - Q)/(2·αx)), or G1, and its product truly
        // exceed the double range.
        FailureCase{"FirstOrderExponentialBehindTheFront", true,
                    with(kFirst, [](PointArgs& a) { a.Ks = 3.0f; a.t = 2000; a.x = 80000; }), 6},
        FailureCase{"ZeroOrderExponentialBehindTheFront", false,
                    with(kZero, [](PointArgs& a) { a.Ks = 1.0f; a.t = 1000; a.x = 52000; }), 6},
        FailureCase{"ProductBeyondRange", true, with(kFirst, [](PointArgs& a) { a.C0 = 1e308; a.x = 1; }), 6}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava
