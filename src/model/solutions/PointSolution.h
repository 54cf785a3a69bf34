// Domenico-type solutions for a continuous rectangular source (width Ys centred on y = 0,
// thickness Zs) in uniform flow with three-dimensional dispersion, linear retardation,
// first- or zero-order biodegradation and optional first-order source decay.
//
// Parameters (PointParameters.h): the transport (velocity, retarded velocity, dispersivities,
// time), the source plane and its decay rate Ks, the biodegradation rate (λ in 1/yr or γ in
// mg/L/yr), the point (ft) and the source concentration C0 (mg/L). The single-precision members
// carry the run state's single-precision inputs, so the groups formed only from them
// (4·(λ−Ks)·αx/v′, v′·t, Ys/2, ...) are rounded to single precision, while everything involving a
// root, an exponential or an error function is double.
//
// Failures are RunError: 5 for a negative root, 11 for a zero divisor (6 when the dividend is 0
// too), 6 for an exponential or product beyond the double range.
#pragma once

#include "model/solutions/PointParameters.h"

namespace kestrava {

// Concentration in mg/L, never negative.
double ConcFirstOrder(const Transport& tr, const Source& source, FirstOrderDecay decay, const Point& p, double C0);
double ConcZeroOrder(const Transport& tr, const Source& source, ZeroOrderDecay decay, const Point& p, double C0);

// The same at the observation point, whose distance x is held in single precision: the sums and
// products with x (αy·x, αz·x; under zero order also x ± v′·t, x/αx and their quotients by 2·v′)
// are then single precision, as the arithmetic rule above makes them.
double ConcFirstOrderAtPoint(const Transport& tr, const Source& source, FirstOrderDecay decay,
                             const ObservationPoint& p, double C0);
double ConcZeroOrderAtPoint(const Transport& tr, const Source& source, ZeroOrderDecay decay,
                            const ObservationPoint& p, double C0);

// The solution of the decay's order.
double Concentration(const Transport& tr, const Source& source, const Decay& decay, const Point& p, double C0);
double Concentration(const Transport& tr, const Source& source, const Decay& decay, const ObservationPoint& p,
                     double C0);

}  // namespace kestrava
