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
// A term whose Erfc factor is exactly 0 is dropped lane by lane where coef·exp(a) is inside the
// double range, and formed from the fit's parts as coef·(exp(a + e)·t) beyond it, as the point
// evaluation does (expErfcTerm); a product exp(a)·Erfc(q) beyond the range with a factor that is
// not 0 leaves the plain path.
//
// The evaluation runs in stages so that the long chains of all lanes and of all Erfc arguments
// are in flight together: all Erfc arguments, all Erfc polynomials, their exponentials (the
// model's own, lane by lane: Exponential.h), then the source term with its exponentials, then the
// product.
#pragma once

#include "model/solutions/PointFactors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace kestrava::detail {

// kLanes distances as kPairs vectors P of doubles: SSE2 pairs on every x86-64, 4 doubles with
// AVX2, 8 with AVX-512 (LaneKernels.cpp picks one at run time). Two vectors rather than one
// wider: GCC would split a vector wider than the instruction set the same way, but moves its
// scalars through memory, which stalls the store forwarding.
typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));
typedef double Octet __attribute__((vector_size(64)));
constexpr int kPairs = 2;

template <class P>
using MaskOf = decltype(P{} < P{});  // all bits set where a comparison holds

// The vector of floats with as many lanes as P: for the rounding to single precision.
template <class P>
struct SinglesOf;
template <>
struct SinglesOf<Pair> {
    typedef float type __attribute__((vector_size(8)));
};
template <>
struct SinglesOf<Quad> {
    typedef float type __attribute__((vector_size(16)));
};
template <>
struct SinglesOf<Octet> {
    typedef float type __attribute__((vector_size(32)));
};

template <class P>
constexpr int kWidthOf = sizeof(P) / sizeof(double);

// Plain aggregates: LanesOf{} is all zeros, a declared LanesOf is left for assignment (zeroing the
// arrays of them costs a memory fill per block).
template <class P>
struct LaneMaskOf {
    MaskOf<P> h[kPairs];
    bool operator[](int i) const { return h[i / kWidthOf<P>][i % kWidthOf<P>] != 0; }
};

template <class P>
struct LanesOf {
    using Vector = P;
    static constexpr int kCount = kPairs * kWidthOf<P>;
    P h[kPairs];
    double operator[](int i) const { return h[i / kWidthOf<P>][i % kWidthOf<P>]; }
};

// The portable width, which the tests compare with the point evaluation directly.
using Lanes = LanesOf<Pair>;
using LaneMask = LaneMaskOf<Pair>;
constexpr int kLanes = Lanes::kCount;

// Each operation vector by vector; the vectors are independent, so their chains overlap.
template <class P, class F>
inline LanesOf<P> eachPair(F f)
{
    LanesOf<P> r;
    for (int k = 0; k < kPairs; ++k)
        r.h[k] = f(k);
    return r;
}

template <class P, class F>
inline LaneMaskOf<P> eachPairMask(F f)
{
    LaneMaskOf<P> r;
    for (int k = 0; k < kPairs; ++k)
        r.h[k] = f(k);
    return r;
}

template <class P>
inline P operand(const LanesOf<P>& a, int k)
{
    return a.h[k];
}
inline double operand(double a, int) { return a; }

#define KESTRAVA_LANE_OPERATOR(op)                                                                 \
    template <class P>                                                                             \
    inline LanesOf<P> operator op(const LanesOf<P>& a, const LanesOf<P>& b)                        \
    {                                                                                              \
        return eachPair<P>([&](int k) { return a.h[k] op b.h[k]; });                               \
    }                                                                                              \
    template <class P>                                                                             \
    inline LanesOf<P> operator op(const LanesOf<P>& a, double b)                                   \
    {                                                                                              \
        return eachPair<P>([&](int k) { return a.h[k] op b; });                                    \
    }                                                                                              \
    template <class P>                                                                             \
    inline LanesOf<P> operator op(double a, const LanesOf<P>& b)                                   \
    {                                                                                              \
        return eachPair<P>([&](int k) { return a op b.h[k]; });                                    \
    }
KESTRAVA_LANE_OPERATOR(+)
KESTRAVA_LANE_OPERATOR(-)
KESTRAVA_LANE_OPERATOR(*)
KESTRAVA_LANE_OPERATOR(/)
#undef KESTRAVA_LANE_OPERATOR

