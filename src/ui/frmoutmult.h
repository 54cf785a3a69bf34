// Output: Multiple Dataset Run — the batch results of "OutMult.xlsx" as a table.
#pragma once

#include "ui/OutputWindow.h"

namespace kestrava::ui {

class BatchResultsView;

class frmoutmult : public OutputWindow {
    Q_OBJECT
public:
    frmoutmult(Frontend& frontend, std::filesystem::path appFolder);
    BatchResultsView* results() const { return results_; }

private:
    BatchResultsView* results_;
};

}  // namespace kestrava::ui
