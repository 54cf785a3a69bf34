/*
 * Evaluates the concentration at one point by forming the constants for the decay order and
 * handing them, with the point, to the shared factor chain. Each call therefore does exactly the
 * operations that the scans do per point, and fails at the same operation.
 */
#include "model/PointSolution.h"

#include "model/PointFactors.h"

namespace kestrava {

// v is unnamed because the first-order solution depends on velocity only through vp; it stays in
// the list to keep the shared argument layout.
double ConcFirstOrder(float /*v*/, float vp, float ax, float ay, float az, float t, float lambda, double x, float y,
                      float z, float Ys, float Zs, double C0, float Ks)
{
    const auto c = detail::firstOrderConstants(vp, ax, ay, az, t, lambda, Ys, Zs, C0, Ks);
    return detail::pointConcentration(c, x, y, z);
}

// Here v is used: zero order divides γ by the retardation R = v / vp.
double ConcZeroOrder(float v, float vp, float ax, float ay, float az, float t, float gamma, double x, float y, float z,
                     float Ys, float Zs, double C0, float Ks)
{
    const auto c = detail::zeroOrderConstants(v, vp, ax, ay, az, t, gamma, Ys, Zs, C0, Ks);
    return detail::pointConcentration(c, x, y, z);
}

double ConcFirstOrderAtPoint(float /*v*/, float vp, float ax, float ay, float az, float t, float lambda, float x,
                             float y, float z, float Ys, float Zs, double C0, float Ks)
{
    const auto c = detail::firstOrderConstants(vp, ax, ay, az, t, lambda, Ys, Zs, C0, Ks);
    return detail::pointConcentration<float>(c, x, y, z);
}

double ConcZeroOrderAtPoint(float v, float vp, float ax, float ay, float az, float t, float gamma, float x, float y,
                            float z, float Ys, float Zs, double C0, float Ks)
{
    const auto c = detail::zeroOrderConstants(v, vp, ax, ay, az, t, gamma, Ys, Zs, C0, Ks);
    return detail::pointConcentration<float>(c, x, y, z);
}

}  // namespace kestrava
