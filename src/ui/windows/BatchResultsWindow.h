// Output: Multiple Dataset Run — the batch results of "OutMult.xlsx" as a table.
#pragma once

#include "ui/windows/OutputWindow.h"

#include <QString>

#include <map>
#include <utility>

namespace kestrava::ui {

class BatchResultsView;

class BatchResultsWindow : public OutputWindow {
    Q_OBJECT
public:
    BatchResultsWindow(Frontend& frontend, std::filesystem::path appFolder);
    BatchResultsView* results() const { return results_; }
    // Le and plume length per dataset (from 1) of the batch that wrote the workbook.
    void setDatasetLengths(std::map<int, std::pair<QString, QString>> lengths);

private:
    BatchResultsView* results_;
};

}  // namespace kestrava::ui
