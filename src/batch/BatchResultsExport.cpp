#include "batch/BatchResultsExport.h"

#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/RunError.h"
#include "export/Workbook.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrava {
namespace {

constexpr double kSquareFeetPerAcre = 43560;
// Rows 2 to 201 were cleared before the records were written; the progress bar still counts them.
constexpr int kClearedRows = 200;

// Columns as wide as their longest entry (the labels and statuses of the records, at most 250
// characters), so the names read whole and no number shows as "####".
void sizeColumns(WorkbookWriter& workbook, const std::string& contents, int count)
{
    std::size_t label = std::string_view("Label").size(), status = std::string_view("Status").size();
    ResultRecordReader records(contents);
    try {
        for (int i = 1; i <= count; ++i) {
            const ResultRecord record = records.next();
            const std::string shown = record.label.kind == FieldValue::Kind::Number
                                          ? formatGeneral(record.label.number, '.')
                                          : record.label.text;
            label = std::max(label, shown.size());
            status = std::max(status, record.status.size());
        }
    } catch (const RunError&) {
        // A record that does not read is reported by the writing below; the widths are those read.
    }
    auto width = [](std::size_t characters) { return static_cast<double>(std::min<std::size_t>(characters, 250) + 2); };
    workbook.setColumnWidth(1, 1, width(label));
    workbook.setColumnWidth(2, 2, 16);  // "Area (sq ft)" and areas to 1E+15 in the General format
    workbook.setColumnWidth(3, 3, 14);
    workbook.setColumnWidth(4, 4, width(status));
}

}  // namespace

void ExportBatchResults(Session& session, const std::filesystem::path& records, ReplacementSet* set)
{
    const RunState& rs = session.state;
    Frontend& ui = session.ui;

    const std::int16_t maximum = toInt16(static_cast<double>(rs.BatchCount) + kClearedRows);
    ui.setProgressMaximum(maximum);
    ui.setProgressValue(0);
    ui.showProgress();

    const std::string contents = readTextFile(records);
    WorkbookWriter workbook(session.file(kResultsWorkbook), WorkbookContent::CellsInSheetOrder, set);
    sizeColumns(workbook, contents, rs.BatchCount);
    workbook.setText(1, 1, "Label");
    workbook.setText(1, 2, "Area (sq ft)");
    workbook.setText(1, 3, "Area (acres)");
    workbook.setText(1, 4, "Status");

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
        ui.refreshViewer(OutputView::BatchResults);
        ui.showView(OutputView::BatchResults);
    }
}

}  // namespace kestrava
