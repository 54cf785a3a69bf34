// Output: Plume Area — the plume figure of "OutArea-1.xlsx", the area and the two grid spacings.
#pragma once

#include "ui/windows/OutputWindow.h"

namespace kestrava::ui {

class PlumeFigureView;

class PlumeAreaWindow : public OutputWindow {
    Q_OBJECT
public:
    PlumeAreaWindow(Frontend& frontend, std::filesystem::path appFolder);
    PlumeFigureView* figure() const { return figure_; }

private:
    PlumeFigureView* figure_;
};

}  // namespace kestrava::ui
