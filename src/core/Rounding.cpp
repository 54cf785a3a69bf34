/*
 * Rounds values to a number of decimals, ties to even through nearbyint, and converts them to 16-
 * and 32-bit integers, raising the overflow failure when the rounded value is out of range.
 */
#include "core/Rounding.h"

#include "core/RunError.h"

#include <cmath>

namespace kestrava {

double roundHalfEven(double v, int decimals)
{
    // nearbyint rounds in the default mode, to nearest with ties to even.
    if (decimals == 0)
        return std::nearbyint(v);
    double scale = std::pow(10.0, decimals);
    return std::nearbyint(v * scale) / scale;
}

std::int16_t toInt16(double v)
{
    double r = std::nearbyint(v);
    // The negated test also rejects NaN. For example, 32767.5 rounds to the even 32768 and
    // overflows.
    if (!(r >= -32768.0 && r <= 32767.0))
        throw RunError(ErrorNumber::Overflow);
    return static_cast<std::int16_t>(r);
}

std::int32_t toInt32(double v)
{
    double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw RunError(ErrorNumber::Overflow);
    return static_cast<std::int32_t>(r);
}

}  // namespace kestrava
