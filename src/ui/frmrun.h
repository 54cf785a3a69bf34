// The progress window: a bar while the program loads or computes, and the dataset number
// ("Simulation No.") while a batch runs.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace kestrava::ui {

inline constexpr const char* kLoadingCaption = "Loading.................";
inline constexpr const char* kRunningCaption = "Program is Running .......";

class frmrun : public QWidget {
    Q_OBJECT
public:
    frmrun();

    // Maximum and value arrive as single-precision numbers; the bar counts whole steps.
    void setMaximum(double maximum);
    void setValue(double value);
    void showSimulationNumber(int number);
    void hideSimulationNumber();

    QProgressBar* bar() const { return prb_; }

private:
    QProgressBar* prb_;
    QLabel* lblsim_;
    QLabel* lblsimno_;
};

}  // namespace kestrava::ui
