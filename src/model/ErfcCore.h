// The rational Chebyshev fit of the complementary error function, inline for the solutions' inner
// loops. Erfc (ErrorFunction.h) is the public entry.
#pragma once

#include "model/CheckedMath.h"

#include <cmath>

namespace kestrava::detail {

// erfc(z) for z = |x| >= 0. The exponent is rounded to single precision before the exponential
// is taken, which is why Erfc(0) is 1.00000003; an exponent beyond the single range fails (6).
inline double erfcMagnitude(double z)
{
    // |p·t| stays below 1.27 for every t in (0, 1], so from z = 28 on the exponent is below -780
    // and exp() of it is exactly 0; up to 1e19 the exponent is still inside the single range.
    if (z >= 28.0 && z < 1e19)
        return 0.0;
    const double t = 1.0 / (1.0 + 0.5 * z);
    double p = -0.82215223 + 0.17087277 * t;
    p = 1.48851587 + p * t;
    p = -1.13520398 + p * t;
    p = 0.27886807 + p * t;
    p = -0.18628806 + p * t;
    p = 0.09678418 + p * t;
    p = 0.37409196 + p * t;
    p = 1.00002368 + p * t;
    const double e = (-z * z - 1.26551223) + p * t;
    const float narrowed = checked::toSingle(e);
    return std::exp(static_cast<double>(narrowed)) * t;
}

// erfc at x from its magnitude part: 2 - erfc(|x|) for negative x.
inline double erfcFromMagnitude(double x, double magnitudePart) { return x < 0 ? 2 - magnitudePart : magnitudePart; }

inline double erfc(double x) { return erfcFromMagnitude(x, erfcMagnitude(std::fabs(x))); }

}  // namespace kestrava::detail
