// Domenico-type solutions for a continuous rectangular source (width Ys centred on y = 0,
// thickness Zs) in uniform flow with three-dimensional dispersion, linear retardation,
// first- or zero-order biodegradation and optional first-order source decay.
//
// Argument order, shared with the second-zone solutions:
//   v  ground-water velocity Vel (ft/yr)      vp retarded velocity Vel / R (ft/yr)
//   ax, ay, az dispersivities (ft)            t  time (yr)
//   rate λ (1/yr) or γ (mg/L/yr)              x, y, z the point (ft)
//   Ys, Zs source width and thickness (ft)    C0 source concentration (mg/L)
//   Ks source decay rate (1/yr)
// The single-precision parameters carry the run state's single-precision inputs, so the groups
// formed only from them (4·(λ−Ks)·αx/v′, v′·t, Ys/2, ...) are rounded to single precision, while
// everything involving a root, an exponential or an error function is double.
//
// Failures are RunError: 5 for a negative root, 11 for a zero divisor (6 when the dividend is 0
// too), 6 for an exponential or product beyond the double range.
#pragma once

namespace kestrava {

// Concentration in mg/L, never negative.
double ConcFirstOrder(float v, float vp, float ax, float ay, float az, float t, float lambda,
                      double x, float y, float z, float Ys, float Zs, double C0, float Ks);

double ConcZeroOrder(float v, float vp, float ax, float ay, float az, float t, float gamma,
                     double x, float y, float z, float Ys, float Zs, double C0, float Ks);

// The same at a point whose distance x is held in single precision, as the observation point:
// the sums and products with x (αy·x, αz·x; under zero order also x ± v′·t, x/αx and their
// quotients by 2·v′) are then single precision, as the arithmetic rule above makes them.
double ConcFirstOrderAtPoint(float v, float vp, float ax, float ay, float az, float t, float lambda,
                             float x, float y, float z, float Ys, float Zs, double C0, float Ks);

double ConcZeroOrderAtPoint(float v, float vp, float ax, float ay, float az, float t, float gamma,
                            float x, float y, float z, float Ys, float Zs, double C0, float Ks);

}  // namespace kestrava
