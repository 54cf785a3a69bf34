// The rational Chebyshev fit of the complementary error function, inline for the solutions' inner
// loops. Erfc (ErrorFunction.h) is the public entry.
#pragma once

#include "model/solutions/CheckedMath.h"
#include "model/solutions/Exponential.h"

#include <cmath>

namespace kestrava::detail {

// The published Chebyshev fit of erfc (fractional error below 1.2e-7): with t = 1 / (1 + z/2),
// erfc(z) = t·exp(-z² - 1.26551223 + t·P(t)), P evaluated by Horner's rule from the innermost
// coefficient. One definition serves the scalar evaluation and every lane-wise one: each lane
// performs exactly these operations in this order.
inline constexpr double kErfcFitInnermost[2] = {-0.82215223, 0.17087277};  // P starts as a + b·t
inline constexpr double kErfcFitHorner[7] = {1.48851587, -1.13520398, 0.27886807, -0.18628806,
                                             0.09678418, 0.37409196, 1.00002368};  // then P = c + P·t
inline constexpr double kErfcFitOffset = 1.26551223;

// The exponent -z² - 1.26551223 + t·P(t), for a double or a vector of doubles.
template <class T>
inline T erfcFitExponent(const T& z, const T& t)
{
    T p = kErfcFitInnermost[0] + kErfcFitInnermost[1] * t;
    for (double c : kErfcFitHorner)
        p = c + p * t;
    return (-z * z - kErfcFitOffset) + p * t;
}

// erfc(z) for z = |x| >= 0. The exponent is rounded to single precision before the exponential
// is taken, which is why Erfc(0) is 1.00000003; an exponent beyond the single range fails (6).
inline double erfcMagnitude(double z)
{
    // |p·t| stays below 1.27 for every t in (0, 1], so from z = 28 on the exponent is below -780
    // and exp() of it is exactly 0; up to 1e19 the exponent is still inside the single range.
    if (z >= 28.0 && z < 1e19)
        return 0.0;
    const double t = 1.0 / (1.0 + 0.5 * z);
    const double e = erfcFitExponent(z, t);
    const float narrowed = checked::toSingle(e);
    return exponential(static_cast<double>(narrowed)) * t;
}

// An upper bound of erfcMagnitude(z) for every z >= 0, falling with z: lets a count skip the
// points that provably stay below a target. From the evaluation above: t <= (1 + 3u)/(1 + z/2);
// the computed t·P(t) is at most 1.2656 on (0, 1] (tested), so the exponent is at most
// -z²(1 - 2u) + 0.0001 before and -z²(1 - 1e-7) + 0.0002 after narrowing to single precision
// (relative error 2^-24); exp is within 1 ulp. The margins below (0.002 in the exponent, 1e-6 in
// the factor) also cover the rounding of this bound's own evaluation.
inline double erfcMagnitudeBound(double z)
{
    return exponential(-(z * z) * (1 - 1e-7) + 0.002) * (1 + 1e-6) / (1 + 0.5 * z);
}

// How far erfcMagnitude(z) may lie from the true erfc(z), for the counts and scans that skip
// evaluations only where a bound proves the outcome. Relative, for 0 <= z < 28 wherever erfc(z) is a
// normal double: the fit's fractional error (below 1.2e-7 as published; tested), the exponent e,
// |e| <= z² + 2.6, narrowed to single precision (a relative error of 2^-24 in e, so |e|·2^-24 in the
// result), the exponential (1 ulp) and the double roundings, with room to spare.
inline double erfcMagnitudeRelativeError(double z) { return 1.3e-7 + (z * z + 3) * 6.5e-8; }

// Absolute, for every z >= 0 that does not fail: erfc(z) <= exp(-z²), and (z² + 3)·exp(-z²) is at
// most 3, so the relative bound above gives at most 1.3e-7 + 3·6.5e-8; beyond the shortcut and in
// the subnormal range the difference is below 1e-300.
inline constexpr double kErfcMagnitudeAbsoluteError = 3.3e-7;

// The fit's two parts for z = |x| >= 0, erfc(z) = exp(e)·t, with e narrowed as in erfcMagnitude
// but without its shortcut beyond 28: for a product exp(a)·erfc(z) whose exponential alone
// exceeds the double range, formed as exp(a + e)·t.
struct ErfcFitParts {
    double e = 0;
    double t = 0;
};

inline ErfcFitParts erfcFitParts(double z)
{
    const double t = 1.0 / (1.0 + 0.5 * z);
    return {static_cast<double>(checked::toSingle(erfcFitExponent(z, t))), t};
}

// erfcMagnitude of two arguments at once, lane by lane with the same operations (so the same
// results); the two polynomial chains then run side by side. Shortcut lanes are 0 as above.
inline void erfcMagnitude2(double z0, double z1, double& m0, double& m1)
{
    const bool beyond0 = z0 >= 28.0 && z0 < 1e19;
    const bool beyond1 = z1 >= 28.0 && z1 < 1e19;
    if (beyond0 || beyond1) {
        m0 = beyond0 ? 0.0 : erfcMagnitude(z0);
        m1 = beyond1 ? 0.0 : erfcMagnitude(z1);
        return;
    }
    typedef double Pair __attribute__((vector_size(16)));
    const Pair z = {z0, z1};
    const Pair t = 1.0 / (1.0 + 0.5 * z);
    const Pair e = erfcFitExponent(z, t);
    const Pair narrowed = {static_cast<double>(checked::toSingle(e[0])), static_cast<double>(checked::toSingle(e[1]))};
    const Pair m = exponentialLanes(narrowed) * t;
    m0 = m[0];
    m1 = m[1];
}

// erfc at x from its magnitude part: 2 - erfc(|x|) for negative x.
inline double erfcFromMagnitude(double x, double magnitudePart) { return x < 0 ? 2 - magnitudePart : magnitudePart; }

inline double erfc(double x) { return erfcFromMagnitude(x, erfcMagnitude(std::fabs(x))); }

// erfc(q1) then erfc(q2); side by side where neither can fail.
inline void erfcPair(double q1, double q2, double& e1, double& e2)
{
    if (std::fabs(q1) < 1e18 && std::fabs(q2) < 1e18) {
        double m1;
        double m2;
        erfcMagnitude2(std::fabs(q1), std::fabs(q2), m1, m2);
        e1 = erfcFromMagnitude(q1, m1);
        e2 = erfcFromMagnitude(q2, m2);
    } else {
        e1 = erfc(q1);
        e2 = erfc(q2);
    }
}

}  // namespace kestrava::detail
