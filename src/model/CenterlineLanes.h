// Consecutive centre-line distances evaluated together, one per lane, for the length scans.
//
// One centre-line point is a chain of dependent divisions, roots and the eight-step Erfc
// polynomial; evaluated one after another, most of the time goes into waiting for these. Here
// kLanes distances go through the same chain side by side. Every lane performs exactly the IEEE
// operations of centerlineConcentration in their written order (no contraction: the build has
// -ffp-contract=off), so each lane's result is bit-identical to the point evaluation.
//
// Only the plain path is taken in lanes: constants without a failure, a positive longitudinal
// spread D, every checked result finite and every Erfc argument below 1e18. Where any lane
// leaves it, centerlineLanes returns false and the caller evaluates those distances one by one,
// which raises a failure (or takes the unusual branch) exactly where a point evaluation would.
// Branches of the point evaluation that depend on a value (an Erfc factor that is exactly 0, an
// exponent that is exactly 0, an Erfc argument beyond 28) are taken lane by lane.
//
// A term dropped where its Erfc factor is exactly 0 stays dropped in a lane only where the point
// evaluation provably drops it too (coef·exp(a) inside the double range); a lane beyond that leaves
// the plain path, and the point evaluation forms the far-field product.
//
// The evaluation runs in stages so that the long chains of all lanes and of all Erfc arguments
// are in flight together: all Erfc arguments, all Erfc polynomials, their exponentials in one
// call, then the source term with its exponentials in one call, then the product.
#pragma once

#include "model/PointFactors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace kestrava::detail {

// kLanes distances as kPairs SSE2 pairs (the one vector width every x86-64 has). GCC's own
// wider vectors would be split the same way, but it moves their scalars through memory, which
// stalls the store forwarding.
typedef double Pair __attribute__((vector_size(16)));
using PairMask = decltype(Pair{} < Pair{});  // all bits set where a comparison holds
typedef float SinglePair __attribute__((vector_size(8)));
constexpr int kPairs = 2;
constexpr int kLanes = 2 * kPairs;

// Plain aggregates: Lanes{} is all zeros, a declared Lanes is left for assignment (zeroing the
// arrays of them costs a memory fill per block).
struct LaneMask {
    PairMask h[kPairs];
    bool operator[](int i) const { return h[i / 2][i % 2] != 0; }
};

struct Lanes {
    Pair h[kPairs];
    double operator[](int i) const { return h[i / 2][i % 2]; }
};

// Each operation pair by pair; the pairs are independent, so their chains overlap.
template <class F>
inline Lanes eachPair(F f)
{
    Lanes r;
    for (int k = 0; k < kPairs; ++k)
        r.h[k] = f(k);
    return r;
}

template <class F>
inline LaneMask eachPairMask(F f)
{
    LaneMask r;
    for (int k = 0; k < kPairs; ++k)
        r.h[k] = f(k);
    return r;
}

inline Pair operand(const Lanes& a, int k) { return a.h[k]; }
inline double operand(double a, int) { return a; }

#define KESTRAVA_LANE_OPERATOR(op)                                                                 \
    inline Lanes operator op(const Lanes& a, const Lanes& b)                                       \
    {                                                                                              \
        return eachPair([&](int k) { return a.h[k] op b.h[k]; });                                  \
    }                                                                                              \
    inline Lanes operator op(const Lanes& a, double b)                                             \
    {                                                                                              \
        return eachPair([&](int k) { return a.h[k] op b; });                                       \
    }                                                                                              \
    inline Lanes operator op(double a, const Lanes& b)                                             \
    {                                                                                              \
        return eachPair([&](int k) { return a op b.h[k]; });                                       \
    }
KESTRAVA_LANE_OPERATOR(+)
KESTRAVA_LANE_OPERATOR(-)
KESTRAVA_LANE_OPERATOR(*)
KESTRAVA_LANE_OPERATOR(/)
#undef KESTRAVA_LANE_OPERATOR

#define KESTRAVA_LANE_COMPARISON(op)                                                               \
    template <class B>                                                                             \
    inline LaneMask operator op(const Lanes& a, const B& b)                                        \
    {                                                                                              \
        return eachPairMask([&](int k) { return a.h[k] op operand(b, k); });                       \
    }
