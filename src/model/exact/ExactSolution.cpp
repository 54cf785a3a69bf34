#include "model/exact/ExactSolution.h"

#include "core/RunError.h"
#include "core/StopRequest.h"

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
// Pieces of the integral over u wider than this ratio are cut geometrically, over 40 decades of u
// at most (kMaxPieces bounds the pieces that needs).
constexpr double kGeometricRatio = 16;
constexpr std::size_t kMaxPieces = 64;

using Quadrature = boost::math::quadrature::gauss_kronrod<double, 31>;

// The adaptive Gauss–Kronrod rule of Boost 1.74 judges (and reports) its error in the units of the
// piece mapped onto [−1, 1], without the factor of its half-width: a narrow piece looks far less
// accurate than it is and a wide one more. Each piece is therefore handed to it already mapped.
template <class F>
double integratePiece(const F& f, double lo, double hi, unsigned depth, double tolerance, double* error = nullptr)
{
    const double mid = lo + (hi - lo) / 2;
    const double half = (hi - lo) / 2;
    auto mapped = [&](double s) { return half * f(mid + half * s); };
    return Quadrature::integrate(mapped, -1.0, 1.0, depth, tolerance, error);
}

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

void ExactWorkLimit::spend() const
{
    if (stopRequested_ && stopRequested_())
        throw RunCancelled();
    if (used_.fetch_add(1, std::memory_order_relaxed) >= limit_)
        throw ExactWorkExceeded(limit_);
}

ExactWorkExceeded::ExactWorkExceeded(long long evaluations)
    : std::runtime_error("Stopped after " + std::to_string(evaluations) +
                         " evaluations of the exact solution, the limit for one realisation")
{
}

