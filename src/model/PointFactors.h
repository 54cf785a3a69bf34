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

#include "model/CheckedMath.h"
#include "model/ErfcCore.h"

#include <cmath>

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
    const double qa = div(add(o, e), W);
    const double qb = div(sub(o, e), W);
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

// What one distance x (and depth z) contributes; the same shape for both decay orders.
struct ColumnFactors {
    Deferred<double> source;  // first order: (C0·exp(-Ks·t))·S; zero order: C0·A - P
    double Wy = 0;            // 2·(αy·x)^0.5, the transverse spread
    Deferred<double> Tz;      // vertical factor at z
    double divisor = 8;       // 8 first order, 4 zero order
};

// The concentration from the column factors and the transverse factor Ty; never negative.
inline double concentration(const ColumnFactors& f, double Ty)
{
    using namespace checked;
    const double Tz = f.Tz.get();
    const double c = mul(mul(f.source.get(), Ty), Tz) / f.divisor;
    return c <= 0 ? 0.0 : c;
}

inline ColumnFactors finishColumn(float ay, float az, float Zs, double x, float z, Deferred<double> source,
                                  double divisor)
{
    using namespace checked;
    ColumnFactors f;
    f.source = source;
    f.Wy = 2 * root(mul(ay, x));
    f.Tz = defer([&] { return spreadFactor(z, Zs, 2 * root(mul(az, x))); });
    f.divisor = divisor;
    return f;
}

// ---- First-order biodegradation -------------------------------------------------------------

struct FirstOrderConstants {
    double Q = 0;          // (1 + 4·(λ - Ks)·αx / v')^0.5
    double D = 0;          // 2·(αx·v'·t)^0.5
    double vtQ = 0;        // (v'·t)·Q
    double onePlusQ = 0, oneMinusQ = 0;
    Deferred<float> twoAx;        // 2·αx
    Deferred<double> sourceDecay; // C0·exp(-Ks·t)
    float ay = 0, az = 0, halfYs = 0, Zs = 0;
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
    return c;
}

inline ColumnFactors columnFactors(const FirstOrderConstants& c, double x, float z)
{
    using namespace checked;
    const double E1 = erfc(div(sub(x, c.vtQ), c.D));
    const double E2 = erfc(div(add(x, c.vtQ), c.D));
    // Far ahead of the front E2 is exactly 0 while its exponential grows beyond any range.
    const double X2 = E2 != 0 ? exp(div(mul(x, c.onePlusQ), c.twoAx.get())) : 0.0;
    const double X1 = exp(div(mul(x, c.oneMinusQ), c.twoAx.get()));
    const double S = add(mul(X1, E1), mul(X2, E2));
    const Deferred<double> source = defer([&] { return mul(c.sourceDecay.get(), S); });
    return finishColumn(c.ay, c.az, c.Zs, x, z, source, 8);
}

// ---- Zero-order biodegradation --------------------------------------------------------------

struct ZeroOrderConstants {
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

inline ColumnFactors columnFactors(const ZeroOrderConstants& c, double x, float z)
{
    using namespace checked;
    const double E1 = erfc(div(sub(x, c.vpt), c.D));
    const double E2 = erfc(div(add(x, c.vpt), c.D));

    // Biodegradation term B; exp(x/αx) is skipped where E2 is exactly 0, far ahead of the front.
    const float twoVp = c.twoVp.get();
    const double ahead = div(add(x, c.vpt), twoVp);
    const double lead = E2 != 0 ? mul(mul(ahead, exp(div(x, c.ax))), E2) : 0.0;
    const double B = add(sub(c.t, lead), mul(div(sub(x, c.vpt), twoVp), E1));
    const double P = mul(c.gammaOverR.get(), B);

    const double ut = c.ut.get();
    const double F1 = erfc(div(sub(x, ut), c.D));
    const double F2 = erfc(div(add(x, ut), c.D));
    const double G1 = exp(div(mul(c.vpMinusU.get(), x), c.twoAxVp.get()));
    const double second = F2 != 0 ? mul(mul(0.5, exp(div(mul(c.vpPlusU.get(), x), c.twoAxVp.get()))), F2) : 0.0;
    const double A = mul(c.decay.get(), add(mul(mul(0.5, G1), F1), second));
    const double L = sub(mul(c.C0, A), P);
    return finishColumn(c.ay, c.az, c.Zs, x, z, Deferred<double>::of(L), 4);
}

// ---- One point ------------------------------------------------------------------------------

template <class Constants>
inline double pointConcentration(const Constants& c, double x, float y, float z)
{
    const ColumnFactors f = columnFactors(c, x, z);
    return concentration(f, spreadFactor(y, c.halfYs, f.Wy));
}

// On the centre line (y = 0, z = 0), as the length searches evaluate.
template <class Constants>
inline double centerlineConcentration(const Constants& c, double x)
{
    return pointConcentration(c, x, 0.0f, 0.0f);
}

}  // namespace kestrava::detail
