#include "model/PlumeArea.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/RunError.h"
#include "model/PointFactors.h"
#include "model/Searches.h"
#include "model/SharedWork.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace kestrava {
namespace {

using namespace detail;
using namespace checked;

// The rows of the grid and the arguments of their transverse factors. Row j's factor is
// Erf((Y(j) + Ys/2)/Wy) - Erf((Y(j) - Ys/2)/Wy); many rows share the magnitude of a numerator
// (Y(j) - Ys/2 = -(Y(k) + Ys/2) near the centre line, Y(j) - Ys/2 = Y(k) + Ys/2 when Ys/2 is a
// multiple of the row spacing), and Erfc of a quotient depends only on its magnitude and sign.
// So each column needs one Erfc per distinct magnitude; the results are bit-identical to
// spreadFactor(Y(j), Ys/2, Wy) row by row.
class RowTable {
public:
    RowTable(std::vector<float> Y, float halfYs) : Y_(std::move(Y)), halfYs_(halfYs)
    {
        std::vector<float> numerators;
        for (float y : Y_) {
            const float a = y + halfYs;
            const float b = y - halfYs;
            if (std::isinf(a) || std::isinf(b))
                return;  // left to the point-by-point path, which fails where it should
            numerators.push_back(a);
            numerators.push_back(b);
        }
        for (float n : numerators)
            magnitudes_.push_back(std::fabs(n));
        std::sort(magnitudes_.begin(), magnitudes_.end());
        magnitudes_.erase(std::unique(magnitudes_.begin(), magnitudes_.end()), magnitudes_.end());
        for (std::size_t j = 0; j < numerators.size(); j += 2)
            rows_.push_back({index(numerators[j]), index(numerators[j + 1]), numerators[j] < 0, numerators[j + 1] < 0});
        shared_ = !magnitudes_.empty();
    }

    const std::vector<float>& Y() const { return Y_; }
    float halfYs() const { return halfYs_; }

    // Counts the rows of one column at or above mcl.
    int countColumn(const ColumnFactors& f, float mcl, std::vector<double>& erfcOfMagnitude) const
    {
        int n = 0;
        // Shared Erfc values need a quotient that can neither fail nor overflow.
        if (shared_ && f.Wy > 0 && magnitudes_.back() / f.Wy < 1e18) {
            const std::size_t m = magnitudes_.size();
            erfcOfMagnitude.resize(m);
            std::size_t k = 0;
            for (; k + 1 < m; k += 2)
                erfcMagnitude2(magnitudes_[k] / f.Wy, magnitudes_[k + 1] / f.Wy, erfcOfMagnitude[k], erfcOfMagnitude[k + 1]);
            if (k < m)
                erfcOfMagnitude[k] = erfcMagnitude(magnitudes_[k] / f.Wy);
            for (const Row& r : rows_) {
                const double ea = r.plusNegative ? 2 - erfcOfMagnitude[r.plus] : erfcOfMagnitude[r.plus];
                const double eb = r.minusNegative ? 2 - erfcOfMagnitude[r.minus] : erfcOfMagnitude[r.minus];
                if (concentration(f, (1 - ea) - (1 - eb)) >= mcl)
                    ++n;
            }
        } else {
            for (float y : Y_)
                if (concentration(f, spreadFactor(y, halfYs_, f.Wy)) >= mcl)
                    ++n;
        }
        return n;
    }

private:
    struct Row {
        std::uint32_t plus, minus;
        bool plusNegative, minusNegative;
    };

    std::uint32_t index(float numerator) const
    {
        const auto it = std::lower_bound(magnitudes_.begin(), magnitudes_.end(), std::fabs(numerator));
        return static_cast<std::uint32_t>(it - magnitudes_.begin());
    }

