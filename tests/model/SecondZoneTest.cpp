// Zone2ConcFirstOrder / Zone2ConcZeroOrder: the inverses of the point solutions with respect to the
// source concentration. Reference: the point solutions themselves (the inverse property); Cv of
// the default two-zone run (4498.43 mg/L from Cl = 95.978 mg/L at Le = 198 ft) is the model's
// worked value.
#include "model/plume/SecondZone.h"

#include "ModelInputs.h"
#include "RunErrorMatchers.h"
#include "model/solutions/PointSolution.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::PointArgs;

constexpr double kRoundTrip = 1e-12;  // a few dozen roundings each way

double forward(const PointArgs& a, bool firstOrder)
{
    return firstOrder ? ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{a.rate}, a.point(), a.C0)
                      : ConcZeroOrder(a.transport(), a.source(), ZeroOrderDecay{a.rate}, a.point(), a.C0);
}

double inverse(const PointArgs& a, double C, bool firstOrder)
{
    return firstOrder ? Zone2ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{a.rate}, a.point(), C)
                      : Zone2ConcZeroOrder(a.transport(), a.source(), ZeroOrderDecay{a.rate}, a.point(), C);
}

TEST(SecondZone, InverseOfThePointSolutions)
{
    std::vector<PointArgs> points;
    for (double x : {1.0, 198.0, 697.0, 5000.0})
        for (float y : {0.0f, 30.0f})
            for (float Ks : {0.0f, 0.3f}) {
                PointArgs a;
                a.x = x;
                a.y = y;
                a.z = 2;
                a.Ks = Ks;
                a.vp = 91.25f / 1.3f;
                points.push_back(a);
            }
    for (bool firstOrder : {true, false})
        for (PointArgs a : points) {
            a.rate = firstOrder ? 2.26f : 0.5f;
            for (double C : {0.005, 95.978, 3000.0}) {
                a.C0 = inverse(a, C, firstOrder);
                EXPECT_NEAR(forward(a, firstOrder) / C, 1.0, kRoundTrip)
                    << (firstOrder ? "first" : "zero") << " order at x = " << a.x << ", y = " << a.y << ", Ks = " << a.Ks;
            }
        }
}

TEST(SecondZone, VirtualSourceOfTheDefaultRun)
{
    PointArgs a;
    a.x = 198;
    a.rate = 0;
    const double Cl = forward(a, true);
    EXPECT_NEAR(Cl, 95.978, 0.5e-3);
    a.rate = 2.26f;
    EXPECT_NEAR(inverse(a, Cl, true), 4498.43, 0.5e-2);
    a.v = 1;  // the first-order inverse does not use v
    EXPECT_EQ(inverse(a, Cl, true), inverse(PointArgs{.x = 198}, Cl, true));
}

TEST(SecondZone, FarAheadTheVanishingTermDoesNotOverflow)
{
    // At 20,000 ft exp(x·(1 + s)/(2·αx)) and exp(x/αx) are beyond the double range while the
    // error-function factors they multiply are exactly 0: the products are formed from the fit's
    // parts, and the results stay finite and invertible.
    for (bool firstOrder : {true, false}) {
        PointArgs a;
        a.x = 20000;
        a.rate = firstOrder ? 2.26f : 0.0f;
        const double C0 = inverse(a, 1.0, firstOrder);
        EXPECT_TRUE(std::isfinite(C0)) << firstOrder;
        a.C0 = C0;
        EXPECT_NEAR(forward(a, firstOrder), 1.0, 1e-9) << firstOrder;
    }
}

TEST(SecondZone, PastTheFactorTheFarFieldProductIsKept)
{
    // Where exp(a) is beyond the double range and the fit's Erfc factor alone underflows to 0, the
    // product exp(a + e)·t is still a large part of the concentration. Inverting the independent
    // far-field values (reference_far_field.py) gives back the source concentration that produced
    // them, to the fit's accuracy; dropping the product made it 2 % (first order) and 10 % high.
    struct Case {
        bool firstOrder;
        PointArgs a;
        double reference;  // mg/L at a.x from a.C0
    };
    PointArgs twoZone{.v = 31.27f, .ax = 3.59f, .ay = 0.117f, .az = 0.161f, .t = 100, .rate = 0.0278f,
                      .x = 2897, .Ys = 13.8f, .Zs = 6.97f, .C0 = 5.49166678834304};
    twoZone.vp = twoZone.v / 1.1f;
    PointArgs zeroOrder{.rate = 0, .x = 11056};
    for (const Case& c : {Case{true, twoZone, 0.005102805321402452}, Case{false, zeroOrder, 0.0026657283003838424}}) {
        EXPECT_NEAR(inverse(c.a, c.reference, c.firstOrder) / c.a.C0, 1.0, 1e-4) << c.firstOrder;
        PointArgs roundTrip = c.a;
        roundTrip.C0 = inverse(c.a, 1e-3, c.firstOrder);
        EXPECT_NEAR(forward(roundTrip, c.firstOrder) / 1e-3, 1.0, kRoundTrip) << c.firstOrder;
    }
}

TEST(SecondZone, Failures)
{
    PointArgs far;
    far.x = 200000;  // no source concentration puts anything this far ahead of the front
    EXPECT_RUN_ERROR(inverse(far, 1, true), 11);
    EXPECT_RUN_ERROR(inverse(far, 1, false), 11);

    PointArgs noWidth;
    noWidth.Ys = 0;  // Y = 0
    EXPECT_RUN_ERROR(inverse(noWidth, 1, true), 11);
    EXPECT_RUN_ERROR(inverse(noWidth, 1, false), 11);
    EXPECT_RUN_ERROR(inverse(noWidth, 0, true), 6);  // 0/0

    PointArgs atSource;
    atSource.x = 0;
    EXPECT_RUN_ERROR(inverse(atSource, 1, true), 11);

    PointArgs tooFast;
    tooFast.Ks = 3.8f;
    EXPECT_RUN_ERROR(inverse(tooFast, 1, true), 5);
    tooFast.Ks = 1.6f;
    EXPECT_RUN_ERROR(inverse(tooFast, 1, false), 5);

    // With no time the divisor D is 0; an exponential beyond the range comes first.
    PointArgs noTime;
    noTime.t = 0;
    EXPECT_RUN_ERROR(inverse(noTime, 1, true), 11);
    noTime.x = 20000;
    EXPECT_RUN_ERROR(inverse(noTime, 1, true), 6);
}

}  // namespace
}  // namespace kestrava
