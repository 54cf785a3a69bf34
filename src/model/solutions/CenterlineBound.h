// A proof that a stretch of the centre line stays above a target, so that a length scan may pass
// over it without evaluating every foot and still return the foot the foot-by-foot scan returns.
//
// First order with a steady source (Ks = 0, λ >= 0). The computed concentration is
//   C̃(x) = fl(fl(fl(source(x)·Ty(x))·Tz(x)) / 8),  source = fl(C0·fl(X1E1 + X2E2)),
// and it lies close to the true solution of the same constants,
//   C*(x) = C0·S*(x)·Ty*(x)·Tz*(x) / 8,
//   S*(x) = exp(x(1 - Q)/(2αx))·erfc((x - PQ)/D) + exp(x(1 + Q)/(2αx))·erfc((x + PQ)/D),
//   Ty*(x) = 2·erf((Ys/2)/(2(αy·x)^0.5)),  Tz*(x) = 2·erf(Zs/(2(αz·x)^0.5)),
// with D as computed and P = D²/(4αx), the travel distance v'·t that D stands for. S* is the
// one-dimensional solution for a constant source concentration with first-order decay
// (λ' = (Q² - 1)·v'/(4αx) >= 0), which falls with x: its derivative obeys the same transport
// equation, starts at 0 and is never positive at the source, where the concentration is highest.
// Ty* and Tz* fall with x too. So C* falls with x, and on a stretch [a, b]
//   C̃(x) >= (lower bound of C̃ through C*(x) >= C*(b)) >= (lower bound of C*(b) from C̃(b)).
//
// How far each computed factor lies from its true value, as a bound Λ of |ln(computed/true)| (so
// the errors add, with no linearisation):
//  - an Erfc factor of argument q: the evaluation's own error (ErfcCore.h: erfcMagnitudeRelativeError
//    for q >= 0, which already counts the narrowed exponent as |e|·2^-24 in the logarithm; for
//    q < 0, Erfc = 2 - erfc(|q|) >= 1 with an absolute error below 3.3e-7), and the argument's
//    shift Δq: v'·t enters v'tQ and D rounded to single precision separately, so v'tQ is off PQ by
//    at most 2^-21 of itself (three single roundings), and the subtraction and division round;
//    |d ln erfc/dq| is at most 2/√π for q <= 0 and 2|q| + 2 for q >= 0;
//  - the exponent x(1 ∓ Q)/(2αx): three double roundings, |a|·2^-51 in the logarithm; exp 1 ulp;
//    far down the plume exp(a + e)·t has the fit's exponent e (|e| <= q² + 2.6) narrowed as in Erfc
//    and a + e rounded: (|a| + q² + 3)·2^-50 covers both;
//  - absolute: a product that underflows, or X2E2 dropped (Erfc(q) = 0 with exp(a) finite, so the
//    true term is below 1.8e308·(erfc(28) or 2^-1075)): below 1e-14 of C0 in all;
//  - Ty, Tz: 2·(erf of one quotient) from one Erfc magnitude, within 2·3.3e-7 + 1e-15 (< η = 1e-6);
//  - each further product or sum of positive numbers: one rounding (2^-53).
// Where X2E2 is negligible but its argument large (a long plume's near field), its relative error
// is large but harmless: there S is bounded through X1E1 alone, with X2E2 below
// exp(a2(b) - q2(a)²) (erfc(q) <= exp(-q²)) on the whole stretch.
//
// The bound is taken where nothing can fail between a and b: every Erfc argument well inside the
// range, the front's Erfc before its shortcut at 28, and Λ small enough to keep the far-field
// exp(a + e) within a factor e^50 of X2E2 <= S* <= 2, far from overflow. So passing over a stretch
// hides no failure either. Zero order (C0·A - P is a difference) is never passed over.
#pragma once

#include "model/solutions/ErfcCore.h"
#include "model/solutions/PointFactors.h"

#include <algorithm>
#include <cmath>

