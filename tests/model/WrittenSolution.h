// The point solutions transcribed step by step as the model's formulas are written, without
// failure checks and without any sharing of factors: the yardstick for the bit-identity tests of
// ConcFirstOrder / ConcZeroOrder and of the searches and area counts built from their factors.
// Only for arguments at which no step fails.
#pragma once

#include "ModelInputs.h"

#include <cmath>

namespace kestrava::testing::written {

// The fit erfc(z) = exp(e)·t for z = |x|, with its exponent e rounded to single precision.
struct ErfcParts {
    float e;
    double t;
};

inline ErfcParts erfcParts(double z)
{
    const double t = 1.0 / (1.0 + 0.5 * z);
    double p = -0.82215223 + 0.17087277 * t;
    for (double c : {1.48851587, -1.13520398, 0.27886807, -0.18628806, 0.09678418, 0.37409196, 1.00002368})
        p = c + p * t;
    return {static_cast<float>((-z * z - 1.26551223) + p * t), t};
}

inline double erfc(double x)
{
    const ErfcParts f = erfcParts(std::fabs(x));
    const double ans = std::exp(static_cast<double>(f.e)) * f.t;
    return x < 0 ? 2 - ans : ans;
}

inline double erf(double x) { return 1 - erfc(x); }

// Roots and exponentials are double precision whatever their argument (std::sqrt and std::exp of
// a float would stay single).
inline double root(double v) { return std::sqrt(v); }
inline double expd(double v) { return std::exp(v); }

// (coef·exp(a))·erfc(q) as written; where coef·exp(a) exceeds the double range (q > 0 far ahead
// of the front) as coef·(exp(a + e)·t) with the fit's parts, the same product without the overflow.
inline double expErfc(double coef, double a, double q)
{
    const double scaled = coef * expd(a);
    if (std::isfinite(scaled))
        return scaled * erfc(q);
    const ErfcParts f = erfcParts(std::fabs(q));
    return coef * (expd(a + static_cast<double>(f.e)) * f.t);
}

inline double concFirstOrder(const PointArgs& a)
{
    const double Q = root(1 + 4 * (a.rate - a.Ks) * a.ax / a.vp);
    const double D = 2 * root(a.ax * a.vp * a.t);
    const double q1 = (a.x - (a.vp * a.t) * Q) / D;
    const double q2 = (a.x + (a.vp * a.t) * Q) / D;
    const double S = expErfc(1, a.x * (1 - Q) / (2 * a.ax), q1) + expErfc(1, a.x * (1 + Q) / (2 * a.ax), q2);
    const double Wy = 2 * root(a.ay * a.x);
    const double Ty = erf((a.y + a.Ys / 2) / Wy) - erf((a.y - a.Ys / 2) / Wy);
    const double Wz = 2 * root(a.az * a.x);
    const double Tz = erf((a.z + a.Zs) / Wz) - erf((a.z - a.Zs) / Wz);
    const double F = expd(-a.Ks * a.t);
    const double C = ((((a.C0 * F) * S) * Ty) * Tz) / 8;
    return C <= 0 ? 0 : C;
}

inline double concZeroOrder(const PointArgs& a)
{
    const float R = a.v / a.vp;
    const double D = 2 * root(a.ax * a.vp * a.t);
    const double E1 = erfc((a.x - a.vp * a.t) / D);
    const double lead = expErfc((a.x + a.vp * a.t) / (2 * a.vp), a.x / a.ax, (a.x + a.vp * a.t) / D);
    const double B = (a.t - lead) + ((a.x - a.vp * a.t) / (2 * a.vp)) * E1;
    const double P = (a.rate / R) * B;
    const double u = a.vp * root(1 - 4 * a.Ks * a.ax / a.vp);
    const double G1F1 = expErfc(0.5, (a.vp - u) * a.x / ((2 * a.ax) * a.vp), (a.x - u * a.t) / D);
    const double G2F2 = expErfc(0.5, (a.vp + u) * a.x / ((2 * a.ax) * a.vp), (a.x + u * a.t) / D);
    const double A = expd(-a.Ks * a.t) * (G1F1 + G2F2);
    const double L = a.C0 * A - P;
    const double Ty = erf((a.y + a.Ys / 2) / (2 * root(a.ay * a.x))) - erf((a.y - a.Ys / 2) / (2 * root(a.ay * a.x)));
    const double Tz = erf((a.z + a.Zs) / (2 * root(a.az * a.x))) - erf((a.z - a.Zs) / (2 * root(a.az * a.x)));
    const double C = ((L * Ty) * Tz) / 4;
    return C <= 0 ? 0 : C;
}

}  // namespace kestrava::testing::written
