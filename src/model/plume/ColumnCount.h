// The count of a plume grid's cells at or above the target, for any solution: each solution
// counts the cells of one column in its own way; the count runs the columns in order, on every
// core, with the progress and the stop request, and splits a two-zone grid into its zones.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/plume/OrderedWork.h"
#include "model/plume/Parallel.h"
#include "model/plume/PlumeGrid.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace kestrava {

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
