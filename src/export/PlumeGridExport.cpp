#include "export/PlumeGridExport.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TextToNumber.h"
#include "model/solutions/CocPointSolution.h"
#include "export/PlumeGridLayout.h"
#include "export/Workbook.h"
#include "model/solutions/CheckedMath.h"
#include "model/plume/OrderedWork.h"
#include "model/plume/Searches.h"

#include <tbb/task_arena.h>

#include <array>

namespace kestrava {

namespace {

using namespace plumegrid;

enum class Grid { TwoZone, CocOnly };

// The picture: the cells where the COC reaches the target are filled, the mask's numbers are
// hidden, and the cells are nearly square so the sheet reads as a map of the plume.
struct GridStyles {
    WorkbookWriter::StyleId plume;
    WorkbookWriter::StyleId clear;
    WorkbookWriter::StyleId distance;
    WorkbookWriter::StyleId offset;
};

// About 22 pixels: the height of a line of the default 11-point font, and a little room.
constexpr double kDistanceColumnWidth = 2.43;

GridStyles drawGrid(WorkbookWriter& book)
{
    GridStyles styles{
        .plume = book.addStyle({.fill = 0xC0504D, .numberFormat = ";;;"}),
        .clear = book.addStyle({.fill = std::nullopt, .numberFormat = ";;;"}),
        .distance = book.addStyle({.fill = std::nullopt, .numberFormat = "0.0", .rotation = 90}),
        .offset = book.addStyle({.fill = std::nullopt, .numberFormat = "0.0"}),
    };
    // Wide enough for an offset of "-12345.6" ft, and for the height of a line of the distances
    // written upright in row 1: narrower, a spreadsheet shows "####" in their place.
    book.setColumnWidth(kOffsetColumn, kOffsetColumn, 10);
    book.setColumnWidth(columnOf(1), columnOf(kColumns), kDistanceColumnWidth);
    book.setRowHeight(kDistanceRow, 36);
    for (int row = kFirstMaskRow; row <= kLastMaskRow; ++row)
        book.setRowHeight(row, 9);
    return styles;
}

// A spacing of the figure: q rounded to `decimals` (ties to even); a whole-foot spacing that
// rounds to 0 (a plume of 45 ft or less, or a narrow plot) is rounded to 2 decimals instead, as
// the two-zone figure's spacings are.
double figureSpacing(double q, int decimals)
{
    const double rounded = roundHalfEven(q, decimals);
    return rounded == 0 && decimals < 2 ? roundHalfEven(q, 2) : rounded;
}

// The grid's 4,186 point solutions take a fraction of a millisecond on one core, while starting
// oneTBB's workers (threads, their allocator) takes milliseconds: a short process such as one
// `kestrava-cli run` would spend more on the start than the other cores save. So the columns go
// to every core only when this thread already works with the pool (the desktop's run thread
// after its first run, a batch, a run whose searches used it); the mask is the same either way.
bool threadPoolJoined()
{
    return tbb::this_task_arena::current_thread_index() != tbb::task_arena::not_initialized;
}

FigureSpacing exportGrid(Session& session, Grid grid, double Cv, double C0, float target, float t, double L)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;
    const bool twoZone = grid == Grid::TwoZone;
    const int decimals = twoZone ? 2 : 0;  // the COC-only grid spaces in whole feet

    ui.setProgressMaximum(kColumns);
    ui.setProgressValue(0);
    ui.showProgress();

    // The cells are written row by row below, so they go to the workbook as written.
    WorkbookWriter book(session.file(kPlumeWorkbook), WorkbookContent::CellsInSheetOrder);
    const GridStyles styles = drawGrid(book);

    FindPlotWidth(rs, ui, twoZone ? Cv : C0, target, t, L, rs.Ks);
    const double dx = figureSpacing(L / 90, decimals);
    // The half-width is held between L/5 and 1.25 L for the plot only: PlotWidth keeps the
    // search's value. The quotient by 45 is taken in single precision before it is rounded.
    double w = rs.PlotWidth > 1.25 * L ? 1.25 * L : (rs.PlotWidth < L / 5 ? L / 5 : rs.PlotWidth);

