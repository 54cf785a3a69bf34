/*
 * A non-modal, fixed-size dialog that asks how to run the model for the COC without ethanol,
 * either for plume area or for concentration at the observation point. Each of its two buttons
 * writes its run mode into the shared RunChoices and hides the dialog. The caller reads RunMode
 * afterwards, and may disable the concentration choice beforehand through setConcentrationEnabled.
 */
#include "ui/windows/frmCOC.h"

#include "ui/desktop/WindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrava::ui {

// choices_ is kept as a reference, so the RunChoices passed in must outlive the dialog.
frmCOC::frmCOC(RunChoices& choices, QWidget* parent)
    : QDialog(parent), choices_(choices)
{
    setObjectName("frmCOC");
    setWindowTitle("Simulation Options for the COC without Ethanol");
    setModal(false);
    setFixedSize(twipsSize(10650, 2115));

    auto* label = new QLabel(
        "This is an option to simulate the Domenico model when ethanol is NOT present, that is when only "
        "the COC/Benzene is present in the plume. To get the plume area click 'AREA'. Otherwise, click "
        "'CONCENTRATION' to estimate concentration at the observation point (x,y,z).",
        this);
    label->setObjectName("Label1");
    label->setWordWrap(true);
    setPointSize(label, label->font().pointSizeF(), true);
    setTextColour(label, kDarkBlue);

    cmdfrmCOCArea_ = new QPushButton("&AREA", this);
    cmdfrmCOCArea_->setObjectName("cmdfrmCOCArea");
    cmdfrmCOCconc_ = new QPushButton("&CONCENTRATION", this);
    cmdfrmCOCconc_->setObjectName("cmdfrmCOCconc");
    for (auto* button : {cmdfrmCOCArea_, cmdfrmCOCconc_}) {
        // Without auto-default, a focused button does not become the default, so Enter does not
        // choose a mode by itself.
        button->setAutoDefault(false);
        button->setMinimumWidth(px(2400));
    }

    auto* buttons = new QHBoxLayout;
    // Stretches of 1, 2 and 1 keep the two buttons centred, with a wider gap between them than at
    // the edges.
    buttons->addStretch(1);
    buttons->addWidget(cmdfrmCOCArea_);
    buttons->addStretch(2);
    buttons->addWidget(cmdfrmCOCconc_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label, 1);
    layout->addLayout(buttons);

    connect(cmdfrmCOCArea_, &QPushButton::clicked, this, [this] { choose(kRunCocOnlyArea); });
    connect(cmdfrmCOCconc_, &QPushButton::clicked, this, [this] { choose(kRunCocOnlyConcentration); });
}

void frmCOC::setConcentrationEnabled(bool enabled)
{
    cmdfrmCOCconc_->setEnabled(enabled);
}

void frmCOC::choose(std::int32_t runMode)
{
    choices_.RunMode = runMode;
    // The dialog is hidden rather than accepted, so no dialog result is set and the choice lives
    // only in RunMode.
    hide();
}

}  // namespace kestrava::ui
