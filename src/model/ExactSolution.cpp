#include "model/ExactSolution.h"

#include "core/RunError.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace kestrava {
namespace {

// Each piece of the integral is refined until its estimated error is below this fraction of its
// L1 norm; the integrand is positive, so the sum meets the same relative bound. Two digits below
// the 1e-8 promised, for the error estimate's own uncertainty.
constexpr double kPieceTolerance = 1e-10;
constexpr unsigned kMaxDepth = 20;

[[noreturn]] void invalid(const std::string& what)
{
    throw RunError(ErrorNumber::InvalidArgument, "Exact solution: " + what);
}

void requireFiniteNonNegative(double value, const char* name)
{
    if (!std::isfinite(value))
        invalid(std::string(name) + " is not a finite number");
    if (value < 0)
        invalid(std::string(name) + " is negative");
}

// erfc((o − e)/w) − erfc((o + e)/w) for a source of half-size e centred on 0 (or its image about
// the water table), taken at |o| since it is even in o: in the form 2 − erfc − erfc inside the
// source, so neither form subtracts two values near 2. A spread of 0 is the source's own step:
// 2 inside, 1 on the edge, 0 outside.
double spread(double o, double e, double w)
{
    const double a = std::fabs(o);
    if (w == 0)
        return a < e ? 2.0 : (a == e ? 1.0 : 0.0);
    if (a < e)
        return 2.0 - std::erfc((e - a) / w) - std::erfc((a + e) / w);
    return std::erfc((a - e) / w) - std::erfc((a + e) / w);
}

}  // namespace

ExactSolution::ExactSolution(const ExactSite& site) : site_(site)
{
    requireFiniteNonNegative(site.vp, "the retarded velocity");
    requireFiniteNonNegative(site.ax, "the longitudinal dispersivity");
    requireFiniteNonNegative(site.ay, "the transverse dispersivity");
    requireFiniteNonNegative(site.az, "the vertical dispersivity");
    requireFiniteNonNegative(site.t, "the time");
    requireFiniteNonNegative(site.Ys, "the source width");
    requireFiniteNonNegative(site.Zs, "the source thickness");
    requireFiniteNonNegative(site.C0, "the source concentration");
    if (!std::isfinite(site.lambda))
        invalid("the first-order rate is not a finite number");
    if (!std::isfinite(site.Ks))
        invalid("the source decay rate is not a finite number");
    Dx_ = site.ax * site.vp;
    Dy_ = site.ay * site.vp;
    Dz_ = site.az * site.vp;
    if (!(Dx_ > 0))
        throw RunError(ErrorNumber::DivisionByZero,
                       "Exact solution: the longitudinal dispersion coefficient (alpha x times v/R) is 0");
}

double ExactSolution::concentration(double x, double y, double z) const
{
    const ExactSite& s = site_;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        invalid("the point is not finite");
    if (x < 0)
        invalid("it applies downstream of the source plane only (x >= 0), not at x = " + std::to_string(x) + " ft");
    if (s.t <= 0)
        return x == 0 ? s.C0 * 0.25 * spread(y, s.Ys / 2, 0) * spread(z, s.Zs, 0) : 0.0;
    const double sourceNow = s.C0 * std::exp(-s.Ks * s.t);
    // The limit x -> 0+: the kernel concentrates at τ -> 0, where the transverse factors are steps.
    if (x == 0)
        return sourceNow * 0.25 * spread(y, s.Ys / 2, 0) * spread(z, s.Zs, 0);

    // The integrand with e^(−Ks·t) taken inside, so no exponential overflows for a fast source
    // decay: τ^(−3/2)·exp(−Ks·(t − τ) − λ·τ − (x − v′τ)²/(4·Dx·τ))·Y(τ)·Z(τ).
    const double fourDx = 4 * Dx_;
    auto integrand = [&](double tau) {
        if (!(tau > 0))
            return 0.0;
        const double d = x - s.vp * tau;
        const double exponent = -s.Ks * (s.t - tau) - s.lambda * tau - d * d / (fourDx * tau) - 1.5 * std::log(tau);
        const double kernel = std::exp(exponent);
        if (kernel == 0)
            return 0.0;
        if (std::isinf(kernel))
            throw RunError(ErrorNumber::Overflow);
        const double Y = spread(y, s.Ys / 2, 2 * std::sqrt(Dy_ * tau));
        const double Z = spread(z, s.Zs, 2 * std::sqrt(Dz_ * tau));
        return kernel * Y * Z;
    };

    // The longitudinal kernel exp(−k·τ − (x − v′τ)²/(4·Dx·τ)), k = λ − Ks, peaks at
    // τ* = x/√(v′² + 4·Dx·k) with a width σ = √(2·Dx·τ*³)/x; far from the source that peak is
    // narrow beside [0, t], so the integral is split around it for the quadrature to find it.
    std::array<double, 8> cuts{};
    std::size_t n = 0;
    cuts[n++] = 0;
    const double q = s.vp * s.vp + fourDx * (s.lambda - s.Ks);
    if (q > 0) {
        const double peak = x / std::sqrt(q);
        const double sigma = std::sqrt(2 * Dx_ * peak * peak * peak) / x;
        for (double k : {-10.0, -3.0, 0.0, 3.0, 10.0}) {
            const double c = peak + k * sigma;
            if (c > cuts[n - 1] && c < s.t)
                cuts[n++] = c;
        }
    }
    cuts[n++] = s.t;

    // A first look at every piece (one 31-point rule each) gives the size of the whole; each piece
    // is then refined to an error below kPieceTolerance of the whole, not of itself, so a piece
    // many orders of magnitude below the rest (the far side of the peak, values near underflow)
    // costs no refinement.
    using Quadrature = boost::math::quadrature::gauss_kronrod<double, 31>;
    std::array<double, 8> firstLook{};
    double whole = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        firstLook[i] = Quadrature::integrate(integrand, cuts[i], cuts[i + 1], 0, kPieceTolerance);
        whole += firstLook[i];
    }
    double integral = 0;
    double error = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double pieceError = 0;
        const double tolerance =
            firstLook[i] > 0 ? std::max(kPieceTolerance, kPieceTolerance * whole / firstLook[i]) : kPieceTolerance;
        integral += Quadrature::integrate(integrand, cuts[i], cuts[i + 1], kMaxDepth, std::min(tolerance, 0.1),
                                          &pieceError);
        error += pieceError;
    }
    const double prefactor = s.C0 * x / (8 * std::sqrt(std::numbers::pi * Dx_));
    const double c = prefactor * integral;
    if (!std::isfinite(c))
        throw RunError(ErrorNumber::Overflow);
    // Where the answer matters the quadrature must have met its accuracy: say so rather than
    // return a number that may be wrong.
    if (c >= 1e-12 * s.C0 && prefactor * error > 1e-8 * c)
        throw RunError(ErrorNumber::Overflow, "Exact solution: the integral did not converge at x = " +
                                                  std::to_string(x) + " ft, y = " + std::to_string(y) + " ft");
    return c;
}

double ExactConcFirstOrder(float /*v*/, float vp, float ax, float ay, float az, float t, float lambda, double x,
                           float y, float z, float Ys, float Zs, double C0, float Ks)
{
    return ExactSolution({vp, ax, ay, az, t, lambda, Ys, Zs, C0, Ks}).concentration(x, y, z);
}

}  // namespace kestrava
