/*
 * Sets up the multiple-dataset output window. It passes its object name, title, twips size and
 * button names to OutputWindow, stacks a BatchResultsView, a hint label and the base class's
 * button row, and hands per-dataset lengths to the view before asking the base class to refresh
 * it.
 */
#include "ui/windows/BatchResultsWindow.h"

#include "ui/figures/BatchResultsView.h"
#include "ui/windows/OutputLabels.h"
#include "ui/desktop/WindowStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrava::ui {

BatchResultsWindow::BatchResultsWindow(Frontend& frontend, std::filesystem::path appFolder)
    : OutputWindow({"frmoutmult", "Output: Multiple Dataset Run", 9915, 7170, "Command1", "Command2"}, frontend,
                   std::move(appFolder))
{
    results_ = new BatchResultsView(this);
    // The view may shrink to three quarters of the designed area, but no smaller.
    results_->setMinimumSize(twipsSize(9705, 6525) * 0.75);
    setViewer(results_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(120), px(120), px(120), px(120));
    layout->addWidget(results_, 1);
    layout->addWidget(makeLabel(this, "Label3", "'Double Click' on the Spreadsheet to Open the Workbook", kPurple));
    layout->addWidget(buttonRow());
}

void BatchResultsWindow::setDatasetLengths(std::map<int, std::pair<QString, QString>> lengths)
{
    results_->setDatasetLengths(std::move(lengths));
    // The lengths are stored in the view before the refresh, so the refresh already sees them.
    refreshViewer();
}

}  // namespace kestrava::ui