#define KESTRAVA_LANE_COMPARISON(op)                                                               \
    template <class P, class B>                                                                    \
    inline LaneMaskOf<P> operator op(const LanesOf<P>& a, const B& b)                              \
    {                                                                                              \
        return eachPairMask<P>([&](int k) { return a.h[k] op operand(b, k); });                    \
    }
KESTRAVA_LANE_COMPARISON(<)
KESTRAVA_LANE_COMPARISON(<=)
KESTRAVA_LANE_COMPARISON(>)
KESTRAVA_LANE_COMPARISON(>=)
KESTRAVA_LANE_COMPARISON(!=)
#undef KESTRAVA_LANE_COMPARISON

template <class P>
inline LanesOf<P> operator-(const LanesOf<P>& a)
{
    return eachPair<P>([&](int k) { return -a.h[k]; });
}
template <class P>
inline LaneMaskOf<P> operator&(const LaneMaskOf<P>& a, const LaneMaskOf<P>& b)
{
    return eachPairMask<P>([&](int k) { return a.h[k] & b.h[k]; });
}
template <class P>
inline LaneMaskOf<P> operator|(const LaneMaskOf<P>& a, const LaneMaskOf<P>& b)
{
    return eachPairMask<P>([&](int k) { return a.h[k] | b.h[k]; });
}
template <class P>
inline LaneMaskOf<P> operator~(const LaneMaskOf<P>& a)
{
    return eachPairMask<P>([&](int k) { return ~a.h[k]; });
}
template <class P>
inline LaneMaskOf<P>& operator|=(LaneMaskOf<P>& a, const LaneMaskOf<P>& b)
{
    return a = a | b;
}

template <class P>
inline LaneMaskOf<P> allLanes()
{
    return ~LaneMaskOf<P>{};
}

// where ? a : b, lane by lane.
template <class P, class A, class B>
inline LanesOf<P> select(const LaneMaskOf<P>& where, const A& a, const B& b)
{
    return eachPair<P>([&](int k) { return where.h[k] ? operand(a, k) : operand(b, k); });
}

template <class P>
inline LanesOf<P> magnitude(const LanesOf<P>& v)
{
    // std::fabs lane by lane: the sign bit cleared.
    return eachPair<P>([&](int k) {
        return reinterpret_cast<P>(reinterpret_cast<MaskOf<P>>(v.h[k]) & std::numeric_limits<std::int64_t>::max());
    });
}

// LanesOf<P>{f(0), ..., f(kCount - 1)}, for the steps taken one lane at a time.
template <class P, class F>
inline LanesOf<P> eachLane(F f)
{
    return eachPair<P>([&](int k) {
        P v;
        for (int i = 0; i < kWidthOf<P>; ++i)
            v[i] = f(kWidthOf<P> * k + i);
        return v;
    });
}

template <class F>
inline Lanes eachLane(F f)
{
    return eachLane<Pair>(f);
}

template <class P>
inline bool anyLane(const LaneMaskOf<P>& m)
{
    MaskOf<P> any = m.h[0];
    for (int k = 1; k < kPairs; ++k)
        any |= m.h[k];
    long long bits = 0;
    for (int i = 0; i < kWidthOf<P>; ++i)
        bits |= any[i];
    return bits != 0;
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
template <class P>
class LaneChecks {
public:
    LanesOf<P> operator()(const LanesOf<P>& r, const LaneMaskOf<P>& inUse = allLanes<P>())
    {
        unusual_ |= ((r - r) != 0.0) & inUse;  // r - r is 0 for a finite r, NaN otherwise
        return r;
    }
    void require(const LaneMaskOf<P>& holds) { unusual_ |= ~holds; }
    bool plain() const { return !anyLane(unusual_); }

private:
    LaneMaskOf<P> unusual_{};
};

// r[g] = exp(a[g]) lane by lane where inUse[g], 0 elsewhere; exp(0) is 1, as in checked::exp
// (the model's exponential, Exponential.h, lane by lane: the same results as one by one).
template <class P>
inline void exponentials(const LanesOf<P>* a, const LaneMaskOf<P>* inUse, LanesOf<P>* r, int groups)
{
    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < kPairs; ++k) {
            // Lanes not in use (and exponents of exactly 0) take 1 as a harmless argument.
            const MaskOf<P> plain = inUse[g].h[k] & (a[g].h[k] != 0.0);
            const P e = exponentialLanes(plain ? a[g].h[k] : P{} + 1.0);
            r[g].h[k] = plain ? e : inUse[g].h[k] ? P{} + 1.0 : P{};
        }
}

