// The second-zone solutions solve the point solutions for the source concentration. They share
// the forward solutions' factors operation for operation (same groups, same precision), so that
// ConcFirstOrder(..., Zone2ConcFirstOrder(..., C, ...), ...) gives C back to rounding.
#include "model/SecondZone.h"

#include "model/PointFactors.h"

namespace kestrava {

using namespace checked;
using detail::erfc;
using detail::spreadFactor;

double Zone2ConcFirstOrder(float /*v*/, float vp, float ax, float ay, float az, float t, float lambda, double x,
                           float y, float z, float Ys, float Zs, double C, float Ks)
{
    const double s = root(add(1, div(mul(mul(4, sub(lambda, Ks)), ax), vp)));
    const float twoAx = mul(2, ax);
    const double E1 = exp(div(mul(x, 1 - s), twoAx));
    // E2 is formed only where the error-function factor it multiplies is non-zero; far ahead of
    // the front it exceeds the double range while that factor is exactly 0.
    const double e2Exponent = div(mul(x, 1 + s), twoAx);
    const bool e2Overflows = std::isinf(std::exp(e2Exponent));
    const double D = 2 * root(mul(mul(ax, vp), t));
    if (e2Overflows && D == 0)
        fail(ErrorNumber::Overflow);  // the overflow comes before the division by D
    const double vts = mul(mul(vp, t), s);
    const double F1 = erfc(div(sub(x, vts), D));
    const double F2 = erfc(div(add(x, vts), D));
    const double second = F2 != 0 ? mul(exp(e2Exponent), F2) : 0.0;
    const double X = add(mul(E1, F1), second);
    const double Y = spreadFactor(y, Ys / 2, 2 * root(mul(ay, x)));
    const double Z = spreadFactor(z, Zs, 2 * root(mul(az, x)));
    return div(mul(8, C), mul(mul(mul(exp(mul(-Ks, t)), X), Y), Z));
}

double Zone2ConcZeroOrder(float v, float vp, float ax, float ay, float az, float t, float gamma, double x, float y,
                          float z, float Ys, float Zs, double C, float Ks)
{
    const double u = mul(vp, root(sub(1, div(mul(mul(4, Ks), ax), vp))));
    const double D = 2 * root(mul(mul(ax, vp), t));
    const float twoAxVp = mul(mul(2, ax), vp);

    // Xs: the source part; its second exponential is formed only where Erfc((x + u·t)/D) is non-zero.
    const double decay = exp(mul(-Ks, t));
    const double ut = mul(u, t);
    const double G1 = exp(div(mul(sub(vp, u), x), twoAxVp));
    const double F1 = erfc(div(sub(x, ut), D));
    const double F2 = erfc(div(add(x, ut), D));
    const double second = F2 != 0 ? mul(mul(0.5, exp(div(mul(add(vp, u), x), twoAxVp))), F2) : 0.0;
    const double Xs = mul(decay, add(mul(mul(0.5, G1), F1), second));

    // T: the biodegradation part; exp(x/αx) likewise only where Erfc((x + v·t)/D) is non-zero.
    const float vt = mul(vp, t);
    const float twoVp = mul(2, vp);
    const double E2 = erfc(div(add(x, vt), D));
    const double lead = E2 != 0 ? mul(mul(div(add(x, vt), twoVp), exp(div(x, ax))), E2) : 0.0;
    const double T = add(sub(t, lead), mul(div(sub(x, vt), twoVp), erfc(div(sub(x, vt), D))));

    const float G = div(gamma, div(v, vp));
    const double Y = spreadFactor(y, Ys / 2, 2 * root(mul(ay, x)));
    const double Z = spreadFactor(z, Zs, 2 * root(mul(az, x)));
    return div(add(div(mul(4, C), mul(Y, Z)), mul(G, T)), Xs);
}

}  // namespace kestrava