    std::vector<float> Y_;
    float halfYs_;
    std::vector<float> magnitudes_;
    std::vector<Row> rows_;
    bool shared_ = false;
};

// X(i) = ColSp/2 + (i - 1)·ColSp, single precision.
float columnDistance(float colSp, int i) { return add(colSp / 2, mul(static_cast<float>(i - 1), colSp)); }

// Counts the cells at or above mcl in columns first..last (1-based) and sets the progress value
// to i after column i, in increasing order, from the calling thread. A failure is that of the
// first failing cell in column order; the progress then stops at the column before it.
//
// Large ranges are shared with the helper thread: both take blocks of columns in order, and the
// calling thread reports progress as the finished columns form an unbroken run from the start.
template <class Constants>
long long countColumnRange(Frontend& ui, const Constants& c, const RowTable& rows, float colSp, int first, int last,
                           float mcl)
{
    const int n = last - first + 1;
    auto count = [&](int i, std::vector<double>& scratch) {
        return rows.countColumn(columnFactors(c, columnDistance(colSp, i), 0.0f), mcl, scratch);
    };

    long long total = 0;
    constexpr long long kSharedCells = 20000;
    if (static_cast<long long>(n) * static_cast<long long>(rows.Y().size()) < kSharedCells) {
        std::vector<double> scratch;
        for (int i = first; i <= last; ++i) {
            ui.stopRequest().throwIfRequested();
            total += count(i, scratch);
            ui.setProgressValue(i);
        }
        return total;
    }

    enum : int { Pending, Counted, Failed };
    constexpr int kBlock = 4;
    std::vector<int> counts(static_cast<std::size_t>(n));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(n));
    std::vector<std::atomic<int>> state(static_cast<std::size_t>(n));
    std::atomic<int> nextBlock{0};
    std::atomic<int> firstFailure{n};
    int reported = 0;  // columns reported to the progress bar, from the calling thread only

    auto report = [&] {
        for (; reported < n && state[reported].load(std::memory_order_acquire) == Counted; ++reported) {
            total += counts[reported];
            ui.setProgressValue(first + reported);
        }
    };

    shareWork([&](bool onCallingThread) {
        std::vector<double> scratch;
        for (;;) {
            const int lo = nextBlock.fetch_add(1, std::memory_order_relaxed) * kBlock;
            if (lo >= n || lo > firstFailure.load(std::memory_order_relaxed) || ui.stopRequest().requested())
                return;
            for (int k = lo; k < std::min(n, lo + kBlock); ++k) {
                try {
                    counts[k] = count(first + k, scratch);
                    state[k].store(Counted, std::memory_order_release);
                } catch (...) {
                    failures[k] = std::current_exception();
                    state[k].store(Failed, std::memory_order_release);
                    int seen = firstFailure.load(std::memory_order_relaxed);
                    while (k < seen && !firstFailure.compare_exchange_weak(seen, k, std::memory_order_relaxed)) {
                    }
                    break;
                }
            }
            if (onCallingThread)
                report();
        }
    });
    report();
    if (reported < n && !failures[reported])
        ui.stopRequest().throwIfRequested();  // the columns left were abandoned on a stop request
    if (reported < n)
        std::rethrow_exception(failures[reported]);
    return total;
}

// countColumnRange over columns first..last in slices, so that its bookkeeping holds one slice
// of columns rather than the whole grid, and a stop request ends the count between slices.
template <class Constants>
long long countColumns(Frontend& ui, const Constants& c, const RowTable& rows, float colSp, int first, int last,
                       float mcl)
{
    constexpr int kSlice = 4096;
    long long total = 0;
    for (int lo = first; lo <= last;) {
        ui.stopRequest().throwIfRequested();
        const int hi = last - lo < kSlice ? last : lo + (kSlice - 1);
        total += countColumnRange(ui, c, rows, colSp, lo, hi, mcl);
        if (hi == last)
            break;
        lo = hi + 1;
    }
    return total;
}

// The point solution of the COC for one zone, by CocOrder.
template <class Count>
long long countZone(const RunState& rs, float t, float rate, double source, Count&& count)
{
    const float vp = div(rs.Vel, rs.RCoc);
    if (rs.cocFirstOrder())
        return count(firstOrderConstants(vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, t, rate, rs.Ys, rs.Zs, source, rs.Ks));
    return count(zeroOrderConstants(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, t, rate, rs.Ys, rs.Zs, source, rs.Ks));
}

struct Grid {
    int nCols = 0;
    RowTable rows;
};

// Steps 2 and 3 of both routines: the plot width, the column count and the rows.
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

// A grid beyond kMaxGridCells is refused before it is counted.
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