    std::array<double, kColumns> x{};
    for (int i = 1; i <= kColumns; ++i)
        x[i - 1] = dx / 2 + dx * (i - 1);

    // Two-zone: the COC does not biodegrade while ethanol is above its threshold, so the columns
    // up to Le (m of them, ties to even) see the real source without decay; the rest see the
    // virtual source Cv with the COC's own rate.
    const double firstZoneColumns = twoZone ? roundHalfEven(checked::div(rs.Le, dx), 0) : 0;
    // The columns on every core; progress and the first failing column as column by column.
    const CocPointSolution concentration(rs);

    // The mask, column by column on every core; a plume that reaches the outermost row is drawn
    // again with twice the half-width, until the figure holds the whole plume.
    float dy = 0;
    std::array<float, kHalfRows> y{};
    std::array<std::array<bool, kHalfRows>, kColumns> reached{};
    for (;;) {
        dy = static_cast<float>(figureSpacing(narrowToSingle(w) / 45, decimals));
        for (int j = 1; j <= kHalfRows; ++j)
            y[j - 1] = checked::mul(dy, static_cast<float>(j - 1));
        auto column = [&](int k) {
            ui.stopRequest().throwIfRequested();  // a stop ends the export between columns
            const int i = k + 1;
            const bool firstZone = i <= firstZoneColumns;
            const float rate = firstZone ? 0.0f : Rate(CocDecay(rs));
            const double source = (firstZone || !twoZone) ? C0 : Cv;
            for (int j = 1; j <= kHalfRows; ++j)
                reached[k][j - 1] = concentration(t, rate, x[k], y[j - 1], source) >= target;
            return false;
        };
        auto concludeColumn = [&](int k) { ui.setProgressValue(k + 1); };
        if (threadPoolJoined()) {
            detail::forEachInOrder(kColumns, column, concludeColumn);
        } else {
            for (int k = 0; k < kColumns; ++k) {
                column(k);
                concludeColumn(k);
            }
        }
        // Columns taken by other threads may all be done before the progress reaches a stop
        // request heard on the way: it still ends the export before anything is written.
        ui.stopRequest().throwIfRequested();
        bool outermostReached = false;
        for (const auto& column : reached)
            outermostReached = outermostReached || column[kHalfRows - 1];
        // A target of 0 or less is reached everywhere: no width would hold such a plume.
        if (!outermostReached || !(target > 0))
            break;
        w = checked::mul(2, w);
    }

    // Row by row from the top: the distances, then each offset with its row of the mask, the
    // offsets above the centerline (j from kHalfRows down to 1) before those below it.
    for (int i = 1; i <= kColumns; ++i)
        book.setNumber(kDistanceRow, columnOf(i), x[i - 1], styles.distance);
    auto maskRow = [&](int row, int j, double offset) {
        book.setNumber(row, kOffsetColumn, offset, styles.offset);
        for (int i = 1; i <= kColumns; ++i) {
            // The target itself marks the plume; elsewhere the integer 0.
            const bool hit = reached[i - 1][j - 1];
            book.setNumber(row, columnOf(i), hit ? static_cast<double>(target) : 0.0, hit ? styles.plume : styles.clear);
        }
    };
    for (int j = kHalfRows; j >= 1; --j)
        maskRow(rowAbove(j), j, -(-y[j - 1]));  // minus the offset below: the centerline is +0
    for (int j = 2; j <= kHalfRows; ++j)
        maskRow(rowBelow(j), j, -y[j - 1]);

    book.save();
    if (twoZone)
        ui.hideProgress();
    ui.refreshViewer(OutputView::PlumeGrid);
    if (!twoZone)
        ui.hideProgress();
    return {dx, dy};
}

}  // namespace

FigureSpacing ExportTwoZoneGrid(Session& session, double Cv, double C0, float target, float t, double L)
{
    return exportGrid(session, Grid::TwoZone, Cv, C0, target, t, L);
}

FigureSpacing ExportCocOnlyGrid(Session& session, double C0, float target, float t, double L)
{
    return exportGrid(session, Grid::CocOnly, 0, C0, target, t, L);
}

}  // namespace kestrava
