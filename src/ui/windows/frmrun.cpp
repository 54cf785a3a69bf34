/*
 * A stay-on-top progress window with a percentage bar, a simulation number that can be shown or
 * hidden, and an optional Cancel button. Callers pass progress as doubles, which are rounded to
 * whole bar steps. Pressing Cancel greys the button, shows "Stopping" and emits cancelRequested;
 * setCancellable restores it for the next run.
 */
#include "ui/windows/frmrun.h"

#include "ui/desktop/WindowStyle.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace kestrava::ui {

namespace {

// Non-finite input gives 0. Other values are clamped to ±2e9 so the rounded result fits an int;
// for example, 37.6 gives 38.
int steps(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -2.0e9, 2.0e9)));
}

void whiteBackground(QLabel* label)
{
    // Without auto-fill, the white Window colour set below would never be painted.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
}

}  // namespace

frmrun::frmrun()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName("frmrun");
    setWindowTitle("Program is Running...........");
    setFixedSize(twipsSize(5610, 1995));

    lblsim_ = new QLabel("Simulation No. ", this);
    lblsim_->setObjectName("lblsim");
    whiteBackground(lblsim_);
    setTextColour(lblsim_, kDarkBlue);
    setPointSize(lblsim_, 9.75);
    lblsim_->setGeometry(twipsRect(1200, 360, 1800, 360));
    lblsim_->hide();

    lblsimno_ = new QLabel("1", this);
    lblsimno_->setObjectName("lblsimno");
    whiteBackground(lblsimno_);
    setTextColour(lblsimno_, kRed);
    setPointSize(lblsimno_, 12, true);
    // Only the position is fixed; adjustSize sizes the label to its text, and showSimulationNumber
    // refits it when the number grows.
    lblsimno_->move(px(3000), px(330));
    lblsimno_->adjustSize();
    lblsimno_->hide();

    prb_ = new QProgressBar(this);
    prb_->setObjectName("prb");
    prb_->setGeometry(twipsRect(240, 1080, 4935, 255));
    prb_->setMinimum(0);
    prb_->setMaximum(100);
    prb_->setValue(0);
    prb_->setTextVisible(true);
    prb_->setFormat("%p%");

    cmdcancel_ = new QPushButton("Cancel", this);
    cmdcancel_->setObjectName("cmdcancel");
    cmdcancel_->setGeometry(twipsRect(4080, 1500, 1095, 330));
    cmdcancel_->hide();
    connect(cmdcancel_, &QPushButton::clicked, this, [this] {
        // Disabling stops further clicks from emitting again until setCancellable re-enables the
        // button.
        cmdcancel_->setEnabled(false);
        cmdcancel_->setText("Stopping");
        emit cancelRequested();
    });
}

void frmrun::setCancellable(bool cancellable)
{
    cmdcancel_->setText("Cancel");
    cmdcancel_->setEnabled(cancellable);
    cmdcancel_->setVisible(cancellable);
}

void frmrun::setMaximum(double maximum)
{
    // A negative or non-finite maximum becomes 0.
    prb_->setMaximum(std::max(0, steps(maximum)));
}

void frmrun::setValue(double value)
{
    // The value is clamped to the current range, so setMaximum must come first. With the initial
    // maximum of 100, a value of 250 shows as 100.
    prb_->setValue(std::clamp(steps(value), prb_->minimum(), prb_->maximum()));
}

void frmrun::showSimulationNumber(int number)
{
    lblsimno_->setText(QString::number(number));
    lblsimno_->adjustSize();
    lblsim_->show();
    lblsimno_->show();
}

void frmrun::hideSimulationNumber()
{
    lblsim_->hide();
    lblsimno_->hide();
}

}  // namespace kestrava::ui