Grid layGrid(RunState& rs, double source, float mcl, float t, double plumeLen)
{
    checkSpacing(rs.ColSp, "grid spacing along the flow");
    checkSpacing(rs.RowSp, "grid spacing across the flow");
    FindPlotWidth(rs, source, mcl, t, plumeLen, rs.Ks);
    const std::int32_t nCols = toInt32(div(plumeLen, rs.ColSp));
    if (nCols == INT32_MAX)
        fail(ErrorNumber::Overflow);
    const std::int16_t rowsBeyondCentre = toInt16(div(rs.PlotWidth, rs.RowSp));
    if (rowsBeyondCentre == INT16_MAX)
        fail(ErrorNumber::Overflow);  // nRows is a 16-bit integer
    const int nRows = rowsBeyondCentre + 1;
    checkCellCount(rs, static_cast<long long>(nCols) + 1, nRows);
    if (nCols >= 0)
        columnDistance(rs.ColSp, nCols + 1);  // the farthest column centre must be a single-precision number
    std::vector<float> Y;
    for (int j = 1; j <= nRows; ++j)
        Y.push_back(mul(static_cast<float>(j - 1), rs.RowSp));
    return {nCols + 1, RowTable(std::move(Y), rs.Ys / 2)};
}

void finishArea(RunState& rs, Frontend& ui, long long cells)
{
    // Both halves of the plume: the grid covers y >= 0 only.
    rs.PlumeArea = mul(static_cast<float>(2 * cells), mul(rs.ColSp, rs.RowSp));
    ui.hideProgress();
    const float area = rs.PlumeArea;
    const std::string text = formatGeneral(static_cast<float>(roundHalfEven(area))) + " (or, " + formatScientific(area) +
                             ")" + " sft = " + formatFixed(area / 43560.0) + " acre";
    ui.setLabel("frmoutnum", "lblarea", text);
    ui.setLabel("frmoutarea", "lblarea", text);
}

}  // namespace

void ComputeTwoZoneArea(RunState& rs, Frontend& ui, double cv, double c0, float mcl, float t, double plumeLen)
{
    const Grid grid = layGrid(rs, cv, mcl, t, plumeLen);
    // Columns 1..k lie in the ethanol zone (no COC biodegradation, real source), the rest in the
    // second zone (COC rate, virtual source), at their true distance from the source.
    const std::int16_t k = toInt16(div(rs.Le, rs.ColSp));
    ui.setProgressMaximum(grid.nCols);
    ui.setProgressValue(0);

    long long cells = 0;
    const int firstZoneEnd = std::min<int>(k, grid.nCols);
    if (firstZoneEnd >= 1)
        cells += countZone(rs, t, 0.0f, c0, [&](const auto& c) {
            return countColumns(ui, c, grid.rows, rs.ColSp, 1, firstZoneEnd, mcl);
        });
    if (k > grid.nCols)
        fail(ErrorNumber::SubscriptOutOfRange);  // the first zone runs past the last column
    if (k == INT16_MAX)
        fail(ErrorNumber::Overflow);  // k + 1 as a 16-bit integer
    if (k + 1 < 1)
        fail(ErrorNumber::SubscriptOutOfRange);
    if (k + 1 <= grid.nCols) {
        const float rate = rs.cocFirstOrder() ? rs.LamdaCoc : rs.GammaCoc;
        cells += countZone(rs, t, rate, cv, [&](const auto& c) {
            return countColumns(ui, c, grid.rows, rs.ColSp, k + 1, grid.nCols, mcl);
        });
    }

    finishArea(rs, ui, cells);
    ui.setLabel("frmoutnum", "lblle", formatStandard(rs.Le) + " ft");
    ui.setLabel("frmoutnum", "lbllc", formatStandard(rs.PlumeLen) + " ft");
    ui.setLabel("frmoutnum", "lblcl", formatScientific(rs.Cl) + " mg/L");
    ui.setLabel("frmoutnum", "lblcv", formatScientific(rs.Cv) + " mg/L");
}

void ComputeCocOnlyArea(RunState& rs, Frontend& ui, double c0, float mcl, float t, double plumeLen)
{
    const Grid grid = layGrid(rs, c0, mcl, t, plumeLen);
    ui.setProgressMaximum(grid.nCols);
    ui.setProgressValue(0);

    long long cells = 0;
    if (grid.nCols >= 1) {
        const float rate = rs.cocFirstOrder() ? rs.LamdaCoc : rs.GammaCoc;
        cells = countZone(rs, t, rate, c0, [&](const auto& c) {
            return countColumns(ui, c, grid.rows, rs.ColSp, 1, grid.nCols, mcl);
        });
    }

    finishArea(rs, ui, cells);
    const std::string source = formatScientific(c0) + " mg/L";
    ui.setLabel("frmoutnum", "lblle", "0 ft");
    ui.setLabel("frmoutnum", "lbllc", formatGeneral(rs.PlumeLen) + " ft");
    ui.setLabel("frmoutnum", "lblcl", source);
    ui.setLabel("frmoutnum", "lblcv", source);
}

}  // namespace kestrava
