/*
 * Loads the batch workbook's cells, keyed by (row, column), into a six-column table. Row 1 gives
 * the headings, falling back to fixed names when a heading is empty. Rows 2 through the last row
 * with a value are datasets. Two columns that the workbook does not hold, Le and plume length, are
 * inserted after the label from lengths_, keyed by dataset number and set with setDatasetLengths
 * before the load.
 */
#include "ui/figures/BatchResultsView.h"

#include "core/NumberFormat.h"
#include "export/Workbook.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kestrava::ui {

namespace {

// The workbook columns that are read; any cell to the right of column D is ignored.
constexpr int kColumns = 4;  // A to D

QString cellText(const SheetCells& cells, int row, int column)
{
    // A missing cell and an Empty cell both give an empty string; numbers are formatted with
    // formatGeneral.
    auto it = cells.find({row, column});
    if (it == cells.end())
        return {};
    switch (it->second.kind) {
    case FieldValue::Kind::Number: return QString::fromStdString(formatGeneral(it->second.number));
    case FieldValue::Kind::Text: return QString::fromStdString(it->second.text);
    case FieldValue::Kind::Empty: break;
    }
    return {};
}

}  // namespace

BatchResultsView::BatchResultsView(QWidget* parent)
    : LinkedViewer(parent), table_(new QTableWidget(this))
{
    table_->setObjectName("batchResults");
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setColumnCount(kColumns + 2);
    table_->horizontalHeader()->setStretchLastSection(true);
    setContent(table_);
}

void BatchResultsView::load(const std::filesystem::path& file)
{
    const SheetCells cells = readWorksheet(file);

    // Rows the export cleared hold empty text: the table ends at the last row with a value.
    int lastRow = 1;
    for (const auto& [position, value] : cells) {
        const bool hasValue = value.kind == FieldValue::Kind::Number
            || (value.kind == FieldValue::Kind::Text && !value.text.empty());
        if (hasValue && position.second <= kColumns)
            lastRow = std::max(lastRow, position.first);
    }

    static const char* fallback[kColumns] = {"Label", "Plume Area (sq ft)", "Plume Area (acre)", "Status"};
    QStringList headings;
    for (int column = 1; column <= kColumns; ++column) {
        const QString heading = cellText(cells, 1, column);
        headings << (heading.isEmpty() ? QString(fallback[column - 1]) : heading);
    }
    // The final order is: label, Le, plume length, the two area columns, status. That is kColumns
    // + 2 headings, matching the column count set in the constructor.
    headings.insert(1, "Le");
    headings.insert(2, "Plume Length");
    // Clearing the contents deletes the earlier items, so a reload leaves no stale cells below the
    // new last row.
    table_->clearContents();
    table_->setHorizontalHeaderLabels(headings);
    table_->setRowCount(lastRow - 1);
    auto place = [&](int row, int column, const QString& text, bool number) {
        auto* item = new QTableWidgetItem(text);
        if (number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, column, item);
    };
    // Workbook row r is table row r - 2 and dataset r - 1. Workbook column c (2 to 4) is table
    // column c + 1. Example: row 3, column 2 goes to table row 1, column 3, is right-aligned as a
    // number, and takes its lengths from dataset 2.
    for (int row = 2; row <= lastRow; ++row) {
        const auto lengths = lengths_.find(row - 1);  // dataset numbers count from 1
        place(row - 2, 0, cellText(cells, row, 1), false);
        place(row - 2, 1, lengths == lengths_.end() ? QString() : lengths->second.first, true);
        place(row - 2, 2, lengths == lengths_.end() ? QString() : lengths->second.second, true);
        for (int column = 2; column <= kColumns; ++column)
            place(row - 2, column + 1, cellText(cells, row, column), column == 2 || column == 3);
    }
    table_->resizeColumnsToContents();
}

}  // namespace kestrava::ui
