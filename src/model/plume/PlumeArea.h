// Plume area: a grid over the half y >= 0 of the plume, the cells at or above the target counted
// and doubled for the other half. Writes PlumeArea (sq ft, single precision) and PlotWidth; hides
// the progress window.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/plume/PlumeGrid.h"

#include <string>

namespace kestrava {

// A grid spacing (ColSp along the flow, RowSp across it) that is not a positive number is refused
// naming the spacing: RunError 11 when it is 0, 5 when it is negative.

void ComputeTwoZoneArea(RunState& rs, Frontend& ui, double cv, double c0, float mcl, float t, double plumeLen);
void ComputeCocOnlyArea(RunState& rs, Frontend& ui, double c0, float mcl, float t, double plumeLen);

namespace detail {
// How far the count's computed transverse factor of a row may lie from the true
// Erf((y + Ys/2)/Wy) - Erf((y - Ys/2)/Wy) at the row's single-precision y: the premise on which a
// column's rows away from its edge are counted without evaluating them (derived in PlumeArea.cpp).
inline constexpr double kTransverseFactorError = 1e-6;
}  // namespace detail

}  // namespace kestrava
