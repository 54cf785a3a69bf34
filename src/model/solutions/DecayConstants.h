// The point solutions' constants (PointFactors.h) built from the parameter objects, and the one
// dispatch on the decay order for the computations built on them (searches, grids, points).
#pragma once

#include "core/RunError.h"
#include "model/solutions/PointFactors.h"
#include "model/solutions/PointParameters.h"

#include <utility>
#include <variant>

namespace kestrava::detail {

inline FirstOrderConstants constantsOf(const Transport& tr, const Source& s, FirstOrderDecay d, double C0)
{
    FirstOrderConstants c = firstOrderConstants(tr.vp, tr.ax, tr.ay, tr.az, tr.t, d.lambda, s.Ys, s.Zs, C0, s.Ks);
    c.zones = s.zones;
    return c;
}

// Zones superpose only where the solution is linear in C0: RunError 5 for a zero-order rate.
inline ZeroOrderConstants constantsOf(const Transport& tr, const Source& s, ZeroOrderDecay d, double C0)
{
    if (s.zones.active())
        throw RunError(ErrorNumber::InvalidArgument,
                       standardDescription(5) + ": source zones need first-order COC decay (coc_decay=first); a "
                                                "zero-order rate does not superpose");
    return zeroOrderConstants(tr.v, tr.vp, tr.ax, tr.ay, tr.az, tr.t, d.gamma, s.Ys, s.Zs, C0, s.Ks);
}

// f(constants of the decay's order); f must return the same type for both orders.
template <class F>
decltype(auto) withConstants(const Transport& tr, const Source& s, const Decay& decay, double C0, F&& f)
{
    return std::visit([&](const auto& d) -> decltype(auto) { return std::forward<F>(f)(constantsOf(tr, s, d, C0)); },
                      decay);
}

}  // namespace kestrava::detail
