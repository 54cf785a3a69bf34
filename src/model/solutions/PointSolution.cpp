/*
 * Public point evaluations. Each one forms the order's constants from the transport, source, decay
 * and C0, then evaluates one point through detail::pointConcentration. A Point keeps x in double
 * precision. An ObservationPoint instantiates the evaluation with float, so the products and sums
 * involving x keep the single precision of the typed point.
 */
#include "model/solutions/PointSolution.h"

#include "model/solutions/DecayConstants.h"

namespace kestrava {

double ConcFirstOrder(const Transport& tr, const Source& source, FirstOrderDecay decay, const Point& p, double C0)
{
    return detail::pointConcentration(detail::constantsOf(tr, source, decay, C0), p.x, p.y, p.z);
}

double ConcZeroOrder(const Transport& tr, const Source& source, ZeroOrderDecay decay, const Point& p, double C0)
{
    return detail::pointConcentration(detail::constantsOf(tr, source, decay, C0), p.x, p.y, p.z);
}

double ConcFirstOrderAtPoint(const Transport& tr, const Source& source, FirstOrderDecay decay,
                             const ObservationPoint& p, double C0)
{
    // The explicit <float> keeps p.x as float through the column factors instead of widening it to
    // double.
    return detail::pointConcentration<float>(detail::constantsOf(tr, source, decay, C0), p.x, p.y, p.z);
}

double ConcZeroOrderAtPoint(const Transport& tr, const Source& source, ZeroOrderDecay decay,
                            const ObservationPoint& p, double C0)
{
    return detail::pointConcentration<float>(detail::constantsOf(tr, source, decay, C0), p.x, p.y, p.z);
}

double Concentration(const Transport& tr, const Source& source, const Decay& decay, const Point& p, double C0)
{
    // withConstants receives the Decay variant and calls the generic lambda with the constants of
    // the decay's order, so one lambda serves both orders.
    return detail::withConstants(tr, source, decay, C0,
                                 [&](const auto& c) { return detail::pointConcentration(c, p.x, p.y, p.z); });
}

double Concentration(const Transport& tr, const Source& source, const Decay& decay, const ObservationPoint& p,
                     double C0)
{
    return detail::withConstants(tr, source, decay, C0,
                                 [&](const auto& c) { return detail::pointConcentration<float>(c, p.x, p.y, p.z); });
}

}  // namespace kestrava
