/*
 * Erfc is the inline erfc fit out of line, and Erf(x) is 1 - Erfc(x).
 */
#include "model/solutions/ErrorFunction.h"

#include "model/solutions/ErfcCore.h"

namespace kestrava {

double Erfc(double x) { return detail::erfc(x); }

double Erf(double x) { return 1 - Erfc(x); }

}  // namespace kestrava
