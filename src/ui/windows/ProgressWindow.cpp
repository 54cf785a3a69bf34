/*
 * Shows progress in a fixed-size window that stays above the others, with its widgets placed in
 * twips. Maximum and value arrive as doubles; they are rounded to whole steps and clamped, so the
 * bar never gets an out-of-range number. The simulation number labels and the Cancel button start
 * hidden and are shown by showSimulationNumber and setCancellable. A Cancel press turns the button
 * into a disabled "Stopping" until setCancellable resets it.
 */
#include "ui/windows/ProgressWindow.h"

#include "ui/desktop/WindowStyle.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace kestrava::ui {

namespace {

// Non-finite input becomes 0. Other values are clamped to ±2e9 before rounding, so lround's result
// fits in an int: 2.6 gives 3, -0.5 gives -1 (halves round away from zero), and 1e12 gives
// 2000000000.
int steps(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -2.0e9, 2.0e9)));
}

void whiteBackground(QLabel* label)
{
    // Without autoFillBackground a label does not paint its palette's Window colour, and the white
    // would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
}

}  // namespace

ProgressWindow::ProgressWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName("frmrun");
    setWindowTitle("Program is Running...........");
    setFixedSize(twipsSize(5610, 1995));

    datasetCaptionLabel_ = new QLabel("Simulation No. ", this);
    datasetCaptionLabel_->setObjectName("lblsim");
    whiteBackground(datasetCaptionLabel_);
    setTextColour(datasetCaptionLabel_, kDarkBlue);
    setPointSize(datasetCaptionLabel_, 9.75);
    datasetCaptionLabel_->setGeometry(twipsRect(1200, 360, 1800, 360));
    datasetCaptionLabel_->hide();

    datasetNumberLabel_ = new QLabel("1", this);
    datasetNumberLabel_->setObjectName("lblsimno");
    whiteBackground(datasetNumberLabel_);
    setTextColour(datasetNumberLabel_, kRed);
    setPointSize(datasetNumberLabel_, 12, true);
    // The number label is placed by position only and sized to its text; showSimulationNumber
    // resizes it again, so longer numbers widen it.
    datasetNumberLabel_->move(px(3000), px(330));
    datasetNumberLabel_->adjustSize();
    datasetNumberLabel_->hide();

    prb_ = new QProgressBar(this);
    prb_->setObjectName("prb");
    prb_->setGeometry(twipsRect(240, 1080, 4935, 255));
    prb_->setMinimum(0);
    prb_->setMaximum(100);
    prb_->setValue(0);
    prb_->setTextVisible(true);
    prb_->setFormat("%p%");

    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("cmdcancel");
    cancelButton_->setGeometry(twipsRect(4080, 1500, 1095, 330));
    cancelButton_->hide();
    // The button disables itself before emitting, so a second click cannot emit cancelRequested
    // again while the run stops.
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        cancelButton_->setEnabled(false);
        cancelButton_->setText("Stopping");
        emit cancelRequested();
    });
}

void ProgressWindow::setCancellable(bool cancellable)
{
    // Resetting the text undoes a "Stopping" left from an earlier cancel.
    cancelButton_->setText("Cancel");
    cancelButton_->setEnabled(cancellable);
    cancelButton_->setVisible(cancellable);
}

void ProgressWindow::setMaximum(double maximum)
{
    // A negative maximum becomes 0. With the minimum also 0, Qt shows a busy indicator instead of
    // a percentage.
    prb_->setMaximum(std::max(0, steps(maximum)));
}

void ProgressWindow::setValue(double value)
{
    // The value is clamped into the bar's current range, so a value above the maximum shows a full
    // bar.
    prb_->setValue(std::clamp(steps(value), prb_->minimum(), prb_->maximum()));
}

void ProgressWindow::showSimulationNumber(int number)
{
    datasetNumberLabel_->setText(QString::number(number));
    datasetNumberLabel_->adjustSize();
    datasetCaptionLabel_->show();
    datasetNumberLabel_->show();
}

void ProgressWindow::hideSimulationNumber()
{
    datasetCaptionLabel_->hide();
    datasetNumberLabel_->hide();
}

}  // namespace kestrava::ui
