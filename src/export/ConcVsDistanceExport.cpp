#include "export/ConcVsDistanceExport.h"

#include "core/RunError.h"
#include "core/Rounding.h"
#include "core/TextToNumber.h"
#include "model/plume/CenterlineProfile.h"
#include "export/Workbook.h"
#include "model/solutions/CheckedMath.h"

#include <algorithm>
#include <string>

namespace kestrava {

namespace {

constexpr int kLastSample = kProfileLastSample;  // samples 0..100 on rows 1..101
// Plotted where the concentration is not positive, so that the log axis can still draw it.
constexpr double kTooLow = 99999;

// The chart of the profile workbook: concentration against distance on a log axis, drawn from
// rows 1..101 of columns 1 and 2.
WorkbookWriter::StyleId drawProfile(WorkbookWriter& book)
{
    // Distances are written with every digit they have (6.9700000000000006 is 18 characters), and
    // a spreadsheet that does not shorten a number to its column shows "####" in a narrower one.
    book.setColumnWidth(1, 1, 20);
    book.setColumnWidth(2, 2, 14);
    book.insertScatterChart({.title = "COC concentration along the plume centerline",
                             .xAxisTitle = "Distance from the source (ft)",
                             .yAxisTitle = "Concentration (mg/L)",
                             .firstRow = 1,
                             .lastRow = kLastSample + 1,
                             .xColumn = 1,
                             .yColumn = 2,
                             .logarithmicY = true,
                             .anchorRow = 2,
                             .anchorColumn = 4});
    return book.addStyle({.fill = std::nullopt, .numberFormat = "0.00E+00"});
}

}  // namespace

void ExportConcVsDistance(Session& session, float t, double C1, double C2, float k1, double L, double E)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;

    ui.setProgressMaximum(kLastSample);
    ui.setProgressValue(0);
    ui.showProgress();

    WorkbookWriter book(session.file(kProfileWorkbook), WorkbookContent::CellsAndCharts);
    const auto concentrationStyle = drawProfile(book);

    const CenterlineProfile profile = SampleCenterline(rs, ui, t, C1, C2, k1, L, E);
    for (int k = 0; k <= kLastSample; ++k) {
        book.setNumber(k + 1, 1, profile.x[k]);
        // A concentration not above 0 is plotted as kTooLow, so the log axis can still draw it.
        const double c = profile.c[k];
        book.setNumber(k + 1, 2, c > 0 ? c : kTooLow, concentrationStyle);
    }

    book.save();
    ui.refreshViewer(OutputView::Profile);
    ui.hideProgress();
    ui.showView(OutputView::Profile);
}

namespace {

// True when the file is a workbook whose "sheet1" holds exactly the reset layout: rewriting it
// would change nothing the viewers or a spreadsheet read, only the file's time stamps. Anything
// else (missing, unreadable, other or further cells) is rewritten.
bool holdsResetLayout(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    try {
        const SheetCells cells = readWorksheet(file);
        if (cells.size() != 2 * (kLastSample + 1))
            return false;
        for (int row = 1; row <= kLastSample + 1; ++row) {
            const auto x = cells.find({row, 1});
            const auto y = cells.find({row, 2});
            if (x == cells.end() || y == cells.end() || x->second != FieldValue::ofNumber(row - 1) ||
                y->second != FieldValue::ofNumber(kTooLow))
                return false;
        }
        return true;
    } catch (const RunError&) {
        return false;
    }
}

}  // namespace

void ResetConcVsDistanceWorkbook(const std::filesystem::path& appFolder)
{
    // Reading the layout back costs a tenth of writing it anew.
    if (holdsResetLayout(appFolder / kProfileWorkbook))
        return;
    WorkbookWriter book(appFolder / kProfileWorkbook, WorkbookContent::CellsAndCharts);
    const auto concentrationStyle = drawProfile(book);
    for (int row = 1; row <= kLastSample + 1; ++row) {
        book.setNumber(row, 1, row - 1);
        book.setNumber(row, 2, kTooLow, concentrationStyle);
    }
    book.save();
}

void EnsureConcVsDistanceWorkbook(const std::filesystem::path& appFolder)
{
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(appFolder / kProfileWorkbook, ec)))
        ResetConcVsDistanceWorkbook(appFolder);
}

}  // namespace kestrava