namespace kestrava::detail {

inline bool stretchesProvable(const ZeroOrderConstants&, float) { return false; }

inline bool certifiedAbove(const ZeroOrderConstants&, double, double, float) { return false; }

// Whether certifiedAbove can ever hold for these constants and target.
inline bool stretchesProvable(const FirstOrderConstants& c, float target)
{
    const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
    return target > 0 && !c.zones.active() && c.steadySource && c.oneMinusQ <= 0 && std::isfinite(c.onePlusQ) && positive(c.D) &&
           c.vtQ >= 0 && std::isfinite(c.vtQ) && c.twoAx.ok() && positive(c.twoAx.get()) && c.sourceDecay.ok() &&
           positive(c.sourceDecay.get()) && c.sourceDecay.get() < 1e300 && positive(c.ay) && positive(c.az) &&
           positive(c.halfYs) && positive(c.Zs);
}

// True only if the computed centre-line concentration is above the target at every distance
// a, a + 1, ..., b (1 <= a <= b) and none of these distances fails. Requires stretchesProvable.
inline bool certifiedAbove(const FirstOrderConstants& c, double a, double b, float target)
{
    constexpr double kSpreadError = 1e-6;  // η: |computed - true| of Ty and Tz
    constexpr double kSmall = 1e-14;       // absolute error of S (so C0·δ of the source term)
    const double twoAx = c.twoAx.get();
    const double C0 = c.sourceDecay.get();

    const double q1a = (a - c.vtQ) / c.D;
    const double q1b = (b - c.vtQ) / c.D;
    const double q2a = (a + c.vtQ) / c.D;
    const double q2b = (b + c.vtQ) / c.D;
    // The front's Erfc stays a normal double before its shortcut; the quotients stay far inside the
    // range where Erfc cannot fail.
    if (!(q1b < 26) || !(q1a > -1e15) || !(q2b < 1e15) || !(b <= 1e15))
        return false;
    const double a1 = std::fabs(b * c.oneMinusQ / twoAx);  // |exponents| grow with x from 0
    const double a2 = b * c.onePlusQ / twoAx;

    const double shift = c.vtQ / c.D * 0x1p-21;
    const auto argumentShift = [&](double q) { return shift + (std::fabs(q) + 1) * 0x1p-50; };
    const auto erfcLogError = [&](double q) {
        const double dq = argumentShift(q);
        const double own = q >= 0 ? erfcMagnitudeRelativeError(q) : 3.4e-7;
        const double slope = q + dq <= 0 ? 1.13 : 2 * (std::fabs(q) + dq) + 2;
        return own + slope * dq;
    };
    const double log1 = std::max(erfcLogError(q1a), erfcLogError(q1b)) + (a1 + 2) * 0x1p-50;
    const double log2 = std::max(erfcLogError(q2a), erfcLogError(q2b)) + (a2 + q2b * q2b + 3) * 0x1p-50;
    if (!(log1 < 1 && log2 < 50))
        return false;

    double source;
    double Ty;
    double Tz;
    try {
        source = sourceTerm(c, b).get();
        Ty = spreadFactor(0.0f, c.halfYs, 2 * checked::root(checked::mul(c.ay, b)));
        Tz = spreadFactor(0.0f, c.Zs, 2 * checked::root(checked::mul(c.az, b)));
    } catch (const RunError&) {
        return false;
    }
    // Ty(x) >= Ty*(x) - η >= Ty*(b) - η >= Ty(b) - 2η; the same for Tz.
    const double lowTy = Ty - 2 * kSpreadError;
    const double lowTz = Tz - 2 * kSpreadError;
    // Each rounded product of positive numbers is monotone: C(x) >= the same product of the lower
    // bounds, less the roundings of C and of this bound (2^-48 covers both).
    const auto certifies = [&](double lowSource) {
        return lowSource > 0 && lowTy > 0 && lowTz > 0 && lowSource * lowTy * lowTz / 8 * (1 - 0x1p-48) > target;
    };

    // Through S: source(x) >= C0·S*(x)·e^-Λ - C0·δ >= C0·S*(b)·e^-Λ - C0·δ, and
    // C0·S*(b) >= (source(b) - C0·δ)·e^-Λ, Λ = max(Λ1, Λ2) + the two roundings.
    const double delta = C0 * kSmall;
    const double logS = std::max(log1, log2) + 0x1p-51;
    if (certifies((source - delta) * std::exp(-2 * logS) - delta))
        return true;

    // Through X1E1, where X2E2's error is too large for the bound through S: S̃(x) >= X̃1E1(x)(1 - 2^-53)
    // >= ((S*(b) - U2)·e^-Λ1 - δ)(1 - 2^-53), with S*(b) >= X1E1*(b) >= (X̃1E1(b) - δ)·e^-Λ1 and
    // U2 >= X2E2* on the stretch.
    double X1E1;
    try {
        ErfcFactor E1;
        ErfcFactor E2;
        erfcArguments(b, c.vtQ, c.D, E1, E2);
        X1E1 = expErfcProduct(1, checked::div(checked::mul(b, c.oneMinusQ), twoAx), E1);
    } catch (const RunError&) {
        return false;
    }
    const double q2low = std::max(0.0, q2a - argumentShift(q2a));
    const double U2 = std::exp(a2 * (1 + 0x1p-50) - q2low * q2low * (1 - 0x1p-50)) * (1 + 1e-12);
    const double fall = std::exp(-log1);
    return certifies(C0 * ((((X1E1 - kSmall) * fall - U2) * fall - kSmall) * (1 - 0x1p-51)));
}

}  // namespace kestrava::detail