template <class P>
inline LanesOf<P> sqrtLanes(const LanesOf<P>& a)
{
#if defined(__SSE2__)
    if constexpr (sizeof(P) == 16)
        return eachPair<P>([&](int k) { return P(_mm_sqrt_pd(__m128d(a.h[k]))); });  // correctly rounded, as std::sqrt
#endif
    // Lane by lane; compiled without errno (LaneKernels.cpp), so each is one correctly rounded
    // square-root instruction, as std::sqrt.
    return eachPair<P>([&](int k) {
        P r;
        for (int i = 0; i < kWidthOf<P>; ++i)
            r[i] = __builtin_sqrt(a.h[k][i]);
        return r;
    });
}

// erfcMagnitude lane by lane for K groups of lanes, 0 <= z < 1e18 (the caller has required it);
// step by step over the groups, so that their chains run side by side. Where every lane is
// beyond 28 (exactly 0 there) the polynomials are skipped.
template <class P, int K>
inline void erfcMagnitudes(const LanesOf<P> (&z)[K], LanesOf<P> (&m)[K])
{
    LaneMaskOf<P> below[K];
    LaneMaskOf<P> anyBelow{};
    for (int k = 0; k < K; ++k) {
        below[k] = z[k] < 28.0;
        anyBelow |= below[k];
    }
    if (!anyLane(anyBelow)) {
        for (int k = 0; k < K; ++k)
            m[k] = LanesOf<P>{};
        return;
    }
    LanesOf<P> t[K];
    LanesOf<P> p[K];
    for (int k = 0; k < K; ++k)
        t[k] = 1.0 / (1.0 + 0.5 * z[k]);
    // The fit of erfcFitExponent, one Horner step at a time across all chains.
    for (int k = 0; k < K; ++k)
        p[k] = kErfcFitInnermost[0] + kErfcFitInnermost[1] * t[k];
    for (double c : kErfcFitHorner)
        for (int k = 0; k < K; ++k)
            p[k] = c + p[k] * t[k];
    // The exponents rounded to single precision, as there; below 28 well inside its range.
    using Singles = typename SinglesOf<P>::type;
    LanesOf<P> narrowed[K];
    for (int k = 0; k < K; ++k) {
        const LanesOf<P> e = (-z[k] * z[k] - kErfcFitOffset) + p[k] * t[k];
        narrowed[k] = eachPair<P>([&](int h) {
            return __builtin_convertvector(__builtin_convertvector(e.h[h], Singles), P);
        });
    }
    LanesOf<P> exps[K];
    exponentials(narrowed, below, exps, K);
    for (int k = 0; k < K; ++k)
        m[k] = exps[k] * t[k];  // 0 · t = 0 beyond 28
}

template <class P>
inline LanesOf<P> erfcFromMagnitudes(const LanesOf<P>& q, const LanesOf<P>& m)
{
    return select(q < 0.0, 2.0 - m, m);
}

