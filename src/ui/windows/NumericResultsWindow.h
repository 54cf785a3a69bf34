// Output: Numeric Output from a Single Run — the area, Le, the plume length, Cl and Cv of the
// last run, above the conceptual-model document.
#pragma once

#include "ui/windows/OutputWindow.h"

namespace kestrava::ui {

class DocumentView;

class NumericResultsWindow : public OutputWindow {
    Q_OBJECT
public:
    NumericResultsWindow(Frontend& frontend, std::filesystem::path appFolder);
    DocumentView* document() const { return document_; }

private:
    DocumentView* document_;
};

}  // namespace kestrava::ui
