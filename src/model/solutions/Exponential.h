// The exponential of the transport model: one definition for a double and for a vector of doubles
// of any width, so that a lane-wise evaluation gives bit for bit the scalar result.
//
// The scheme of Arm's optimized-routines exp (MIT licence; also the C library's exp on this
// platform family): x = k·ln2/128 + r with |r| <= ln2/256, exp(x) = 2^(k/128)·exp(r), 2^(k/128)
// from a table (ExpTable.h, written by tools/exp_table.py) as H·(1 + T), exp(r) - 1 by a degree-5
// polynomial with the published minimax coefficients. Worst error 0.511 ulp; every operation is a
// separately rounded IEEE operation in the written order (the build never contracts to FMA), so
// the result does not depend on the instruction set.
#pragma once

#include "core/BitCast.h"
#include "model/solutions/ExpTable.h"

#include <cstddef>
#include <cstdint>

namespace kestrava::detail {

namespace expfit {
inline constexpr double kInvLn2N = 0x1.71547652b82fep0 * 128;  // 128/ln2
inline constexpr double kShift = 0x1.8p52;                      // rounds to an integer in the low bits
inline constexpr double kNegLn2HiN = -0x1.62e42fefa0000p-8;     // -ln2/128, high part (exact k·hi)
inline constexpr double kNegLn2LoN = -0x1.cf79abc9e3b3ap-47;    // its low part
inline constexpr double kC2 = 0x1.ffffffffffdbdp-2;             // exp(r) - 1 - r = r²·(C2 + r·C3)
inline constexpr double kC3 = 0x1.555555555543cp-3;             //   + r⁴·(C4 + r·C5)
inline constexpr double kC4 = 0x1.55555cf172b91p-5;
inline constexpr double kC5 = 0x1.1111167a4d017p-7;
// The top 12 bits (sign and exponent) of 2^-54, 512 and 1024: below 2^-54 exp(x) rounds to 1 + x,
// from 512 on the scale 2^k may leave the double range and is formed in two steps.
inline constexpr std::uint32_t kTopTiny = 0x3c9;
inline constexpr std::uint32_t kTopLarge = 0x408;
inline constexpr std::uint32_t kTopHuge = 0x409;

// exp(x) from the reduced argument where 2^k itself is not a normal double: k > 0 overflows the
// exponent by at most 460 (scaled down by 2^1009 and back), k < 0 may give a subnormal result,
// which is rounded once at the subnormal precision (1 + y keeps the bits a subnormal keeps).
inline double scaledSpecial(double tmp, std::uint64_t sbits, std::uint64_t ki)
{
    if ((ki & 0x80000000) == 0) {
        const double scale = bit_cast<double>(sbits - (1009ull << 52));
        return 0x1p1009 * (scale + scale * tmp);
    }
    const double scale = bit_cast<double>(sbits + (1022ull << 52));
    double y = scale + scale * tmp;
    if (y < 1.0) {
        double lo = scale - y + scale * tmp;
        const double hi = 1.0 + y;
        lo = 1.0 - hi + y + lo;
        y = (hi + lo) - 1.0;
        if (y == 0.0)
            y = 0.0;  // never -0
    }
    return 0x1p-1022 * y;
}

// The vector of 64-bit integers as wide as a vector of doubles of the given size.
template <std::size_t Bytes>
struct BitsOf;
template <>
struct BitsOf<16> {
    typedef std::uint64_t type __attribute__((vector_size(16)));
};
template <>
struct BitsOf<32> {
    typedef std::uint64_t type __attribute__((vector_size(32)));
};
template <>
struct BitsOf<64> {
    typedef std::uint64_t type __attribute__((vector_size(64)));
};
}  // namespace expfit

// exp(x) for every double: inf beyond 709.78, 0 below -745.13, NaN for NaN, exp(±0) = 1.
inline double exponential(double x)
{
    using namespace expfit;
    std::uint32_t abstop = static_cast<std::uint32_t>(bit_cast<std::uint64_t>(x) >> 52) & 0x7ff;
    if (abstop - kTopTiny >= kTopLarge - kTopTiny) [[unlikely]] {
        if (static_cast<std::int32_t>(abstop - kTopTiny) < 0)
            return 1.0 + x;  // |x| < 2^-54 (also ±0): 1 + x rounds exactly as exp(x)
        if (abstop >= kTopHuge) {
            if (x == -__builtin_inf())
                return 0.0;
            if (abstop >= 0x7ff)
                return 1.0 + x;  // inf or NaN
            return x < 0 ? 0.0 : __builtin_inf();
        }
        abstop = 0;  // 512 <= |x| < 1024: the two-step scale below
    }
    const double z = kInvLn2N * x;
    double kd = z + kShift;
    const std::uint64_t ki = bit_cast<std::uint64_t>(kd);
    kd -= kShift;
    const double r = x + kd * kNegLn2HiN + kd * kNegLn2LoN;
    const std::uint64_t idx = 2 * (ki % 128);
    const std::uint64_t top = ki << 45;
    const double tail = bit_cast<double>(kExpTable[idx]);
    const std::uint64_t sbits = kExpTable[idx + 1] + top;
    const double r2 = r * r;
    const double tmp = tail + r + r2 * (kC2 + r * kC3) + r2 * r2 * (kC4 + r * kC5);
    if (abstop == 0) [[unlikely]]
        return scaledSpecial(tmp, sbits, ki);
    const double scale = bit_cast<double>(sbits);
    return scale + scale * tmp;
}

// exponential lane by lane for a GCC vector of doubles V: the same operations in the same order
// in every lane, the special cases of the scalar path included (selected lane by lane).
template <class V>
inline V exponentialLanes(V x)
{
    using namespace expfit;
    using Bits = typename expfit::BitsOf<sizeof(V)>::type;
    constexpr int kWidth = sizeof(V) / sizeof(double);

    const Bits ix = reinterpret_cast<Bits>(x);
    const Bits abstop = (ix >> 52) & 0x7ff;
    const auto outside = (abstop - kTopTiny) >= std::uint64_t{kTopLarge - kTopTiny};

    const V z = kInvLn2N * x;
    V kd = z + kShift;
    const Bits ki = reinterpret_cast<Bits>(kd);
    kd -= kShift;
    const V r = x + kd * kNegLn2HiN + kd * kNegLn2LoN;
    const Bits idx = 2 * (ki % 128);
    const Bits top = ki << 45;
    Bits tailBits;
    Bits scaleBits;
    for (int i = 0; i < kWidth; ++i) {
        tailBits[i] = kExpTable[idx[i]];
        scaleBits[i] = kExpTable[idx[i] + 1];
    }
    const V tail = reinterpret_cast<V>(tailBits);
    const Bits sbits = scaleBits + top;
    const V r2 = r * r;
    const V tmp = tail + r + r2 * (kC2 + r * kC3) + r2 * r2 * (kC4 + r * kC5);
    const V scale = reinterpret_cast<V>(sbits);
    const V result = scale + scale * tmp;
    long long anyOutside = 0;
    for (int i = 0; i < kWidth; ++i)
        anyOutside |= outside[i];
    if (anyOutside == 0) [[likely]]
        return result;

    // scaledSpecial for 512 <= |x| < 1024, both of its branches, selected.
    const V scaleUp = reinterpret_cast<V>(sbits - (1009ull << 52));
    const V up = 0x1p1009 * (scaleUp + scaleUp * tmp);
    const V scaleDown = reinterpret_cast<V>(sbits + (1022ull << 52));
    const V y = scaleDown + scaleDown * tmp;
    V lo = scaleDown - y + scaleDown * tmp;
    const V hi = 1.0 + y;
    lo = 1.0 - hi + y + lo;
    V rounded = (hi + lo) - 1.0;
    rounded = rounded == 0.0 ? V{} : rounded;
    const V down = 0x1p-1022 * (y < 1.0 ? rounded : y);
    const V special = (ki & 0x80000000) == 0 ? up : down;
    // Beyond: 0 for -inf, 1 + x for inf and NaN, else 0 or inf by the sign.
    const V inf = V{} + __builtin_inf();
    const V huge = x == -inf ? V{} : abstop >= 0x7ff ? 1.0 + x : x < 0.0 ? V{} : inf;
    const V outsideValue = abstop < kTopTiny ? 1.0 + x : abstop >= kTopHuge ? huge : special;
    return outside ? outsideValue : result;
}

}  // namespace kestrava::detail
