// Concentration Vs. Distance Along the Centerline of the Plume — the profile of "CvsX-1.xlsx".
#pragma once

#include "ui/windows/OutputWindow.h"

namespace kestrava::ui {

class ProfileChartView;

class ProfileWindow : public OutputWindow {
    Q_OBJECT
public:
    ProfileWindow(Frontend& frontend, std::filesystem::path appFolder);
    ProfileChartView* profile() const { return profile_; }

private:
    ProfileChartView* profile_;
};

}  // namespace kestrava::ui
