#include "batch/BatchResultsExport.h"

#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "export/Workbook.h"

namespace kestrava {
namespace {

constexpr double kSquareFeetPerAcre = 43560;
// Rows 2 to 201 were cleared before the records were written; the progress bar still counts them.
constexpr int kClearedRows = 200;

}  // namespace

void ExportBatchResults(Session& session, const std::filesystem::path& records, ReplacementSet* set)
{
    const RunState& rs = session.state;
    Frontend& ui = session.ui;

    const std::int16_t maximum = toInt16(static_cast<double>(rs.BatchCount) + kClearedRows);
    ui.setProgressMaximum(maximum);
    ui.setProgressValue(0);
    ui.showProgress();

    WorkbookWriter workbook(session.file(kResultsWorkbook), WorkbookContent::CellsInSheetOrder, set);
    workbook.setText(1, 1, "Label");
    workbook.setText(1, 2, "Area (sq ft)");
    workbook.setText(1, 3, "Area (acres)");
    workbook.setText(1, 4, "Status");

    const std::string contents = readTextFile(records);
    ResultRecordReader reader(contents);

    // A fresh workbook holds no rows of an earlier batch, so there is nothing to clear.
    for (int i = 1; i <= kClearedRows; ++i)
        ui.setProgressValue(i);

    for (int i = 1; i <= rs.BatchCount; ++i) {
        ui.stopRequest().throwIfRequested();
        const ResultRecord record = reader.next();
        const int row = i + 1;
        workbook.setValue(row, 1, record.label);
        workbook.setNumber(row, 2, record.area);
        workbook.setText(row, 3, formatFixed(record.area / kSquareFeetPerAcre));
        workbook.setText(row, 4, record.status);
        ui.setProgressValue(kClearedRows + i);
    }
    workbook.save();

    ui.hideSimulationNumber();
    ui.hideProgress();
    if (!set) {
        ui.refreshViewer("frmoutmult");
        ui.showWindow("frmoutmult");
    }
}

}  // namespace kestrava
