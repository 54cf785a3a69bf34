/*
 * Builds the plume-area output window on the shared OutputWindow frame. A zoomable plume figure is
 * the window's viewer, with a hint and a true-scale check box under it, then a grid of value
 * labels for the area and the two grid spacings, then the shared button row. The value labels
 * start at "N/A" and carry object names other code can look them up by.
 */
#include "ui/windows/PlumeAreaWindow.h"

#include "ui/windows/OutputLabels.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/desktop/WindowStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrava::ui {

PlumeAreaWindow::PlumeAreaWindow(Frontend& frontend, std::filesystem::path appFolder)
    : OutputWindow({"frmoutarea", "Output: Plume Area", 9705, 8175, "cmdprint", "cmdclose"}, frontend,
                   std::move(appFolder))
{
    figure_ = new PlumeFigureView(this);
    // The figure may shrink to four fifths of its design size of 9495 by 6495 twips before the
    // layout stops shrinking it.
    figure_->setMinimumSize(twipsSize(9495, 6495) * 0.8);
    setViewer(figure_);

    auto* hint = makeLabel(this, "Label3", "'Double Click' on the Figure to Open the Workbook", kPurple);
    auto* trueScale = new QCheckBox("True &scale (the same feet per pixel across and along the flow)", this);
    trueScale->setObjectName("chktruescale");
    // The check box drives the figure directly through setTrueScale; the window keeps no copy of
    // the choice.
    connect(trueScale, &QCheckBox::toggled, figure_, &PlumeFigureView::setTrueScale);
    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(hint);
    hintRow->addStretch();
    hintRow->addWidget(trueScale);
    auto* values = new QGridLayout;
    addValueRow(values, 0, makeLabel(this, "lblareacap", "Area of the plume = ", kDarkBlue),
                makeLabel(this, "lblarea", "N/A sft", kDarkBlue));
    addValueRow(values, 1, makeLabel(this, "label1", "Grid spacing (used in the plot) along the flow direction (ft) = "),
                makeLabel(this, "lblgrx", "N/A ft"));
    addValueRow(values, 2,
                makeLabel(this, "Label2", "Grid spacing (used in the plot) transverse to the flow direction (ft) = "),
                makeLabel(this, "lblgry", "N/A ft"));
    // The solution line spans all three columns of row 3 and starts empty.
    values->addWidget(makeLabel(this, "lblsolution", QString()), 3, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(120), px(120), px(120), px(120));
    // Stretch 1 gives the figure all the spare height; the hint row, values and buttons keep their
    // natural heights.
    layout->addWidget(figure_, 1);
    layout->addLayout(hintRow);
    layout->addLayout(values);
    layout->addWidget(buttonRow());
    // Export and zoom reset are added after buttonRow() is in the layout; the base class puts them
    // before Print and first in the row.
    addFigureExport(figure_->content(), "PlumeFigure");
    addZoomReset([this] { figure_->resetZoom(); });
}

}  // namespace kestrava::ui
