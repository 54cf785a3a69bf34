// The point solutions taken apart into the factors that depend on different coordinates, so that a
// scan along the centre line or a grid evaluates each factor only as often as its coordinate
// changes, with exactly the operations of one point evaluation:
//
//   constants (everything but the point) -> column factors (distance x, depth z) -> transverse
//   factor (lateral offset y) -> concentration.
//
// ConcFirstOrder and ConcZeroOrder are these four steps in a row; the length searches, the width
// search and the area count call the same functions, so their results are bit-identical to a
// point-by-point evaluation.
//
// Failure order. A point evaluation fails at the first failing operation in the written order. A
// factor that is computed once for many points but is used only after a point-dependent operation
// is therefore held as Deferred: its failure is raised where a point evaluation would have met it.
#pragma once

#include "model/solutions/CheckedMath.h"
#include "model/solutions/ErfcCore.h"
#include "model/solutions/PointParameters.h"

#include <cmath>
#include <type_traits>

namespace kestrava::detail {

// A value computed ahead of the point where it is used, or the number of the failure that
// computing it raised, to be raised when the value is used.
template <class T>
class Deferred {
public:
    Deferred() = default;
    static Deferred of(T value) { Deferred d; d.value_ = value; return d; }
    static Deferred failure(int number) { Deferred d; d.error_ = number; return d; }

