// Erfc / Erf. Reference digits: the model's worked values (Erfc(0) = 1.0000000299999994,
// Erfc(1) = 0.1572992207, Erfc(0.5) = 0.4795000916); the far-field values against the fit
// written out step by step (WrittenSolution.h).
#include "model/ErrorFunction.h"

#include "RunErrorMatchers.h"
#include "WrittenSolution.h"

#include <gtest/gtest.h>

namespace kestrava {
namespace {

constexpr double kTenDigits = 5e-11;  // half a unit in the tenth decimal

TEST(Erfc, WorkedValues)
{
    // The exponent is rounded to single precision: erfc(0) comes out above 1.
    EXPECT_EQ(Erfc(0), 1.0000000299999994);
    EXPECT_NEAR(Erf(0), -3.0e-8, 1e-15);
    EXPECT_NEAR(Erfc(1), 0.1572992207, kTenDigits);
    EXPECT_NEAR(Erfc(0.5), 0.4795000916, kTenDigits);
    EXPECT_EQ(Erfc(-1), 2 - Erfc(1));
    EXPECT_NEAR(Erfc(-1), 1.8427007793, kTenDigits);
    EXPECT_EQ(Erf(0.5), 1 - Erfc(0.5));
}

TEST(Erfc, FarTailIsExactlyTheWrittenFit)
{
    // From |x| = 28 the exponential underflows to 0 and is skipped; values on both sides of that
    // point, and far beyond it, must be those of the fit itself.
    for (double x : {5.0, 26.6, 27.3, 27.9, 28.0, 28.1, 40.0, 1e6, 1e18, 1.5e19}) {
        EXPECT_EQ(Erfc(x), testing::written::erfc(x)) << x;
        EXPECT_EQ(Erfc(-x), testing::written::erfc(-x)) << -x;
    }
    EXPECT_EQ(Erfc(30), 0.0);
    EXPECT_EQ(Erfc(-30), 2.0);
}

TEST(Erfc, ExponentBeyondSinglePrecisionOverflows)
{
    for (double x : {2e19, -2e19, 1e200})
        EXPECT_RUN_ERROR(Erfc(x), 6);
}

}  // namespace
}  // namespace kestrava
