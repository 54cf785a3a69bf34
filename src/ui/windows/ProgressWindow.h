// The progress window: a bar with its percentage while the program loads or computes, the dataset
// number ("Simulation No.") while a batch runs, and a Cancel button while a run can be stopped.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrava::ui {

inline constexpr const char* kLoadingCaption = "Loading.................";
inline constexpr const char* kRunningCaption = "Program is Running .......";

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    ProgressWindow();

    // Maximum and value arrive as single-precision numbers; the bar counts whole steps.
    void setMaximum(double maximum);
    void setValue(double value);
    void showSimulationNumber(int number);
    void hideSimulationNumber();

    QProgressBar* bar() const { return prb_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Cancel offered (a run) or not (loading); a shown button is enabled again.
    void setCancellable(bool cancellable);

signals:
    // Cancel was pressed: the run stops at its next block of work.
    void cancelRequested();

private:
    QProgressBar* prb_;
    QLabel* datasetCaptionLabel_;
    QLabel* datasetNumberLabel_;
    QPushButton* cancelButton_;
};

}  // namespace kestrava::ui
