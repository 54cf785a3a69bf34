// The batch results of "OutMult.xlsx" as a table: label, Le and plume length (as the batch showed
// them; the workbook keeps its four columns), area in square feet, area in acres and status of
// each dataset, under the workbook's own headings.
#pragma once

#include "ui/figures/LinkedViewer.h"

#include <QString>

#include <map>
#include <utility>

class QTableWidget;

namespace kestrava::ui {

class BatchResultsView : public LinkedViewer {
    Q_OBJECT
public:
    explicit BatchResultsView(QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }
    void setDatasetLengths(std::map<int, std::pair<QString, QString>> lengths) { lengths_ = std::move(lengths); }

protected:
    void load(const std::filesystem::path& file) override;

private:
    QTableWidget* table_;
    std::map<int, std::pair<QString, QString>> lengths_;
};

}  // namespace kestrava::ui