    T get() const
    {
        if (error_ != 0) [[unlikely]]
            checked::fail(error_);
        return value_;
    }
    bool ok() const { return error_ == 0; }

private:
    T value_{};
    int error_ = 0;
};

template <class F>
inline auto defer(F&& compute) -> Deferred<decltype(compute())>
{
    using D = Deferred<decltype(compute())>;
    try {
        return D::of(compute());
    } catch (const RunError& e) {
        return D::failure(e.number());
    }
}

// Erf((o + e) / W) - Erf((o - e) / W): the transverse factor (o = y, e = Ys/2) or the vertical
// factor (o = z, e = Zs). With |o + e| = |o - e|, as on the centre line, Erfc of the one argument
// gives Erfc of the other (2 - Erfc), so one evaluation serves both.
inline double spreadFactor(float o, float e, double W)
{
    using namespace checked;
    const float a = add(o, e);
    const float b = sub(o, e);
    const double qa = div(a, W);
    const double qb = b == -a ? -qa : div(b, W);  // division is symmetric in sign
    double ea;
    double eb;
    if (std::fabs(qa) == std::fabs(qb)) {
        const double m = erfcMagnitude(std::fabs(qa));
        ea = erfcFromMagnitude(qa, m);
        eb = erfcFromMagnitude(qb, m);
    } else {
        ea = erfc(qa);
        eb = erfc(qb);
    }
    return (1 - ea) - (1 - eb);
}

// An Erfc factor with its argument q, which the far-field product below needs.
struct ErfcFactor {
    double q = 0;      // the argument
    double value = 0;  // Erfc(q)
};

// The limit of spreadFactor without spreading (dispersivity 0, so W = 0 away from the source):
// the Erf arguments go to ±∞, so the factor is 2 inside the extent (|o| < e), 1 on its edge and 0
// outside.
inline double unspreadFactor(float o, float e)
{
    using namespace checked;
    const auto sign = [](float v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
    const float a = add(o, e);
    const float b = sub(o, e);
    return sign(a) - sign(b);
}

// spreadFactor with W = 2·(α·x)^0.5 at distance x: W = 0 away from the source is the limit of no
// spreading; at the source (x = 0) it stays the division by zero of the formula.
template <class X>
inline double spreadFactorAt(float o, float e, double W, X x)
{
    return W == 0 && x != 0 ? unspreadFactor(o, e) : spreadFactor(o, e, W);
}

// Erfc((x - s)/D) and Erfc((x + s)/D), in this order. With D > 0 no division can fail, and the
// two evaluations may run side by side.
template <class X, class S>
inline void erfcArguments(X x, S s, double D, ErfcFactor& minus, ErfcFactor& plus)
{
    using namespace checked;
    if (D > 0) {
        minus.q = div(sub(x, s), D);
        plus.q = div(add(x, s), D);
        erfcPair(minus.q, plus.q, minus.value, plus.value);
    } else {
        minus.q = div(sub(x, s), D);
        minus.value = erfc(minus.q);
        plus.q = div(add(x, s), D);
        plus.value = erfc(plus.q);
    }
}

// coef·exp(a)·Erfc(q), formed as written, (coef·exp(a))·Erfc(q), wherever coef·exp(a) is inside
// the double range. Far down the plume exp(a) grows beyond the range while Erfc(q) = exp(e)·t
// (the fit's exponent e near -q²) makes the product small; there it is formed as
// coef·(exp(a + e)·t), the same quantity without the intermediate overflow. A negative q makes
// Erfc(q) at least 1, so the product is beyond the range indeed (6).
inline double expErfcProduct(double coef, double a, const ErfcFactor& E)
{
    using namespace checked;
    const double scaled = coef * (a == 0 ? 1.0 : exponential(a));
    if (std::isfinite(scaled)) [[likely]]
        return mul(scaled, E.value);
    if (E.q < 0)
        fail(ErrorNumber::Overflow);
    const ErfcFitParts fit = erfcFitParts(E.q);
    return mul(coef, mul(exp(add(a, fit.e)), fit.t));
}

// expErfcProduct(coef(), a(), E) for a term that is dropped where Erfc(q) is exactly 0 far ahead
// of the front. The drop holds only where coef·exp(a) is inside the double range: there the term
// is below ~1e-16 of the others. Where coef·exp(a) exceeds the range, exp(a + e)·t is formed as
// above even though the fit's own exp(e)·t underflows to 0: just past the overflow window it is a
// significant part of the sum. A term whose coef or exponent cannot be computed stays dropped.
template <class Coef, class Exponent>
inline double expErfcTerm(Coef&& coef, Exponent&& a, const ErfcFactor& E)
{
    if (E.value != 0) [[likely]] {
        const double c = coef();
        return expErfcProduct(c, a(), E);
    }
    double c;
    double exponent;
    try {
        c = coef();
        exponent = a();
    } catch (const RunError&) {
        return 0.0;
    }
    if (std::isfinite(c * (exponent == 0 ? 1.0 : exponential(exponent))))
        return 0.0;
    return expErfcProduct(c, exponent, E);
}

// What one distance x (and depth z) contributes; the same shape for both decay orders.
struct ColumnFactors {
    Deferred<double> source;  // first order: (C0·exp(-Ks·t))·S; zero order: C0·A - P
    double Wy = 0;            // 2·(αy·x)^0.5, the transverse spread
    bool noLateralSpread = false;  // Wy = 0 away from the source: the limit αy = 0
    Deferred<double> Tz;      // vertical factor at z
    double divisor = 8;       // 8 first order, 4 zero order
};

// The concentration from its factors; never negative.
inline double concentration(const Deferred<double>& source, double Ty, double Tz, double divisor)
{
    using namespace checked;
    const double c = mul(mul(source.get(), Ty), Tz) / divisor;
    return c <= 0 ? 0.0 : c;
}

// The concentration from the column factors and the transverse factor Ty.
inline double concentration(const ColumnFactors& f, double Ty)
{
    const double Tz = f.Tz.get();
    return concentration(f.source, Ty, Tz, f.divisor);
}

// The transverse factor at lateral offset y of a column.
inline double transverseFactor(const ColumnFactors& f, float y, float halfYs)
{
    return f.noLateralSpread ? unspreadFactor(y, halfYs) : spreadFactor(y, halfYs, f.Wy);
}

// The same for a source of zones: the zones' factors weighted by their steps of concentration
// (PointParameters.h), the one place where the zones superpose.
inline double zonedTransverseFactor(const ColumnFactors& f, float y, const ZoneSpreads& zones)
{
    double sum = 0;
    for (int i = 0; i < zones.count; ++i)
        sum += zones.zone[i].weight * transverseFactor(f, y, zones.zone[i].halfWidth);
    return sum;
}

// The transverse factor of the constants' source: one rectangle, or its zones.
template <class Constants>
inline double transverseFactor(const ColumnFactors& f, float y, const Constants& c)
{
    if (!c.zones.active()) [[likely]]
        return transverseFactor(f, y, c.halfYs);
    return zonedTransverseFactor(f, y, c.zones);
}

// x is double for the search distances and single precision for the observation point, so that
// αy·x and αz·x are formed in the precision of the point.
template <class X = double>
inline ColumnFactors finishColumn(float ay, float az, float Zs, std::type_identity_t<X> x, float z,
                                  Deferred<double> source, double divisor)
{
    using namespace checked;
    ColumnFactors f;
    f.source = source;
    f.Wy = 2 * root(mul(ay, x));
    f.noLateralSpread = f.Wy == 0 && x != 0;
    f.Tz = defer([&] { return spreadFactorAt(z, Zs, 2 * root(mul(az, x)), x); });
    f.divisor = divisor;
    return f;
}

// ---- First-order biodegradation -------------------------------------------------------------

struct FirstOrderConstants {
    static constexpr double divisor = 8;
    double Q = 0;          // (1 + 4·(λ - Ks)·αx / v')^0.5
    double D = 0;          // 2·(αx·v'·t)^0.5
    double vtQ = 0;        // (v'·t)·Q
    double onePlusQ = 0, oneMinusQ = 0;
    Deferred<float> twoAx;        // 2·αx
    Deferred<double> sourceDecay; // C0·exp(-Ks·t)
    float ay = 0, az = 0, halfYs = 0, Zs = 0;
    bool steadySource = false;    // Ks = 0
    ZoneSpreads zones;            // a source of zones; inactive for one rectangle
};

inline FirstOrderConstants firstOrderConstants(float vp, float ax, float ay, float az, float t, float lambda,
                                               float Ys, float Zs, double C0, float Ks)
{
    using namespace checked;
    FirstOrderConstants c;
    c.Q = root(add(1, div(mul(mul(4, sub(lambda, Ks)), ax), vp)));
    c.D = 2 * root(mul(mul(ax, vp), t));
    c.vtQ = mul(mul(vp, t), c.Q);
    c.onePlusQ = 1 + c.Q;
    c.oneMinusQ = 1 - c.Q;
    c.twoAx = defer([&] { return mul(2, ax); });
    c.sourceDecay = defer([&] { return mul(C0, exp(mul(-Ks, t))); });
    c.ay = ay;
    c.az = az;
    c.halfYs = Ys / 2;
    c.Zs = Zs;
    c.steadySource = Ks == 0;
    return c;
}

// Steps up to the longitudinal term: (C0·exp(-Ks·t))·S, to be used after the spreads.
template <class X = double>
inline Deferred<double> sourceTerm(const FirstOrderConstants& c, std::type_identity_t<X> x)
{
    using namespace checked;
    ErfcFactor E1;
    ErfcFactor E2;
    erfcArguments(x, c.vtQ, c.D, E1, E2);
    // X2·E2 with X2 = exp(x·(1 + Q)/(2·αx)), dropped where E2 is exactly 0 and X2 finite; then X1·E1.
    const double X2E2 = expErfcTerm([] { return 1.0; }, [&] { return div(mul(x, c.onePlusQ), c.twoAx.get()); }, E2);
    const double X1E1 = expErfcProduct(1, div(mul(x, c.oneMinusQ), c.twoAx.get()), E1);
    const double S = add(X1E1, X2E2);
    return defer([&] { return mul(c.sourceDecay.get(), S); });
}

// ---- Zero-order biodegradation --------------------------------------------------------------

struct ZeroOrderConstants {
    static constexpr double divisor = 4;
    double D = 0;                 // 2·(αx·v'·t)^0.5
    float vpt = 0;                // v'·t
    float t = 0, ax = 0;
    double C0 = 0;
    Deferred<float> twoVp;        // 2·v'
    Deferred<float> gammaOverR;   // γ / R, R = v / v'
    Deferred<double> ut;          // u·t, u = v'·(1 - 4·Ks·αx / v')^0.5
    Deferred<double> vpMinusU, vpPlusU;
    Deferred<float> twoAxVp;      // (2·αx)·v'
    Deferred<double> decay;       // exp(-Ks·t)
    float ay = 0, az = 0, halfYs = 0, Zs = 0;
    ZoneSpreads zones;            // always inactive: zones need first-order decay (DecayConstants.h)
};

inline ZeroOrderConstants zeroOrderConstants(float v, float vp, float ax, float ay, float az, float t,
                                             float gamma, float Ys, float Zs, double C0, float Ks)
{
    using namespace checked;
    ZeroOrderConstants c;
    const float R = div(v, vp);
    c.D = 2 * root(mul(mul(ax, vp), t));
    c.vpt = mul(vp, t);
    c.t = t;
    c.ax = ax;
    c.C0 = C0;
    c.twoVp = defer([&] { return mul(2, vp); });
    c.gammaOverR = defer([&] { return div(gamma, R); });
    const Deferred<double> u = defer([&] { return mul(vp, root(sub(1, div(mul(mul(4, Ks), ax), vp)))); });
    c.ut = defer([&] { return mul(u.get(), t); });
    c.vpMinusU = defer([&] { return sub(vp, u.get()); });
    c.vpPlusU = defer([&] { return add(vp, u.get()); });
    c.twoAxVp = defer([&] { return mul(mul(2, ax), vp); });
    c.decay = defer([&] { return exp(mul(-Ks, t)); });
    c.ay = ay;
    c.az = az;
    c.halfYs = Ys / 2;
    c.Zs = Zs;
    return c;
}

// Steps up to L = C0·A - P. With x in single precision, x ± v'·t and x/αx are too.
template <class X = double>
inline Deferred<double> sourceTerm(const ZeroOrderConstants& c, std::type_identity_t<X> x)
{
    using namespace checked;
    ErfcFactor E1;
    ErfcFactor E2;
    erfcArguments(x, c.vpt, c.D, E1, E2);

    // Biodegradation term B; exp(x/αx) is dropped where E2 is exactly 0 far ahead of the front
    // (and the product with it finite).
    const float twoVp = c.twoVp.get();
    const auto ahead = div(add(x, c.vpt), twoVp);
    const double lead = expErfcTerm([&] { return ahead; }, [&] { return div(x, c.ax); }, E2);
    const double B = add(sub(c.t, lead), mul(div(sub(x, c.vpt), twoVp), E1.value));
    const double P = mul(c.gammaOverR.get(), B);

    // A with (0.5·G1)·F1 and (0.5·G2)·F2, the latter dropped as the lead above.
    ErfcFactor F1;
    ErfcFactor F2;
    erfcArguments(x, c.ut.get(), c.D, F1, F2);
    const double G1exponent = div(mul(c.vpMinusU.get(), x), c.twoAxVp.get());
    const double second =
        expErfcTerm([] { return 0.5; }, [&] { return div(mul(c.vpPlusU.get(), x), c.twoAxVp.get()); }, F2);
    const double A = mul(c.decay.get(), add(expErfcProduct(0.5, G1exponent, F1), second));
    return Deferred<double>::of(sub(mul(c.C0, A), P));
}

// ---- One point ------------------------------------------------------------------------------

template <class X = double, class Constants>
inline ColumnFactors columnFactors(const Constants& c, std::type_identity_t<X> x, float z)
{
    return finishColumn<X>(c.ay, c.az, c.Zs, x, z, sourceTerm<X>(c, x), Constants::divisor);
}

template <class X = double, class Constants>
inline double pointConcentration(const Constants& c, std::type_identity_t<X> x, float y, float z)
{
    const ColumnFactors f = columnFactors<X>(c, x, z);
    return concentration(f, transverseFactor(f, y, c));
}

// On the centre line (y = 0, z = 0), as the length searches evaluate: the same operations as
// pointConcentration(c, x, 0, 0). Where neither spread can fail, their two Erfc evaluations run
// side by side.
template <class Constants>
inline double centerlineConcentration(const Constants& c, double x)
{
    using namespace checked;
    if (c.zones.active())
        return pointConcentration(c, x, 0.0f, 0.0f);
    const Deferred<double> source = sourceTerm(c, x);
    const double Wy = 2 * root(mul(c.ay, x));
    const double vertical = c.az * x;
    if (Wy > 0 && vertical > 0 && std::isfinite(vertical)) {
        const double Wz = 2 * std::sqrt(vertical);
        const double qy = (0.0f + c.halfYs) / Wy;
        const double qz = (0.0f + c.Zs) / Wz;
        if (std::fabs(qy) < 1e18 && std::fabs(qz) < 1e18) {
            double my;
            double mz;
            erfcMagnitude2(std::fabs(qy), std::fabs(qz), my, mz);
            const double Ty = (1 - erfcFromMagnitude(qy, my)) - (1 - erfcFromMagnitude(-qy, my));
            const double Tz = (1 - erfcFromMagnitude(qz, mz)) - (1 - erfcFromMagnitude(-qz, mz));
            return concentration(source, Ty, Tz, Constants::divisor);
        }
    }
    const ColumnFactors f = finishColumn(c.ay, c.az, c.Zs, x, 0.0f, source, Constants::divisor);
    return concentration(f, transverseFactor(f, 0.0f, c.halfYs));
}

}  // namespace kestrava::detail
