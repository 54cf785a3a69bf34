// Erfc / Erf. Reference digits: the model's worked values (Erfc(0) = 1.0000000299999994,
// Erfc(1) = 0.1572992207, Erfc(0.5) = 0.4795000916); the far-field values against the fit
// written out step by step (WrittenSolution.h).
#include "model/solutions/ErrorFunction.h"
#include "model/solutions/ErfcCore.h"

#include "RunErrorMatchers.h"
#include "WrittenSolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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

// The bound the area count uses to skip rows rests on t·P(t) <= 1.2656 for t in (0, 1]: the
// polynomial's slope is below 20 there, so a grid of spacing 2^-22 misses at most 5e-6 between
// its points.
TEST(ErfcBound, FitPolynomialTermStaysBelowItsBound)
{
    double largest = -1;
    for (int k = 1; k <= (1 << 22); ++k) {
        const double t = k / 4194304.0;
        const double pt = detail::erfcFitExponent(0.0, t) + detail::kErfcFitOffset;
        largest = std::max(largest, pt);
    }
    EXPECT_LT(largest + 5e-6 + 1e-12, 1.2656);
}

// erfcMagnitudeBound lies above the evaluated Erfc everywhere the counts use it, and falls.
TEST(ErfcBound, LiesAboveErfcAndFalls)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> near(0, 30);
    std::uniform_real_distribution<double> exponent(-20, 18);
    double previous = detail::erfcMagnitudeBound(0);
    for (int k = 0; k < 3000000; ++k) {
        const double z = k % 3 == 0 ? std::pow(10.0, exponent(random)) : (k % 3 == 1 ? near(random) : k * 1e-5);
        ASSERT_LE(detail::erfcMagnitude(z), detail::erfcMagnitudeBound(z)) << "z = " << z;
        if (k % 3 == 2) {  // ascending arguments
            const double b = detail::erfcMagnitudeBound(z);
            ASSERT_LE(b, previous) << "z = " << z;
            previous = b;
        }
    }
}

// The premises of the skipping bounds, against the C library's long-double erfc (an independent
// evaluation, about 19 digits): the fit itself, taken in long double without narrowing, stays
// within its published fractional error of 1.2e-7, and the model's evaluation within
// erfcMagnitudeRelativeError where erfc is a normal double and within kErfcMagnitudeAbsoluteError
// everywhere. Dense near 0 (where the narrowing of e matters least but erfc is largest) and up to
// the shortcut.
TEST(ErfcBound, EvaluationStaysWithinItsStatedError)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> upTo(0, 28);
    double worstFit = 0;
    for (int k = 0; k < 2000000; ++k) {
        const double z = k % 2 == 0 ? upTo(random) : k * 1.4e-5;
        const long double exact = std::erfc(static_cast<long double>(z));
        const long double t = 1.0L / (1.0L + 0.5L * z);
        long double p = detail::kErfcFitInnermost[0] + detail::kErfcFitInnermost[1] * t;
        for (double c : detail::kErfcFitHorner)
            p = c + p * t;
        const long double fit = t * std::exp((-static_cast<long double>(z) * z - detail::kErfcFitOffset) + p * t);
        worstFit = std::max(worstFit, static_cast<double>(std::fabs(fit / exact - 1)));

        const double m = detail::erfcMagnitude(z);
        ASSERT_LE(std::fabs(m - exact), detail::kErfcMagnitudeAbsoluteError) << "z = " << z;
        if (exact > 1e-300L) {
            ASSERT_LE(std::fabs(m / exact - 1), detail::erfcMagnitudeRelativeError(z)) << "z = " << z;
        }
    }
    EXPECT_LT(worstFit, 1.2e-7);
    EXPECT_GT(worstFit, 1e-8);  // the fit's own error is seen, so the comparison is a real one
}

// Far down a plume the scans use the fit's exponent beyond z = 28, where erfc is below any
// floating-point range: there the fit's logarithm is compared with the asymptotic series
// ln erfc(z) = -z² - ln(z√π) + ln(1 - 1/(2z²) + 3/(4z⁴) - 15/(8z⁶)) (next term below 1e-10 from
// z = 28), with -z² cancelled by hand. The published fractional error holds there too.
TEST(ErfcBound, FitKeepsItsErrorFarBeyondTheDoubleRange)
{
    for (long double z = 28; z < 1e9L; z *= 1.01L) {
        const long double t = 1.0L / (1.0L + 0.5L * z);
        long double p = detail::kErfcFitInnermost[0] + detail::kErfcFitInnermost[1] * t;
        for (double c : detail::kErfcFitHorner)
            p = c + p * t;
        const long double fit = std::log(t) - detail::kErfcFitOffset + p * t;
        const long double u = 1 / (z * z);
        const long double series = -std::log(z * std::sqrt(3.14159265358979323846264L)) +
                                   std::log1p(-u / 2 + 3 * u * u / 4 - 15 * u * u * u / 8);
        ASSERT_LT(std::fabs(fit - series), 1.2e-7L) << "z = " << z;
    }
}

}  // namespace
}  // namespace kestrava
