#include "export/PlumeGridExport.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TextToNumber.h"
#include "export/CocPointSolution.h"
#include "export/Workbook.h"
#include "model/CheckedMath.h"
#include "model/Searches.h"

#include <array>

namespace kestrava {

namespace {

constexpr int kColumns = 91;   // distances along the flow
constexpr int kHalfRows = 46;  // transverse offsets of one half, the centerline included
// Row 47 is the centerline: offset j lies on rows 46 + j (below, negative) and 48 - j (above).
constexpr int rowBelow(int j) { return 46 + j; }
constexpr int rowAbove(int j) { return 48 - j; }

enum class Grid { TwoZone, CocOnly };

// The picture: the cells where the COC reaches the target are filled, the mask's numbers are
// hidden, and the cells are nearly square so the sheet reads as a map of the plume.
struct GridStyles {
    WorkbookWriter::StyleId plume;
    WorkbookWriter::StyleId clear;
    WorkbookWriter::StyleId distance;
    WorkbookWriter::StyleId offset;
};

GridStyles drawGrid(WorkbookWriter& book)
{
    GridStyles styles{
        .plume = book.addStyle({.fill = 0xC0504D, .numberFormat = ";;;"}),
        .clear = book.addStyle({.fill = std::nullopt, .numberFormat = ";;;"}),
        .distance = book.addStyle({.fill = std::nullopt, .numberFormat = "0.0", .rotation = 90}),
        .offset = book.addStyle({.fill = std::nullopt, .numberFormat = "0.0"}),
    };
    book.setColumnWidth(1, 1, 8);
    book.setColumnWidth(2, kColumns + 1, 1);
    book.setRowHeight(1, 36);
    for (int row = 2; row <= 2 * kHalfRows; ++row)
        book.setRowHeight(row, 9);
    return styles;
}

void exportGrid(Session& session, Grid grid, double Cv, double C0, float target, float t, double L)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;
    const bool twoZone = grid == Grid::TwoZone;
    const int decimals = twoZone ? 2 : 0;  // the COC-only grid spaces in whole feet

    ui.setProgressMaximum(kColumns);
    ui.setProgressValue(0);
    ui.showProgress();

    WorkbookWriter book(session.file(kPlumeWorkbook));
    const GridStyles styles = drawGrid(book);

    FindPlotWidth(rs, twoZone ? Cv : C0, target, t, L, rs.Ks);
    const double dx = roundHalfEven(L / 90, decimals);
    // The half-width is held between L/5 and 1.25 L for the plot only: PlotWidth keeps the
    // search's value. The quotient by 45 is taken in single precision before it is rounded.
    const double w = rs.PlotWidth > 1.25 * L ? 1.25 * L : (rs.PlotWidth < L / 5 ? L / 5 : rs.PlotWidth);
    const float dy = static_cast<float>(roundHalfEven(narrowToSingle(w) / 45, decimals));

    std::array<double, kColumns> x{};
    for (int i = 1; i <= kColumns; ++i)
        x[i - 1] = dx / 2 + dx * (i - 1);
    std::array<float, kHalfRows> y{};
    for (int j = 1; j <= kHalfRows; ++j)
        y[j - 1] = dy * (j - 1);

    // Two-zone: the COC does not biodegrade while ethanol is above its threshold, so the columns
    // up to Le (m of them, ties to even) see the real source without decay; the rest see the
    // virtual source Cv with the COC's own rate.
    const double firstZoneColumns = twoZone ? roundHalfEven(checked::div(rs.Le, dx), 0) : 0;
    const CocPointSolution concentration(rs);
    for (int i = 1; i <= kColumns; ++i) {
        ui.stopRequest().throwIfRequested();
        const bool firstZone = i <= firstZoneColumns;
        const float rate = firstZone ? 0.0f : cocRate(rs);
        const double source = (firstZone || !twoZone) ? C0 : Cv;
        for (int j = 1; j <= kHalfRows; ++j) {
            const bool reached = concentration(t, rate, x[i - 1], y[j - 1], source) >= target;
            // The target itself marks the plume; elsewhere the integer 0.
            const double mask = reached ? static_cast<double>(target) : 0.0;
            const auto style = reached ? styles.plume : styles.clear;
            book.setNumber(rowBelow(j), i + 1, mask, style);
            book.setNumber(rowAbove(j), i + 1, mask, style);
        }
        ui.setProgressValue(i);
    }

    for (int i = 1; i <= kColumns; ++i)
        book.setNumber(1, i + 1, x[i - 1], styles.distance);
    for (int j = 1; j <= kHalfRows; ++j) {
        const float below = -y[j - 1];
        book.setNumber(rowBelow(j), 1, below, styles.offset);
        book.setNumber(rowAbove(j), 1, -below, styles.offset);  // the centerline ends as +0
    }

    book.save();
    if (twoZone)
        ui.hideProgress();
    ui.setLabel("frmoutarea", "lblgrx", formatGeneral(dx) + " ft");
    ui.setLabel("frmoutarea", "lblgry", formatGeneral(dy) + " ft");
    ui.refreshViewer("frmoutarea");
    if (!twoZone)
        ui.hideProgress();
}

}  // namespace

void ExportTwoZoneGrid(Session& session, double Cv, double C0, float target, float t, double L)
{
    exportGrid(session, Grid::TwoZone, Cv, C0, target, t, L);
}

void ExportCocOnlyGrid(Session& session, double C0, float target, float t, double L)
{
    exportGrid(session, Grid::CocOnly, 0, C0, target, t, L);
}

}  // namespace kestrava
