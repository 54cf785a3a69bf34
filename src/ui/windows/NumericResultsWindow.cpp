/*
 * Builds the window that shows a single run's area, lengths and concentrations as caption and
 * value rows in a grid, above a document view, with the base window's button row at the bottom.
 * Each value label starts as "N/A" with a US unit until a run fills it in.
 */
#include "ui/windows/NumericResultsWindow.h"

#include "ui/windows/DocumentView.h"
#include "ui/windows/OutputLabels.h"
#include "ui/desktop/WindowStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrava::ui {

// The design gives the object name, the caption, the size in twips and the names of the Print and
// Close buttons.
NumericResultsWindow::NumericResultsWindow(Frontend& frontend, std::filesystem::path appFolder)
    : OutputWindow({"frmoutnum", "Output: Numeric Output from a Single Run", 9450, 8010, "cmdprint", "cmdclose"},
                   frontend, std::move(appFolder))
{
    auto* values = new QGridLayout;
    addValueRow(values, 0, makeLabel(this, "lblareacap", "Area of the plume = ", kDarkBlue),
                makeLabel(this, "lblarea", "N/A sft", kDarkBlue));
    addValueRow(values, 1, makeLabel(this, "lbl", "Length of the no biodegradation zone (Le) ="),
                makeLabel(this, "lblle", "N/A ft"));
    addValueRow(values, 2, makeLabel(this, "Label1", "Length of the plume from the source (Le + Lc) ="),
                makeLabel(this, "lbllc", "N/A ft"));
    addValueRow(values, 3, makeLabel(this, "Label2", "Concentration of the COC at Le (Cl)  ="),
                makeLabel(this, "lblcl", "N/A mg/L"));
    addValueRow(values, 4, makeLabel(this, "Label3", "Virtual concentration of the COC at the source (Cv)  ="),
                makeLabel(this, "lblcv", "N/A mg/L"));
    // The solution the values above come from (the main window's "Solution" choice of the run).
    values->addWidget(makeLabel(this, "lblsolution", QString()), 5, 0, 1, 3);

    // Registered as the viewer, so the base window's refresh, close and export checks act on this
    // document.
    document_ = new DocumentView(this);
    document_->setMinimumSize(twipsSize(9255, 5415) * 0.8);
    setViewer(document_);

    // A box layout, so a run tag the base window adds later goes in at index 0, above the values.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(120), px(120), px(120), px(120));
    layout->addLayout(values);
    layout->addWidget(document_, 1);
    layout->addWidget(buttonRow());
}

}  // namespace kestrava::ui
