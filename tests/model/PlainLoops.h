// The plain loops the length scans and area counts must agree with: foot by foot and cell by
// cell through the public point solutions ConcFirstOrder / ConcZeroOrder.
#pragma once

#include "core/RunError.h"
#include "core/RunState.h"
#include "model/solutions/PointSolution.h"

namespace kestrava::testing {

struct Scan {
    bool firstOrder;
    float t, rate, Ks;
    double C0;
};

inline double centerline(const RunState& rs, const Scan& s, double x)
{
    return s.firstOrder ? ConcFirstOrder(Transport{rs.Vel, rs.Vel, rs.AlfaX, rs.AlfaY, rs.AlfaZ, s.t},
                                         Source{rs.Ys, rs.Zs, s.Ks}, FirstOrderDecay{s.rate}, Point{x, 0, 0}, s.C0)
                        : ConcZeroOrder(Transport{rs.Vel, rs.Vel, rs.AlfaX, rs.AlfaY, rs.AlfaZ, s.t},
                                        Source{rs.Ys, rs.Zs, s.Ks}, ZeroOrderDecay{s.rate}, Point{x, 0, 0}, s.C0);
}

// The first foot at or below the target, or the number of the failure met first; nothing when the
// end is reached.
struct Outcome {
    double length = 0;
    int failure = 0;
};

inline Outcome plainScan(const RunState& rs, const Scan& s, float target, double end)
{
    try {
        for (double x = 1; x <= end; x += 1)
            if (centerline(rs, s, x) <= target)
                return {x, 0};
    } catch (const RunError& e) {
        return {0, e.number()};
    }
    return {};
}

struct Zone {
    float rate;
    double source;
};

// The concentration at (x, y) of one zone of an area grid, through the public point solutions.
inline double cellConcentration(const RunState& rs, float t, Zone z, float x, float y)
{
    const Transport transport{rs.Vel, rs.Vel / rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, t};
    const Source source{rs.Ys, rs.Zs, rs.Ks};
    return rs.cocFirstOrder() ? ConcFirstOrder(transport, source, FirstOrderDecay{z.rate}, Point{x, y, 0}, z.source)
                              : ConcZeroOrder(transport, source, ZeroOrderDecay{z.rate}, Point{x, y, 0}, z.source);
}

// Counts cells as the area routines are written: column i at ColSp/2 + (i - 1)·ColSp, row j at
// (j - 1)·RowSp; columns up to k use the first zone. Returns the count, or throws the first failure.
inline long long plainCount(const RunState& rs, float t, float mcl, int nCols, int nRows, int k, Zone first, Zone second)
{
    // Row by row: the grid's rows, then, while the last row counted holds a cell at or above mcl,
    // the rows further out (a plume wider than the grid is counted whole).
    long long n = 0;
    long long lastRow = 0;
    for (int j = 1; j <= nRows || (lastRow > 0 && mcl > 0); ++j) {
        lastRow = 0;
        const float y = static_cast<float>(j - 1) * rs.RowSp;
        for (int i = 1; i <= nCols; ++i) {
            const float x = rs.ColSp / 2 + static_cast<float>(i - 1) * rs.ColSp;
            lastRow += cellConcentration(rs, t, i <= k ? first : second, x, y) >= mcl;
        }
        n += lastRow;
    }
    return n;
}

// The first column (1-based, 100 ft spacing) whose centre-line point fails, for a COC-only grid of
// source 100 mg/L and rate 2.26 /yr at time t: where a failing-column test expects the count to end.
inline int firstFailingColumn(const RunState& rs, float t)
{
    for (int i = 1;; ++i) {
        try {
            ConcFirstOrder(Transport{rs.Vel, rs.Vel, rs.AlfaX, rs.AlfaY, rs.AlfaZ, t}, Source{rs.Ys, rs.Zs, 0},
                           FirstOrderDecay{2.26f}, Point{50.0f + (i - 1) * 100.0f, 0, 0}, 100);
        } catch (const RunError&) {
            return i;
        }
    }
}

}  // namespace kestrava::testing
