// The exact solution for a continuous rectangular source at the water table (Wexler 1992, USGS
// TWRI 3-B7, the form of Karanovic, Neville & Andrews 2007), integrated numerically:
//
//   C(x,y,z,t) = C0·x / (8·√(π·Dx)) · e^(−Ks·t) · ∫₀ᵗ τ^(−3/2) · exp((Ks − λ)·τ − (x − v′τ)² / (4·Dx·τ))
//                · [erfc((y − Ys/2)/(2√(Dy·τ))) − erfc((y + Ys/2)/(2√(Dy·τ)))]
//                · [erfc((z − Zs)/(2√(Dz·τ))) − erfc((z + Zs)/(2√(Dz·τ)))] dτ
//
// with v′ = v/R and D = α·v′ in each direction. A source of zones superposes the transverse
// factor as Domenico's solution does (PointParameters.h): Σ weight_i·[erfc((y − W_i/2)/…) − …]. The source is the plane x = 0, |y| <= Ys/2,
// 0 <= z <= Zs below the water table, at C0·e^(−Ks·t); first-order biodegradation only (a
// zero-order rate has no such solution).
//
// Unlike Domenico's approximation the integral keeps the longitudinal dispersion of the
// transverse spreading, so it is the reference the approximation is checked against. The
// integral is evaluated over u = x/(2·√(Dx·τ)), in which the longitudinal kernel has the same
// shape at every distance (down to the source plane, where it is a spike in τ), with adaptive
// Gauss–Kronrod quadrature (Boost.Math) on pieces split around its peak and the source's edges,
// to a relative accuracy of 1e-8 or better wherever C >= 1e-12·C0; erfc is the standard
// library's (not the Chebyshev fit of the point solutions).
//
// Units: ft, yr, mg/L, 1/yr. Failures are RunError: 11 when v′ or αx is 0 (no longitudinal
// dispersion coefficient), 5 for a point upstream of the source (x < 0), a negative
// dispersivity, source size, time or a non-finite input.
#pragma once

#include "model/solutions/PointParameters.h"

#include <atomic>
#include <functional>
#include <stdexcept>

namespace kestrava {

struct ExactSite {
    double vp = 0;      // retarded velocity v/R, ft/yr
    double ax = 0;      // dispersivities, ft
    double ay = 0;
    double az = 0;
    double t = 0;       // time since the source appeared, yr
    double lambda = 0;  // first-order biodegradation rate, 1/yr
    double Ys = 0;      // source width, ft (centred on y = 0)
    double Zs = 0;      // source thickness below the water table, ft
    double C0 = 0;      // source concentration at t = 0, mg/L
    double Ks = 0;      // source decay rate, 1/yr
    ZoneSpreads zones{};  // a source of zones (PointParameters.h): Ys is the outer width, C0 the inner zone's
};

// The work one run of the exact solution may do, shared by its solutions and threads. Each
// evaluation counts one, and the one past the limit raises ExactWorkExceeded; every evaluation
// also hears the stop (RunCancelled), so a run stops within one evaluation (a few milliseconds at
// most) even where its searches hear nothing for a long stretch. The count of a run is the same on
// any number of threads, so whether it exceeds the limit is too.
class ExactWorkLimit {
public:
    explicit ExactWorkLimit(long long evaluations, std::function<bool()> stopRequested = {})
        : limit_(evaluations), stopRequested_(std::move(stopRequested))
    {
    }
    void spend() const;
    long long limit() const { return limit_; }

private:
    mutable std::atomic<long long> used_{0};
    long long limit_;
    std::function<bool()> stopRequested_;
};

class ExactWorkExceeded : public std::runtime_error {
public:
    explicit ExactWorkExceeded(long long evaluations);
};

class ExactSolution {
public:
    // Checks the site once; every point then only checks its own coordinates. With a work limit,
    // every evaluation spends from it.
    explicit ExactSolution(const ExactSite& site, const ExactWorkLimit* work = nullptr);

    // Concentration in mg/L at (x, y, z), x >= 0 along the flow from the source plane, y across
    // it, z >= 0 down from the water table (the solution is even in y and z). At x = 0 it is the
    // source plane's own value: C0·e^(−Ks·t) inside the source, half of it on its edge, 0 outside.
    double concentration(double x, double y, double z) const;

    const ExactSite& site() const { return site_; }

private:
    ExactSite site_;
    const ExactWorkLimit* work_ = nullptr;
    double Dx_, Dy_, Dz_;
};

// One exact point evaluation with the parameters of ConcFirstOrder (the pore velocity tr.v is not
// used; tr.vp is the retarded velocity).
double ExactConcFirstOrder(const Transport& tr, const Source& source, FirstOrderDecay decay, const Point& p, double C0);

}  // namespace kestrava
