// Where the plume figure sheet of "OutArea-1.xlsx" holds what, rows and columns counted from 1
// as the workbook writer and reader count them: the distances along the flow in row 1, the
// transverse offsets in column 1, and the 91 x 91 mask between them, mirrored about the
// centerline row. The writer and the figure that reads the sheet back take the layout from here.
#pragma once

namespace kestrava::plumegrid {

inline constexpr int kColumns = 91;              // distances along the flow
inline constexpr int kHalfRows = 46;             // offsets of one half, the centerline included
inline constexpr int kRows = 2 * kHalfRows - 1;  // offsets of both halves
inline constexpr int kDistanceRow = 1;
inline constexpr int kOffsetColumn = 1;
inline constexpr int kFirstMaskRow = 2;
inline constexpr int kFirstMaskColumn = 2;
inline constexpr int kCenterlineRow = kFirstMaskRow + kHalfRows - 1;

// The column of distance i (1 .. kColumns).
constexpr int columnOf(int i) { return kFirstMaskColumn + i - 1; }
// Offset j (1 .. kHalfRows, 1 being the centerline) lies on a row below the centerline (the
// negative offsets) and on a row above it.
constexpr int rowBelow(int j) { return kCenterlineRow + j - 1; }
constexpr int rowAbove(int j) { return kCenterlineRow - j + 1; }
inline constexpr int kLastMaskRow = rowBelow(kHalfRows);

static_assert(rowAbove(kHalfRows) == kFirstMaskRow && kLastMaskRow - kFirstMaskRow + 1 == kRows);

}  // namespace kestrava::plumegrid
