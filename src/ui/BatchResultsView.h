// The batch results of "OutMult.xlsx" as a table: label, area in square feet, area in acres and
// status of each dataset, under the workbook's own headings.
#pragma once

#include "ui/LinkedViewer.h"

class QTableWidget;

namespace kestrava::ui {

class BatchResultsView : public LinkedViewer {
    Q_OBJECT
public:
    explicit BatchResultsView(QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }

protected:
    void load(const std::filesystem::path& file) override;

private:
    QTableWidget* table_;
};

}  // namespace kestrava::ui