KESTRAVA_LANE_COMPARISON(<)
KESTRAVA_LANE_COMPARISON(<=)
KESTRAVA_LANE_COMPARISON(>)
KESTRAVA_LANE_COMPARISON(>=)
KESTRAVA_LANE_COMPARISON(!=)
#undef KESTRAVA_LANE_COMPARISON

inline Lanes operator-(const Lanes& a) { return eachPair([&](int k) { return -a.h[k]; }); }
inline LaneMask operator&(const LaneMask& a, const LaneMask& b)
{
    return eachPairMask([&](int k) { return a.h[k] & b.h[k]; });
}
inline LaneMask operator|(const LaneMask& a, const LaneMask& b)
{
    return eachPairMask([&](int k) { return a.h[k] | b.h[k]; });
}
inline LaneMask operator~(const LaneMask& a) { return eachPairMask([&](int k) { return ~a.h[k]; }); }
inline LaneMask& operator|=(LaneMask& a, const LaneMask& b) { return a = a | b; }

// where ? a : b, lane by lane.
template <class A, class B>
inline Lanes select(const LaneMask& where, const A& a, const B& b)
{
    return eachPair([&](int k) { return where.h[k] ? operand(a, k) : operand(b, k); });
}

inline Lanes magnitude(const Lanes& v)
{
    // std::fabs lane by lane: the sign bit cleared.
    return eachPair([&](int k) {
        return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(v.h[k]) & std::numeric_limits<std::int64_t>::max());
    });
}

// Lanes{f(0), ..., f(kLanes - 1)}, for the steps taken one lane at a time.
template <class F>
inline Lanes eachLane(F f)
{
    return eachPair([&](int k) { return Pair{f(2 * k), f(2 * k + 1)}; });
}

inline bool anyLane(const LaneMask& m)
{
    PairMask any = m.h[0];
    for (int k = 1; k < kPairs; ++k)
        any |= m.h[k];
    return (any[0] | any[1]) != 0;
}

// The checks of CheckedMath for lanes: a lane with a value that is not finite (or off the plain
// path) marks the whole evaluation unusual instead of failing; NaN counts too, which only sends
// such blocks to the point evaluation.
//
// Not every checked operation needs a check of its own: inf or NaN that goes on through +, -, ×
// or a division by a finite divisor reaches the result as inf or NaN (inf·0 and inf - inf are
// NaN), and the concentration is checked. Checked are the values that do not go on that way:
// exponents (exp(-inf) is 0), divisors, Erfc arguments (required below 1e18), and values a
// selection drops in lanes where the point evaluation computes them.
class LaneChecks {
public:
    Lanes operator()(const Lanes& r, const LaneMask& inUse = ~LaneMask{})
    {
        unusual_ |= ((r - r) != 0.0) & inUse;  // r - r is 0 for a finite r, NaN otherwise
        return r;
    }
    void require(const LaneMask& holds) { unusual_ |= ~holds; }
    bool plain() const { return !anyLane(unusual_); }

private:
    LaneMask unusual_{};
};

// r[g] = exp(a[g]) lane by lane where inUse[g], 0 elsewhere; exp(0) is 1 without a call, as in
// checked::exp (std::exp(0) is exactly 1 too). Out of line on purpose: one call takes all the
// exponentials of a stage, so the calls (which spill every vector register) do not cut the
// chains computed before them apart. An overflow goes on as inf.
void exponentials(const Lanes* a, const LaneMask* inUse, Lanes* r, int groups);

inline Lanes sqrtLanes(const Lanes& a)
{
#if defined(__SSE2__)
    return eachPair([&](int k) { return Pair(_mm_sqrt_pd(__m128d(a.h[k]))); });  // correctly rounded, as std::sqrt
#else
    return eachLane([&](int i) { return std::sqrt(a[i]); });
#endif
}

