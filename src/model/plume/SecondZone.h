// Second-zone solutions: the exact inverses of ConcFirstOrder / ConcZeroOrder with respect to the
// source concentration. Given the concentration C at a point they return the source
// concentration that puts C there (not clamped). Same parameters as the point solutions, with C in
// place of C0.
#pragma once

#include "model/solutions/PointParameters.h"

namespace kestrava {

double Zone2ConcFirstOrder(const Transport& tr, const Source& source, FirstOrderDecay decay, const Point& p, double C);
double Zone2ConcZeroOrder(const Transport& tr, const Source& source, ZeroOrderDecay decay, const Point& p, double C);

// The inverse of the decay's order.
double Zone2Concentration(const Transport& tr, const Source& source, const Decay& decay, const Point& p, double C);

}  // namespace kestrava
