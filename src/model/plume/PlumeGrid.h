// The grid of a plume area and the count of its cells, for any solution of the plume (Domenico's
// and the exact one): the grid covers the half y >= 0 of the plume, columns across the plume's
// length and rows across its plot width; each solution counts the cells of a column at or above
// the target in its own way, and the count here runs the columns in order, on every core, with
// the progress and the stop request.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/plume/OrderedWork.h"
#include "model/plume/Parallel.h"

#include <algorithm>
#include <exception>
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

// How a solution's columns are shared among the cores: columns a task takes at once, and the
// cells below which the calling thread counts the columns alone (cheap columns gain nothing
// from the cores there).
struct ColumnWork {
    int columnsPerTask = 32;
    long long cellsCountedAlone = 20000;
};

// Counts the cells of columns first..last, count(i, scratch) those of column i (scratch: what a
// thread keeps from one column to the next), and sets the progress value to i after column i, in
// order, from the calling thread; the stop request is heard before each column. A failure is
// that of the first failing column; the progress then stops at the column before it. The total is
// the same for any number of threads.
template <class Scratch, class Count>
long long CountColumnRange(Frontend& ui, int first, int last, long long rows, const ColumnWork& work, Count&& count)
{
    const int n = last - first + 1;
    long long total = 0;
    if (static_cast<long long>(n) * rows < work.cellsCountedAlone) {
        Scratch scratch;
        for (int i = first; i <= last; ++i) {
            ui.stopRequest().throwIfRequested();
            total += count(i, scratch);
            ui.setProgressValue(i);
        }
        return total;
    }

    // The cores take runs of columns in order; a run that fails (or hears a stop request) keeps
    // the columns counted before the failing one, concluded with their progress before the
    // failure is raised.
    const int perTask = std::max(1, work.columnsPerTask);
    struct Run {
        int counted = 0;
        std::exception_ptr failure;
    };
    const int runs = (n + perTask - 1) / perTask;
    std::vector<long long> counts(static_cast<std::size_t>(n));
    std::vector<Run> outcome(static_cast<std::size_t>(runs));
    parallel::PerThread<Scratch> scratch;
    detail::forEachInOrder(
        runs,
        [&](int r) {
            Run& run = outcome[static_cast<std::size_t>(r)];
            Scratch& local = scratch.local();
            for (int k = r * perTask; k < std::min(n, (r + 1) * perTask); ++k, ++run.counted) {
                try {
                    ui.stopRequest().throwIfRequested();  // a stop abandons the columns not yet taken
                    counts[static_cast<std::size_t>(k)] = count(first + k, local);
                } catch (...) {
                    run.failure = std::current_exception();
                    return true;
                }
            }
            return false;
        },
        [&](int r) {
            const Run& run = outcome[static_cast<std::size_t>(r)];
            for (int k = r * perTask; k < r * perTask + run.counted; ++k) {
                total += counts[static_cast<std::size_t>(k)];
                ui.setProgressValue(first + k);
            }
            if (run.failure)
                std::rethrow_exception(run.failure);
        });
    return total;
}

// CountColumnRange over columns first..last in slices, so that its bookkeeping holds one slice
// of columns rather than the whole grid, and a stop request ends the count between slices.
// slice(lo, hi) gives the counter of columns lo..hi (which may compute their common parts ahead).
template <class Scratch, class Slice>
long long CountColumns(Frontend& ui, int first, int last, long long rows, const ColumnWork& work, Slice&& slice)
{
    constexpr int kSlice = 4096;
    long long total = 0;
    for (int lo = first; lo <= last;) {
        ui.stopRequest().throwIfRequested();
        const int hi = last - lo < kSlice ? last : lo + (kSlice - 1);
        total += CountColumnRange<Scratch>(ui, lo, hi, rows, work, slice(lo, hi));
        if (hi == last)
            break;
        lo = hi + 1;
    }
    return total;
}

// The cells of a COC-only grid, its columns counted by count(lo, hi), with the progress over the
// columns.
template <class Count>
long long CountCocOnlyCells(Frontend& ui, int nCols, Count&& count)
{
    ui.setProgressMaximum(nCols);
    ui.setProgressValue(0);
    return nCols >= 1 ? count(1, nCols) : 0;
}

// The columns of a two-zone plume: 1..firstZoneEnd lie in the ethanol zone (up to Le, from the
// real source without biodegradation), secondZoneStart..nCols beyond it (from the virtual source).
struct ZoneColumns {
    int firstZoneEnd = 0;
    int secondZoneStart = 1;
};

// The zones' columns of a grid of nCols columns: k = Le / ColSp in the program's 16-bit integer.
ZoneColumns ZoneColumnsOf(const RunState& rs, int nCols);

// Between the zones' counts: an ethanol zone past the grid's last column, or a second zone that
// starts beyond the 16-bit column numbers, fails.
void CheckSecondZoneColumns(const ZoneColumns& zones, int nCols);

// The cells of a two-zone grid, the ethanol zone's columns counted by first(lo, hi) and the
// rest by second(lo, hi), with the progress over the columns; CheckSecondZoneColumns between
// them (after the first zone's count, where the count has always met its failures).
template <class First, class Second>
long long CountTwoZoneCells(const RunState& rs, Frontend& ui, int nCols, First&& first, Second&& second)
{
    const ZoneColumns zones = ZoneColumnsOf(rs, nCols);
    ui.setProgressMaximum(nCols);
    ui.setProgressValue(0);
    long long cells = 0;
    if (zones.firstZoneEnd >= 1)
        cells += first(1, zones.firstZoneEnd);
    CheckSecondZoneColumns(zones, nCols);
    if (zones.secondZoneStart <= nCols)
        cells += second(zones.secondZoneStart, nCols);
    return cells;
}

}  // namespace kestrava
