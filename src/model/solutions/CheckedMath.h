// Checked arithmetic of the transport model.
//
// The solutions were written for arithmetic that stops with a numbered failure on a zero divisor,
// the root of a negative number, an exponential or product beyond the floating-point range and a
// narrowing beyond the single-precision range. C++ arithmetic quietly yields inf or NaN instead,
// so every operation of the model that can fail goes through these. Operands keep their types:
// float with float stays single precision, anything with a double is double, integers rank below
// float (the usual C++ conversions already do this).
#pragma once

#include "core/RunError.h"
#include "model/solutions/Exponential.h"

#include <cmath>

namespace kestrava::checked {

[[noreturn, gnu::cold]] void fail(ErrorNumber number);
[[noreturn, gnu::cold]] void fail(int number);

template <class T>
inline T finite(T r)
{
    if (std::isinf(r)) [[unlikely]]
        fail(ErrorNumber::Overflow);
    return r;
}

template <class A, class B>
inline auto add(A a, B b) { return finite(a + b); }

template <class A, class B>
inline auto sub(A a, B b) { return finite(a - b); }

template <class A, class B>
inline auto mul(A a, B b) { return finite(a * b); }

// x / 0 is a division by zero (11); 0 / 0 is an overflow (6).
template <class A, class B>
inline auto div(A a, B b)
{
    if (b == 0) [[unlikely]]
        fail(a == 0 ? ErrorNumber::Overflow : ErrorNumber::DivisionByZero);
    return finite(a / b);
}

// Square root (written ^0.5 in the formulas); 5 for a negative argument.
inline double root(double a)
{
    if (a < 0) [[unlikely]]
        fail(ErrorNumber::InvalidArgument);
    return std::sqrt(a);
}

// Natural logarithm; 5 for a non-positive argument.
inline double log(double a)
{
    if (!(a > 0)) [[unlikely]]
        fail(ErrorNumber::InvalidArgument);
    return std::log(a);
}

// Exponential (the model's own, Exponential.h); 6 beyond the double range (argument above about 709.78).
inline double exp(double a)
{
    if (a == 0)
        return 1.0;
    return finite(detail::exponential(a));
}

// Rounding a double to single precision; 6 beyond the single-precision range.
inline float toSingle(double a) { return finite(static_cast<float>(a)); }

}  // namespace kestrava::checked