// erfcMagnitude lane by lane for K groups of lanes, 0 <= z < 1e18 (the caller has required it);
// step by step over the groups, so that their chains run side by side. Where every lane is
// beyond 28 (exactly 0 there) the polynomials are skipped.
template <int K>
inline void erfcMagnitudes(const Lanes (&z)[K], Lanes (&m)[K])
{
    LaneMask below[K];
    LaneMask anyBelow{};
    for (int k = 0; k < K; ++k) {
        below[k] = z[k] < 28.0;
        anyBelow |= below[k];
    }
    if (!anyLane(anyBelow)) {
        for (int k = 0; k < K; ++k)
            m[k] = Lanes{};
        return;
    }
    Lanes t[K];
    Lanes p[K];
    for (int k = 0; k < K; ++k)
        t[k] = 1.0 / (1.0 + 0.5 * z[k]);
    // The fit of erfcFitExponent, one Horner step at a time across all chains.
    for (int k = 0; k < K; ++k)
        p[k] = kErfcFitInnermost[0] + kErfcFitInnermost[1] * t[k];
    for (double c : kErfcFitHorner)
        for (int k = 0; k < K; ++k)
            p[k] = c + p[k] * t[k];
    // The exponents rounded to single precision, as there; below 28 well inside its range.
    Lanes narrowed[K];
    for (int k = 0; k < K; ++k) {
        const Lanes e = (-z[k] * z[k] - kErfcFitOffset) + p[k] * t[k];
        narrowed[k] = eachPair([&](int h) {
            return __builtin_convertvector(__builtin_convertvector(e.h[h], SinglePair), Pair);
        });
    }
    Lanes exps[K];
    exponentials(narrowed, below, exps, K);
    for (int k = 0; k < K; ++k)
        m[k] = exps[k] * t[k];  // 0 · t = 0 beyond 28
}

inline Lanes erfcFromMagnitudes(const Lanes& q, const Lanes& m) { return select(q < 0.0, 2.0 - m, m); }

// Requires, in the lanes where the Erfc factor is exactly 0 (not inUse), that coef·exp(a) is
// inside the double range, as expErfcTerm's drop requires: exp(700) < 1.02e304, exp(600) < 3.8e260.
inline void requireDroppable(LaneChecks& check, const LaneMask& inUse, const Lanes& a, const Lanes& coefMagnitude)
{
    check.require(inUse | ((a <= 700.0) & (coefMagnitude <= 1e4)) | ((a <= 600.0) & (coefMagnitude <= 1e40)));
}

// ---- sourceTerm lane by lane ----------------------------------------------------------------
//
// erfcShifts(c): the s of the Erfc pairs Erfc((x - s)/D), Erfc((x + s)/D) of the source term, in
// the order of sourceTerm; sourceLanes(c, x, E, check) the term from those Erfc values.

// Constants without a failure, and divisors that are finite (D also positive).
inline bool lanesApply(const FirstOrderConstants& c)
{
    return c.D > 0 && std::isfinite(c.D) && c.twoAx.ok() && std::isfinite(c.twoAx.get()) && c.sourceDecay.ok();
}

inline std::array<double, 1> erfcShifts(const FirstOrderConstants& c) { return {c.vtQ}; }

inline Lanes sourceLanes(const FirstOrderConstants& c, const Lanes& x, const Lanes (&E)[2], LaneChecks& check)
{
    const Lanes& E1 = E[0];
    const Lanes& E2 = E[1];
    const double twoAx = c.twoAx.get();
    const Lanes arguments[2] = {x * c.onePlusQ / twoAx, x * c.oneMinusQ / twoAx};
    const LaneMask inUse[2] = {E2 != 0.0, ~LaneMask{}};
    check(arguments[0], inUse[0]);
    check(arguments[1]);
    requireDroppable(check, inUse[0], arguments[0], Lanes{} + 1.0);
    Lanes X[2];
    exponentials(arguments, inUse, X, 2);
    const Lanes S = X[1] * E1 + X[0] * E2;
    return c.sourceDecay.get() * S;
}

inline bool lanesApply(const ZeroOrderConstants& c)
{
    return c.D > 0 && std::isfinite(c.D) && std::isfinite(c.ax) && c.twoVp.ok() && std::isfinite(c.twoVp.get()) &&
           c.gammaOverR.ok() && c.ut.ok() && c.vpMinusU.ok() && c.vpPlusU.ok() && c.twoAxVp.ok() &&
           std::isfinite(c.twoAxVp.get()) && c.decay.ok();
}

inline std::array<double, 2> erfcShifts(const ZeroOrderConstants& c) { return {c.vpt, c.ut.get()}; }

