// The grid of a plume area, for any solution of the plume (Domenico's and the exact one): the
// grid covers the half y >= 0 of the plume, columns along the plume's length and rows across its
// plot width. Its count is in ColumnCount.h.
#pragma once

#include "core/RunState.h"

#include <functional>
#include <vector>

namespace kestrava {

// The most cells a plume area counts (columns × rows of its half grid). A grid beyond it would
// take minutes to hours; it is refused before the count starts, naming the spacing to raise.
inline constexpr long long kMaxGridCells = 100'000'000;

struct PlumeGrid {
    int nCols = 0;          // columns i = 1..nCols, centred at ColumnDistance(ColSp, i)
    std::vector<float> Y;   // the rows' lateral distances (j - 1)·RowSp, j = 1..nRows, single precision
};

// X(i) = ColSp/2 + (i - 1)·ColSp, single precision.
float ColumnDistance(float colSp, int i);

// The grid over a plume of plumeLen: nCols = ColSp's count in plumeLen + 1, nRows = RowSp's
// count in the plot width + 1, as the program's 32- and 16-bit integers hold them. A spacing that
// is not a positive number is refused naming it (RunError 11 when it is 0, 5 when negative)
// before the plot width is asked for; a grid beyond kMaxGridCells is refused naming the spacing
// to raise.
PlumeGrid LayPlumeGrid(const RunState& rs, const std::function<double()>& plotWidth, double plumeLen);

// The columns of a two-zone plume: 1..firstZoneEnd lie in the ethanol zone (up to Le, from the
// real source without biodegradation), secondZoneStart..nCols beyond it (from the virtual source).
struct ZoneColumns {
    int firstZoneEnd = 0;
    int secondZoneStart = 1;
};

// The zones' columns of a grid of nCols columns: k = Le / ColSp in the program's 16-bit integer.
ZoneColumns ZoneColumnsOf(const RunState& rs, int nCols);

// Between the zones' counts (CountTwoZoneCells): an ethanol zone past the grid's last column, or
// a second zone that starts beyond the 16-bit column numbers, fails.
void CheckSecondZoneColumns(const ZoneColumns& zones, int nCols);

}  // namespace kestrava
