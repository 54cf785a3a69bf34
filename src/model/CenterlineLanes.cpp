/*
 * Fills each group of lanes with exp of its exponents, giving exactly 1 for a zero exponent.
 */
#include "model/CenterlineLanes.h"

namespace kestrava::detail {

void exponentials(const Lanes* a, const LaneMask* inUse, Lanes* r, int groups)
{
    // A lane that is not in use gives 0, even where its exponent is inf or NaN.
    for (int g = 0; g < groups; ++g)
        r[g] = eachLane([&](int i) { return !inUse[g][i] ? 0.0 : a[g][i] == 0 ? 1.0 : std::exp(a[g][i]); });
}

}  // namespace kestrava::detail
