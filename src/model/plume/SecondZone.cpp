// The second-zone solutions solve the point solutions for the source concentration. They share
// the forward solutions' factors operation for operation (same groups, same precision), so that
// ConcFirstOrder(..., Zone2ConcFirstOrder(..., C, ...), ...) gives C back to rounding.
#include "model/plume/SecondZone.h"

#include "model/solutions/PointFactors.h"

#include <type_traits>
#include <variant>

namespace kestrava {

using namespace checked;
using detail::erfc;
using detail::erfcArguments;
using detail::ErfcFactor;
using detail::expErfcTerm;
using detail::spreadFactorAt;

double Zone2ConcFirstOrder(const Transport& tr, const Source& source, FirstOrderDecay decay, const Point& p, double C)
{
    const float vp = tr.vp, ax = tr.ax, ay = tr.ay, az = tr.az, t = tr.t;
    const float Ys = source.Ys, Zs = source.Zs, Ks = source.Ks;
    const float lambda = decay.lambda;
    const double x = p.x;
    const float y = p.y, z = p.z;
    const double s = root(add(1, div(mul(mul(4, sub(lambda, Ks)), ax), vp)));
    const float twoAx = mul(2, ax);
    const double e1Exponent = div(mul(x, 1 - s), twoAx);
    const double e2Exponent = div(mul(x, 1 + s), twoAx);
    const double D = 2 * root(mul(mul(ax, vp), t));
    // As written, both exponentials come before the division by D.
    if (D == 0 && (std::isinf(std::exp(e1Exponent)) || std::isinf(std::exp(e2Exponent))))
        fail(ErrorNumber::Overflow);
    const double vts = mul(mul(vp, t), s);
    ErfcFactor F1;
    ErfcFactor F2;
    erfcArguments(x, vts, D, F1, F2);
    // E2·F2 is dropped where F2 is exactly 0 far ahead of the front (and E2 finite).
    const double second = expErfcTerm([] { return 1.0; }, [&] { return e2Exponent; }, F2);
    const double X = add(expErfcProduct(1, e1Exponent, F1), second);
    const double Y = spreadFactorAt(y, Ys / 2, 2 * root(mul(ay, x)), x);
    const double Z = spreadFactorAt(z, Zs, 2 * root(mul(az, x)), x);
    return div(mul(8, C), mul(mul(mul(exp(mul(-Ks, t)), X), Y), Z));
}

double Zone2ConcZeroOrder(const Transport& tr, const Source& source, ZeroOrderDecay biodegradation, const Point& p,
                          double C)
{
    const float v = tr.v, vp = tr.vp, ax = tr.ax, ay = tr.ay, az = tr.az, t = tr.t;
    const float Ys = source.Ys, Zs = source.Zs, Ks = source.Ks;
    const float gamma = biodegradation.gamma;
    const double x = p.x;
    const float y = p.y, z = p.z;
    const double u = mul(vp, root(sub(1, div(mul(mul(4, Ks), ax), vp))));
    const double D = 2 * root(mul(mul(ax, vp), t));
    const float twoAxVp = mul(mul(2, ax), vp);

    // Xs: the source part; its second product is dropped where Erfc((x + u·t)/D) is exactly 0 (and
    // the exponential finite).
    const double decay = exp(mul(-Ks, t));
    const double ut = mul(u, t);
    const double G1exponent = div(mul(sub(vp, u), x), twoAxVp);
    if (D == 0 && std::isinf(std::exp(G1exponent)))
        fail(ErrorNumber::Overflow);  // as written, G1 comes before the division by D
    ErfcFactor F1;
    ErfcFactor F2;
    erfcArguments(x, ut, D, F1, F2);
    const double second = expErfcTerm([] { return 0.5; }, [&] { return div(mul(add(vp, u), x), twoAxVp); }, F2);
    const double Xs = mul(decay, add(expErfcProduct(0.5, G1exponent, F1), second));

    // T: the biodegradation part; exp(x/αx) dropped likewise where Erfc((x + v·t)/D) is exactly 0.
    const float vt = mul(vp, t);
    const float twoVp = mul(2, vp);
    ErfcFactor E2;
    E2.q = div(add(x, vt), D);
    E2.value = erfc(E2.q);
    const double lead = expErfcTerm([&] { return div(add(x, vt), twoVp); }, [&] { return div(x, ax); }, E2);
    const double T = add(sub(t, lead), mul(div(sub(x, vt), twoVp), erfc(div(sub(x, vt), D))));

    const float G = div(gamma, div(v, vp));
    const double Y = spreadFactorAt(y, Ys / 2, 2 * root(mul(ay, x)), x);
    const double Z = spreadFactorAt(z, Zs, 2 * root(mul(az, x)), x);
    return div(add(div(mul(4, C), mul(Y, Z)), mul(G, T)), Xs);
}

double Zone2Concentration(const Transport& tr, const Source& source, const Decay& decay, const Point& p, double C)
{
    return std::visit(
        [&](const auto& d) {
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, FirstOrderDecay>)
                return Zone2ConcFirstOrder(tr, source, d, p, C);
            else
                return Zone2ConcZeroOrder(tr, source, d, p, C);
        },
        decay);
}

}  // namespace kestrava
