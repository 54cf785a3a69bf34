// The point solutions transcribed step by step as the model's formulas are written, without
// failure checks and without any sharing of factors: the yardstick for the bit-identity tests of
// ConcFirstOrder / ConcZeroOrder and of the searches and area counts built from their factors.
// Only for arguments at which no step fails.
#pragma once

#include "ModelInputs.h"

#include <cmath>

namespace kestrava::testing::written {

inline double erfc(double x)
{
    const double z = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.5 * z);
    double p = -0.82215223 + 0.17087277 * t;
    for (double c : {1.48851587, -1.13520398, 0.27886807, -0.18628806, 0.09678418, 0.37409196, 1.00002368})
        p = c + p * t;
    const float e = static_cast<float>((-z * z - 1.26551223) + p * t);
    const double ans = std::exp(static_cast<double>(e)) * t;
    return x < 0 ? 2 - ans : ans;
}

inline double erf(double x) { return 1 - erfc(x); }

// Roots and exponentials are double precision whatever their argument (std::sqrt and std::exp of
// a float would stay single).
inline double root(double v) { return std::sqrt(v); }
inline double expd(double v) { return std::exp(v); }

inline double concFirstOrder(const PointArgs& a)
{
    const double Q = root(1 + 4 * (a.rate - a.Ks) * a.ax / a.vp);
    const double D = 2 * root(a.ax * a.vp * a.t);
    const double E1 = erfc((a.x - (a.vp * a.t) * Q) / D);
    const double E2 = erfc((a.x + (a.vp * a.t) * Q) / D);
    const double X2 = E2 != 0 ? expd(a.x * (1 + Q) / (2 * a.ax)) : 0;
    const double X1 = expd(a.x * (1 - Q) / (2 * a.ax));
    const double S = X1 * E1 + X2 * E2;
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
    const double E2 = erfc((a.x + a.vp * a.t) / D);
    const double lead = E2 != 0 ? ((a.x + a.vp * a.t) / (2 * a.vp)) * expd(a.x / a.ax) * E2 : 0;
    const double B = (a.t - lead) + ((a.x - a.vp * a.t) / (2 * a.vp)) * E1;
    const double P = (a.rate / R) * B;
    const double u = a.vp * root(1 - 4 * a.Ks * a.ax / a.vp);
    const double F1 = erfc((a.x - u * a.t) / D);
    const double F2 = erfc((a.x + u * a.t) / D);
    const double G1 = expd((a.vp - u) * a.x / ((2 * a.ax) * a.vp));
    const double G2 = F2 != 0 ? expd((a.vp + u) * a.x / ((2 * a.ax) * a.vp)) : 0;
    const double A = expd(-a.Ks * a.t) * ((0.5 * G1) * F1 + (F2 != 0 ? (0.5 * G2) * F2 : 0.0));
    const double L = a.C0 * A - P;
    const double Ty = erf((a.y + a.Ys / 2) / (2 * root(a.ay * a.x))) - erf((a.y - a.Ys / 2) / (2 * root(a.ay * a.x)));
    const double Tz = erf((a.z + a.Zs) / (2 * root(a.az * a.x))) - erf((a.z - a.Zs) / (2 * root(a.az * a.x)));
    const double C = ((L * Ty) * Tz) / 4;
    return C <= 0 ? 0 : C;
}

}  // namespace kestrava::testing::written
