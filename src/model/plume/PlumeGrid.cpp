#include "model/plume/PlumeGrid.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/RunError.h"
#include "model/solutions/CheckedMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace kestrava {
namespace {

using namespace checked;

// A spacing that would give a grid without cells or without end: 0 is the division by zero the
// column count would meet, a negative spacing an invalid argument (it gave an area of 0).
void checkSpacing(float spacing, const char* name)
{
    if (spacing > 0 && !std::isinf(spacing))
        return;
    const ErrorNumber number = spacing == 0 ? ErrorNumber::DivisionByZero : ErrorNumber::InvalidArgument;
    throw RunError(number, standardDescription(static_cast<int>(number)) + ": the " + name + " is " +
                               formatGeneral(spacing) + " ft; it must be a number above 0");
}

void checkCellCount(const RunState& rs, long long nCols, long long nRows)
{
    const long long cells = nCols * nRows;
    if (cells <= kMaxGridCells)
        return;
    const bool columns = nCols >= nRows;
    throw RunError(ErrorNumber::Overflow,
                   standardDescription(6) + ": the plume grid would have " + std::to_string(cells) + " cells (" +
                       std::to_string(nCols) + " columns by " + std::to_string(nRows) + " rows), more than the " +
                       std::to_string(kMaxGridCells) + " a plume area counts; raise the " +
                       (columns ? "grid spacing along the flow (now " + formatGeneral(rs.ColSp) + " ft)"
                                : "grid spacing across the flow (now " + formatGeneral(rs.RowSp) + " ft)"));
}

}  // namespace

float ColumnDistance(float colSp, int i) { return add(colSp / 2, mul(static_cast<float>(i - 1), colSp)); }

PlumeGrid LayPlumeGrid(const RunState& rs, const std::function<double()>& plotWidth, double plumeLen)
{
    checkSpacing(rs.ColSp, "grid spacing along the flow");
    checkSpacing(rs.RowSp, "grid spacing across the flow");
    const double width = plotWidth();
    const std::int32_t nCols = toInt32(div(plumeLen, rs.ColSp));
    if (nCols == INT32_MAX)
        fail(ErrorNumber::Overflow);
    const std::int16_t rowsBeyondCentre = toInt16(div(width, rs.RowSp));
    if (rowsBeyondCentre == INT16_MAX)
        fail(ErrorNumber::Overflow);  // nRows is a 16-bit integer
    const int nRows = rowsBeyondCentre + 1;
    checkCellCount(rs, static_cast<long long>(nCols) + 1, nRows);
    if (nCols >= 0)
        ColumnDistance(rs.ColSp, nCols + 1);  // the farthest column centre must be a single-precision number
    PlumeGrid grid;
    grid.nCols = nCols + 1;
    for (int j = 1; j <= nRows; ++j)
        grid.Y.push_back(mul(static_cast<float>(j - 1), rs.RowSp));
    return grid;
}

ZoneColumns ZoneColumnsOf(const RunState& rs, int nCols)
{
    const std::int16_t k = toInt16(div(rs.Le, rs.ColSp));
    return {std::min<int>(k, nCols), k + 1};
}

void CheckSecondZoneColumns(const ZoneColumns& zones, int nCols)
{
    const int k = zones.secondZoneStart - 1;
    if (k > nCols)
        fail(ErrorNumber::SubscriptOutOfRange);  // the first zone runs past the last column
    if (k == INT16_MAX)
        fail(ErrorNumber::Overflow);  // k + 1 as a 16-bit integer
    if (k + 1 < 1)
        fail(ErrorNumber::SubscriptOutOfRange);
}

}  // namespace kestrava
