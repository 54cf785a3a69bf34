// Rounding with ties to the even neighbour (2.5 -> 2, 3.5 -> 4), as every conversion of a
// value to an integer in the model does.
#pragma once

#include <cstdint>

namespace kestrava {

// v rounded to d decimals, ties to even: v * 10^d rounded, divided by 10^d.
double roundHalfEven(double v, int decimals = 0);

// Conversion to a 16-bit integer, ties to even; RunError 6 (overflow) beyond -32768..32767.
std::int16_t toInt16(double v);

// Conversion to a 32-bit integer, ties to even; RunError 6 beyond its range.
std::int32_t toInt32(double v);

}  // namespace kestrava
