/*
 * Builds the concentration-profile output window on the shared OutputWindow frame: a zoomable
 * profile chart as the viewer, the double-click hint under it, and the shared button row, whose
 * buttons here carry the names "Command1" and "Command2". Export suggests
 * ConcentrationProfile.png.
 */
#include "ui/windows/ProfileWindow.h"

#include "ui/windows/OutputLabels.h"
#include "ui/figures/ProfileChartView.h"
#include "ui/desktop/WindowStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrava::ui {

ProfileWindow::ProfileWindow(Frontend& frontend, std::filesystem::path appFolder)
    : OutputWindow({"frmoutconc", "Concentration Vs. Distance Along the Centerline of the Plume", 9945, 7995,
                    "Command1", "Command2"},
                   frontend, std::move(appFolder))
{
    profile_ = new ProfileChartView(this);
    // The chart may shrink to three quarters of its design size of 9735 by 7335 twips.
    profile_->setMinimumSize(twipsSize(9735, 7335) * 0.75);
    setViewer(profile_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(120), px(120), px(120), px(120));
    layout->addWidget(profile_, 1);
    layout->addWidget(makeLabel(this, "Label3", "'Double Click' on the Figure to Open the Workbook", kPurple));
    layout->addWidget(buttonRow());
    addFigureExport(profile_->content(), "ConcentrationProfile");
    addZoomReset([this] { profile_->resetZoom(); });
}

}  // namespace kestrava::ui
