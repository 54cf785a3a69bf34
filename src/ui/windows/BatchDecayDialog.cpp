/*
 * Builds the non-modal decay-conditions dialog of a batch run and writes its two decay orders into
 * the RunChoices it holds by reference. orderFrame creates each substance's pair of options and
 * hands the button pointers back through its reference parameters, so the constructor ends with
 * all four members set for load and ok to read. showDialog calls load only while loaded_ is false,
 * so showing a hidden dialog again keeps its ticks. ok copies the ticks into the choices, hides
 * the dialog and then runs the afterOk_ callback, if one was set.
 */
#include "ui/windows/BatchDecayDialog.h"

#include "ui/desktop/WindowStyle.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrava::ui {

namespace {

// A frame without caption holding a label and the two options of one substance.
QGroupBox* orderFrame(QWidget* parent, const char* labelName, const char* caption, const char* group,
                      QRadioButton*& first, QRadioButton*& zero)
{
    auto* frame = new QGroupBox(parent);
    auto* label = new QLabel(caption, frame);
    label->setObjectName(labelName);
    setPointSize(label, 9.75);
    first = new QRadioButton("1st Order", frame);
    // The two options of one frame are named after the group with "_1" or "_0", e.g.
    // "OptMultDEth_1" and "OptMultDEth_0" for ethanol.
    first->setObjectName(QString(group) + "_1");
    zero = new QRadioButton("Zero Order", frame);
    zero->setObjectName(QString(group) + "_0");
    for (auto* option : {first, zero}) {
        setPointSize(option, 9.75);
        setTextColour(option, kDarkBlue);
    }
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(label);
    layout->addWidget(first);
    layout->addWidget(zero);
    return frame;
}

}  // namespace

BatchDecayDialog::BatchDecayDialog(RunChoices& choices, QWidget* parent)
    : QDialog(parent), choices_(choices)
{
    setObjectName("frmmultrundecay");
    setWindowTitle("Decay Conditions for Multiple Simulations");
    setModal(false);
    setFixedSize(twipsSize(7515, 3150));

    auto* upper = orderFrame(this, "Label1", "Decay Condition for Ethanol: ", "OptMultDEth", ethFirst_, ethZero_);
    auto* lower = orderFrame(this, "Label2", "Decay Condition for Benzene/COC: ", "OptMultDCOC", cocFirst_, cocZero_);
    auto* done = new QPushButton("&OK", this);
    done->setObjectName("CmdMultDone");
    done->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper);
    layout->addWidget(lower);
    layout->addLayout(buttons);

    // Ticking an option changes nothing in the choices; only OK copies the ticks across.
    connect(done, &QPushButton::clicked, this, &BatchDecayDialog::ok);
}

void BatchDecayDialog::showDialog()
{
    if (!loaded_)
        load();
    show();
    raise();
    activateWindow();
}

void BatchDecayDialog::load()
{
    // load sets each button and the matching choice together, so the choices already say first
    // order before OK is ever pressed.
    ethFirst_->setChecked(true);
    choices_.EthOrder = 1;
    cocFirst_->setChecked(true);
    choices_.CocOrder = 1.0f;
    loaded_ = true;
}

void BatchDecayDialog::ok()
{
    // The same tick is stored as an integer for ethanol (1 or 0) and as a float for the COC (1.0f
    // or 0.0f).
    choices_.EthOrder = ethFirst_->isChecked() ? 1 : 0;
    choices_.CocOrder = cocFirst_->isChecked() ? 1.0f : 0.0f;
    hide();
    if (afterOk_)
        afterOk_();
}

void BatchDecayDialog::closeEvent(QCloseEvent* event)
{
    loaded_ = false;  // closed, not hidden: the next showing loads it afresh
    QDialog::closeEvent(event);
}

}  // namespace kestrava::ui