inline Lanes sourceLanes(const ZeroOrderConstants& c, const Lanes& x, const Lanes (&E)[4], LaneChecks& check)
{
    const Lanes& E1 = E[0];
    const Lanes& E2 = E[1];
    const Lanes& F1 = E[2];
    const Lanes& F2 = E[3];
    const double vpt = c.vpt;
    const double twoVp = c.twoVp.get();
    const double twoAxVp = c.twoAxVp.get();
    const Lanes ahead = check((x + vpt) / twoVp);  // computed even where the term below is 0

    // exp(x/αx) where E2 is not 0, G1, and G2's exponential where F2 is not 0.
    const Lanes arguments[3] = {x / static_cast<double>(c.ax), c.vpMinusU.get() * x / twoAxVp,
                                c.vpPlusU.get() * x / twoAxVp};
    const LaneMask inUse[3] = {E2 != 0.0, ~LaneMask{}, F2 != 0.0};
    for (int g = 0; g < 3; ++g)
        check(arguments[g], inUse[g]);
    requireDroppable(check, inUse[0], arguments[0], magnitude(ahead));
    requireDroppable(check, inUse[2], arguments[2], Lanes{} + 0.5);
    Lanes exps[3];
    exponentials(arguments, inUse, exps, 3);

    const Lanes lead = select(inUse[0], ahead * exps[0] * E2, 0.0);
    const Lanes B = (static_cast<double>(c.t) - lead) + (x - vpt) / twoVp * E1;
    const Lanes P = static_cast<double>(c.gammaOverR.get()) * B;
    const Lanes& G1 = exps[1];
    const Lanes second = select(inUse[2], 0.5 * exps[2] * F2, 0.0);
    const Lanes A = c.decay.get() * (0.5 * G1 * F1 + second);
    return c.C0 * A - P;
}

// ---- The centre-line concentration ----------------------------------------------------------

// centerlineConcentration at the distances x, one per lane, into conc; false (conc unspecified)
// where some lane leaves the plain path. Requires lanesApply(c).
template <class Constants>
inline bool centerlineLanes(const Constants& c, const Lanes& x, Lanes& conc)
{
    LaneChecks check;
    const auto shifts = erfcShifts(c);
    constexpr int kSource = 2 * std::tuple_size_v<decltype(shifts)>;

    // The Erfc arguments: the source term's pairs (erfcArguments with D > 0), then the two spreads
    // on their paired path: a positive finite transverse and vertical argument (so finite
    // divisors Wy and Wz).
    Lanes q[kSource + 2];
    for (int s = 0; s < kSource / 2; ++s) {
        q[2 * s] = (x - shifts[s]) / c.D;
        q[2 * s + 1] = (x + shifts[s]) / c.D;
    }
    const Lanes transverse = check(static_cast<double>(c.ay) * x);
    const Lanes vertical = check(static_cast<double>(c.az) * x);
    check.require((transverse > 0.0) & (vertical > 0.0));
    const Lanes Wy = 2.0 * sqrtLanes(transverse);
    const Lanes Wz = 2.0 * sqrtLanes(vertical);
    const Lanes& qy = q[kSource] = static_cast<double>(0.0f + c.halfYs) / Wy;
    const Lanes& qz = q[kSource + 1] = static_cast<double>(0.0f + c.Zs) / Wz;

    Lanes z[kSource + 2];
    LaneMask sourceBelow{};
    for (int k = 0; k < kSource + 2; ++k) {
        z[k] = magnitude(q[k]);
        check.require(z[k] < 1e18);
        if (k < kSource)
            sourceBelow |= z[k] < 28.0;
    }
    Lanes m[kSource + 2];
    if (anyLane(sourceBelow)) {
        erfcMagnitudes(z, m);
    } else {
        // Far behind or ahead of the front every source factor is exactly 0 or 2: the spreads alone.
        Lanes spread[2];
        erfcMagnitudes({z[kSource], z[kSource + 1]}, spread);
        for (int k = 0; k < kSource; ++k)
            m[k] = Lanes{};
        m[kSource] = spread[0];
        m[kSource + 1] = spread[1];
    }

    Lanes E[kSource];
    for (int k = 0; k < kSource; ++k)
        E[k] = erfcFromMagnitudes(q[k], m[k]);
    const Lanes source = sourceLanes(c, x, E, check);
    const Lanes Ty = (1.0 - erfcFromMagnitudes(qy, m[kSource])) - (1.0 - erfcFromMagnitudes(-qy, m[kSource]));
    const Lanes Tz = (1.0 - erfcFromMagnitudes(qz, m[kSource + 1])) - (1.0 - erfcFromMagnitudes(-qz, m[kSource + 1]));

    const Lanes product = check(source * Ty * Tz) / Constants::divisor;
    conc = select(product <= 0.0, 0.0, product);
    return check.plain();
}

}  // namespace kestrava::detail
