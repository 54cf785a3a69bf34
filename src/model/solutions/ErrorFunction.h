// Complementary error function and error function of the transport solutions.
#pragma once

namespace kestrava {

// The Chebyshev fit of erfc (fractional error below 1.2e-7), with its exponent narrowed to single
// precision before the exponential is taken: Erfc(0) is 1.0000000299999994, not 1.
// RunError 6 when that exponent is beyond the single-precision range.
double Erfc(double x);

// 1 - Erfc(x); so Erf(0) is -3.0e-8.
double Erf(double x);

}  // namespace kestrava