// expErfcTerm lane by lane, given expA = exp(a) in every lane: (coef·exp(a))·Erfc(q) where the
// factor E is not 0; where it is exactly 0 (so q >= 28), 0 if coef·exp(a) is inside the double
// range, otherwise coef·(exp(a + e)·t) from the fit's parts of q (erfcFitParts), as expErfcProduct
// forms it. The exponents and coefficients must be finite in every lane (the caller checks).
template <class V>
inline LanesOf<V> expErfcTermLanes(const LanesOf<V>& coef, const LanesOf<V>& a, const LanesOf<V>& expA,
                                   const LanesOf<V>& q, const LanesOf<V>& E, LaneChecks<V>& check)
{
    const LanesOf<V> scaled = coef * expA;
    const LaneMaskOf<V> zero = ~(E != 0.0);
    const LaneMaskOf<V> far = zero & ((scaled - scaled) != 0.0);  // scaled beyond the range
    LanesOf<V> term = select(zero, 0.0, scaled * E);
    if (anyLane(far)) [[unlikely]] {
        using Singles = typename SinglesOf<V>::type;
        const LanesOf<V> t = 1.0 / (1.0 + 0.5 * q);
        const LanesOf<V> e = erfcFitExponent(q, t);
        const LanesOf<V> narrowed = eachPair<V>([&](int h) {
            return __builtin_convertvector(__builtin_convertvector(e.h[h], Singles), V);
        });
        const LanesOf<V> exponent[1] = {check(a + narrowed, far)};
        LanesOf<V> shifted[1];
        exponentials(exponent, &far, shifted, 1);
        const LanesOf<V> product = check(coef * check(shifted[0] * t, far), far);
        term = select(far, product, term);
    }
    return term;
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

template <class V>
inline LanesOf<V> sourceLanes(const FirstOrderConstants& c, const LanesOf<V>& x, const LanesOf<V>* q,
                              const LanesOf<V> (&E)[2], LaneChecks<V>& check)
{
    const LanesOf<V>& E1 = E[0];
    const LanesOf<V>& E2 = E[1];
    const double twoAx = c.twoAx.get();
    const LanesOf<V> arguments[2] = {x * c.onePlusQ / twoAx, x * c.oneMinusQ / twoAx};
    const LaneMaskOf<V> inUse[2] = {allLanes<V>(), allLanes<V>()};
    check(arguments[0]);
    check(arguments[1]);
    LanesOf<V> X[2];
    exponentials(arguments, inUse, X, 2);
    const LanesOf<V> X2E2 = expErfcTermLanes(LanesOf<V>{} + 1.0, arguments[0], X[0], q[1], E2, check);
    const LanesOf<V> S = X[1] * E1 + X2E2;
    return c.sourceDecay.get() * S;
}

inline bool lanesApply(const ZeroOrderConstants& c)
{
    return c.D > 0 && std::isfinite(c.D) && std::isfinite(c.ax) && c.twoVp.ok() && std::isfinite(c.twoVp.get()) &&
           c.gammaOverR.ok() && c.ut.ok() && c.vpMinusU.ok() && c.vpPlusU.ok() && c.twoAxVp.ok() &&
           std::isfinite(c.twoAxVp.get()) && c.decay.ok();
}

inline std::array<double, 2> erfcShifts(const ZeroOrderConstants& c) { return {c.vpt, c.ut.get()}; }

template <class V>
inline LanesOf<V> sourceLanes(const ZeroOrderConstants& c, const LanesOf<V>& x, const LanesOf<V>* q,
                              const LanesOf<V> (&E)[4], LaneChecks<V>& check)
{
    const LanesOf<V>& E1 = E[0];
    const LanesOf<V>& E2 = E[1];
    const LanesOf<V>& F1 = E[2];
    const LanesOf<V>& F2 = E[3];
    const double vpt = c.vpt;
    const double twoVp = c.twoVp.get();
    const double twoAxVp = c.twoAxVp.get();
    const LanesOf<V> ahead = check((x + vpt) / twoVp);  // computed even where the term below is 0

    // exp(x/αx), G1 and G2's exponential.
    const LanesOf<V> arguments[3] = {x / static_cast<double>(c.ax), c.vpMinusU.get() * x / twoAxVp,
                                     c.vpPlusU.get() * x / twoAxVp};
    const LaneMaskOf<V> inUse[3] = {allLanes<V>(), allLanes<V>(), allLanes<V>()};
    for (int g = 0; g < 3; ++g)
        check(arguments[g]);
    LanesOf<V> exps[3];
    exponentials(arguments, inUse, exps, 3);

    const LanesOf<V> lead = expErfcTermLanes(ahead, arguments[0], exps[0], q[1], E2, check);
    const LanesOf<V> B = (static_cast<double>(c.t) - lead) + (x - vpt) / twoVp * E1;
    const LanesOf<V> P = static_cast<double>(c.gammaOverR.get()) * B;
    const LanesOf<V>& G1 = exps[1];
    const LanesOf<V> second = expErfcTermLanes(LanesOf<V>{} + 0.5, arguments[2], exps[2], q[3], F2, check);
    const LanesOf<V> A = c.decay.get() * (0.5 * G1 * F1 + second);
    return c.C0 * A - P;
}

// ---- The centre-line concentration ----------------------------------------------------------

// The factors of the centre-line concentration at the distances x, one per lane: the source term
// and the transverse and vertical spreads, as columnFactors and centerlineConcentration form them.
template <class V>
struct CenterlineFactorsOf {
    LanesOf<V> source, Wy, Ty, Tz;
};

template <class Constants, class V>
inline CenterlineFactorsOf<V> centerlineFactors(const Constants& c, const LanesOf<V>& x, LaneChecks<V>& check)
{
    const auto shifts = erfcShifts(c);
    constexpr int kSource = 2 * std::tuple_size_v<decltype(shifts)>;

    // The Erfc arguments: the source term's pairs (erfcArguments with D > 0), then the two spreads
    // on their paired path: a positive finite transverse and vertical argument (so finite
    // divisors Wy and Wz).
    LanesOf<V> q[kSource + 2];
    for (int s = 0; s < kSource / 2; ++s) {
        q[2 * s] = (x - shifts[s]) / c.D;
        q[2 * s + 1] = (x + shifts[s]) / c.D;
    }
    const LanesOf<V> transverse = check(static_cast<double>(c.ay) * x);
    const LanesOf<V> vertical = check(static_cast<double>(c.az) * x);
    check.require((transverse > 0.0) & (vertical > 0.0));
    const LanesOf<V> Wy = 2.0 * sqrtLanes(transverse);
    const LanesOf<V> Wz = 2.0 * sqrtLanes(vertical);
    const LanesOf<V>& qy = q[kSource] = static_cast<double>(0.0f + c.halfYs) / Wy;
    const LanesOf<V>& qz = q[kSource + 1] = static_cast<double>(0.0f + c.Zs) / Wz;

    LanesOf<V> z[kSource + 2];
    LaneMaskOf<V> sourceBelow{};
    for (int k = 0; k < kSource + 2; ++k) {
        z[k] = magnitude(q[k]);
        check.require(z[k] < 1e18);
        if (k < kSource)
            sourceBelow |= z[k] < 28.0;
    }
    LanesOf<V> m[kSource + 2];
    if (anyLane(sourceBelow)) {
        erfcMagnitudes(z, m);
    } else {
        // Far behind or ahead of the front every source factor is exactly 0 or 2: the spreads alone.
        LanesOf<V> spread[2];
        erfcMagnitudes({z[kSource], z[kSource + 1]}, spread);
        for (int k = 0; k < kSource; ++k)
            m[k] = LanesOf<V>{};
        m[kSource] = spread[0];
        m[kSource + 1] = spread[1];
    }

    LanesOf<V> E[kSource];
    for (int k = 0; k < kSource; ++k)
        E[k] = erfcFromMagnitudes(q[k], m[k]);
    const LanesOf<V> source = sourceLanes(c, x, q, E, check);
    const LanesOf<V> Ty = (1.0 - erfcFromMagnitudes(qy, m[kSource])) - (1.0 - erfcFromMagnitudes(-qy, m[kSource]));
    const LanesOf<V> Tz = (1.0 - erfcFromMagnitudes(qz, m[kSource + 1])) - (1.0 - erfcFromMagnitudes(-qz, m[kSource + 1]));
    return {source, Wy, Ty, Tz};
}

// centerlineConcentration at the distances x, one per lane, into conc; false (conc unspecified)
// where some lane leaves the plain path. Requires lanesApply(c).
template <class Constants, class V>
inline bool centerlineLanes(const Constants& c, const LanesOf<V>& x, LanesOf<V>& conc)
{
    LaneChecks<V> check;
    const CenterlineFactorsOf<V> f = centerlineFactors(c, x, check);
    const LanesOf<V> product = check(f.source * f.Ty * f.Tz) / Constants::divisor;
    conc = select(product <= 0.0, 0.0, product);
    return check.plain();
}

// columnFactors(c, x, 0) at the distances x, one per lane: the source term, Wy and Tz (the factors
// of a grid column on the plane z = 0, with Wy > 0); false (the factors unspecified) where some
// lane leaves the plain path, where columnFactors may fail. Requires lanesApply(c).
template <class Constants, class V>
inline bool columnLanes(const Constants& c, const LanesOf<V>& x, LanesOf<V>& source, LanesOf<V>& Wy, LanesOf<V>& Tz)
{
    LaneChecks<V> check;
    const CenterlineFactorsOf<V> f = centerlineFactors(c, x, check);
    source = check(f.source);  // finite, as the checked product that forms it
    Wy = f.Wy;
    Tz = f.Tz;
    return check.plain();
}

}  // namespace kestrava::detail