ExactSolution::ExactSolution(const ExactSite& site, const ExactWorkLimit* work) : site_(site), work_(work)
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
    if (work_)
        work_->spend();
    const ExactSite& s = site_;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        invalid("the point is not finite");
    if (x < 0)
        invalid("it applies downstream of the source plane only (x >= 0), not at x = " + std::to_string(x) + " ft");
    // The transverse factor of the source, one rectangle or its zones.
    auto transverse = [&](double w) {
        if (!s.zones.active())
            return spread(y, s.Ys / 2, w);
        double sum = 0;
        for (int i = 0; i < s.zones.count; ++i)
            sum += s.zones.zone[i].weight * spread(y, s.zones.zone[i].halfWidth, w);
        return sum;
    };
    if (s.t <= 0)
        return x == 0 ? s.C0 * 0.25 * transverse(0) * spread(z, s.Zs, 0) : 0.0;
    // The limit x -> 0+: the kernel concentrates at τ -> 0, where the transverse factors are steps.
    const double sourcePlane = s.C0 * std::exp(-s.Ks * s.t) * 0.25 * transverse(0) * spread(z, s.Zs, 0);
    if (x == 0)
        return sourcePlane;

    // In τ the kernel τ^(−3/2)·exp(−(x − v′τ)²/(4·Dx·τ)) is a spike of width about x²/Dx near
    // τ = x²/(6·Dx) with a τ^(−3/2) tail over [0, t]: close to the source plane that spans more
    // decades than a bisecting quadrature resolves. With u = x/(2·√(Dx·τ)), i.e. τ = a/u² with
    // a = x²/(4·Dx), τ^(−3/2)·dτ = −(4·√Dx/x)·du and (x − v′τ)²/(4·Dx·τ) = (u − b/u)² with
    // b = x·v′/(4·Dx), so
    //   C = C0/(2·√π) · ∫ from u_t = √(a/t) to ∞ of exp(−Ks·(t − τ) − λ·τ − (u − b/u)²) · Y · Z du,
    // the transverse spreads 2·√(D·τ) being x·√(D/Dx)/u. Up to a constant the kernel is
    // exp(−u² − B/u²), B = b² + (λ − Ks)·a: for B > 0 it peaks at u* = B^(1/4) and falls from
    // there by exactly (u² − u*²)²/u²; for B <= 0 it falls at least as fast as exp(−u²).
    const double a = x * x / (4 * Dx_);
    const double b = x * s.vp / (4 * Dx_);
    const double spreadY = x * std::sqrt(s.ay / s.ax);
    const double spreadZ = x * std::sqrt(s.az / s.ax);
    auto integrand = [&](double u) {
        if (!(u > 0))
            return 0.0;
        const double tau = a / (u * u);
        const double d = u - b / u;
        const double kernel = std::exp(-s.Ks * (s.t - tau) - s.lambda * tau - d * d);
        if (kernel == 0)
            return 0.0;
        if (std::isinf(kernel))
            throw RunError(ErrorNumber::Overflow);
        return kernel * transverse(spreadY / u) * spread(z, s.Zs, spreadZ / u);
    };

    const double ut = std::sqrt(a / s.t);
    const double B = b * b + (s.lambda - s.Ks) * a;
    const double peak2 = B > 0 ? std::sqrt(B) : 0.0;  // u*²
    const double peak = std::max(std::sqrt(peak2), ut);
    // Where the kernel has fallen by `fall` below its peak on [u_t, ∞): before the peak (when it
    // lies beyond u_t) and after it.
    auto before = [&](double fall) { return (std::sqrt(fall + 4 * peak2) - std::sqrt(fall)) / 2; };
    const double fallAtPeak = peak > 0 ? (peak * peak - peak2) * (peak * peak - peak2) / (peak * peak) : 0.0;
    auto after = [&](double fall) {
        const double K = fallAtPeak + fall;
        return (std::sqrt(K) + std::sqrt(K + 4 * peak2)) / 2;
    };
    // The integral ends where the kernel has fallen by 750 (below the smallest double); below
    // `floor` it is under e^(−50) of its peak and one piece.
    const double end = after(750);
    const double floor = peak > ut ? std::max(ut, before(50)) : ut;
    // So close to the source plane (u_t or u*² below 1e-40: x far below 1e-30 ft at any site of
    // the field) that kMaxPieces could not span [floor, end], the τ beyond the spike weigh less
    // than 1e-20·C0 and C is the source plane's value within the accuracy promised (for rates
    // >= 0, and but at points within that distance of the source's edges).
    if (!(floor > 0) || end / floor > kGeometricRatio * 1e40)
        return sourcePlane;

    // The pieces: u_t; the points where the kernel has fallen by 50 and 4.5 (10 and 3 of its
    // widths) on either side of its peak; the peak; where each transverse erfc's argument is 1
    // (the edge of the source seen from the point); the end. Any piece from `floor` on that spans
    // more than a ratio kGeometricRatio is cut geometrically, for the slopes near u = 0 (the
    // kernel's rise and the transverse edges scale with x, the tail with 1).
    std::array<double, 8 + 2 * kMaxSourceZones> marks{};
    std::size_t m = 0;
    auto mark = [&](double c) {
        if (c > ut && c < end)
            marks[m++] = c;
    };
    if (peak > ut)
        for (double fall : {50.0, 4.5})
            mark(before(fall));
    mark(peak);
    for (double fall : {4.5, 50.0})
        mark(after(fall));
    auto markEdges = [&](double halfWidth) {
        for (double edge : {halfWidth - std::fabs(y), halfWidth + std::fabs(y)})
            if (edge != 0 && s.ay > 0)
                mark(spreadY / std::fabs(edge));
    };
    if (!s.zones.active())
        markEdges(s.Ys / 2);
    for (int i = 0; i < s.zones.count; ++i)
        markEdges(s.zones.zone[i].halfWidth);
    for (double edge : {s.Zs - std::fabs(z), s.Zs + std::fabs(z)})
        if (edge != 0 && s.az > 0)
            mark(spreadZ / std::fabs(edge));
    std::sort(marks.begin(), marks.begin() + m);
    marks[m++] = end;

    std::array<double, kMaxPieces + 1> cuts{};
    std::size_t n = 0;
    cuts[n++] = ut;
    for (std::size_t i = 0; i < m; ++i) {
        if (marks[i] <= cuts[n - 1])
            continue;
        while (cuts[n - 1] >= floor && marks[i] > kGeometricRatio * cuts[n - 1])
            cuts[n] = kGeometricRatio * cuts[n - 1], ++n;
        cuts[n++] = marks[i];
    }

    // A first look at every piece (one 31-point rule each) gives the size of the whole; each piece
    // is then refined to an error below kPieceTolerance of the whole, not of itself, so a piece
    // many orders of magnitude below the rest (the far side of the peak, values near underflow)
    // costs no refinement.
    std::array<double, kMaxPieces> firstLook{};
    double whole = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        firstLook[i] = integratePiece(integrand, cuts[i], cuts[i + 1], 0, kPieceTolerance);
        whole += firstLook[i];
    }
    double integral = 0;
    double error = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double pieceError = 0;
        const double tolerance =
            firstLook[i] > 0 ? std::max(kPieceTolerance, kPieceTolerance * whole / firstLook[i]) : kPieceTolerance;
        integral +=
            integratePiece(integrand, cuts[i], cuts[i + 1], kMaxDepth, std::min(tolerance, 0.1), &pieceError);
        error += pieceError;
    }
    const double prefactor = s.C0 / (2 * std::sqrt(std::numbers::pi));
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

double ExactConcFirstOrder(const Transport& tr, const Source& source, FirstOrderDecay decay, const Point& p, double C0)
{
    return ExactSolution({tr.vp, tr.ax, tr.ay, tr.az, tr.t, decay.lambda, source.Ys, source.Zs, C0, source.Ks,
                          source.zones})
        .concentration(p.x, p.y, p.z);
}

}  // namespace kestrava
