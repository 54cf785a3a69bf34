/*
 * Builds the non-modal dialog that a COC-only run opens to choose between the plume area and the
 * concentration at the observation point. Each button calls choose with its own run mode, which
 * writes it into the shared RunChoices and hides the dialog. setConcentrationEnabled lets the
 * owner switch the concentration button on or off.
 */
#include "ui/windows/CocOnlyDialog.h"

#include "ui/desktop/WindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrava::ui {

CocOnlyDialog::CocOnlyDialog(RunChoices& choices, QWidget* parent)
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

    cocAreaButton_ = new QPushButton("&AREA", this);
    cocAreaButton_->setObjectName("cmdfrmCOCArea");
    cocPointButton_ = new QPushButton("&CONCENTRATION", this);
    cocPointButton_->setObjectName("cmdfrmCOCconc");
    for (auto* button : {cocAreaButton_, cocPointButton_}) {
        // Without auto-default, Enter does not press whichever of the two buttons has the focus,
        // so a run mode is chosen only by a click or its shortcut.
        button->setAutoDefault(false);
        button->setMinimumWidth(px(2400));
    }

    auto* buttons = new QHBoxLayout;
    // The stretches of 1, 2 and 1 centre the pair, with the gap between the buttons twice each
    // outer gap.
    buttons->addStretch(1);
    buttons->addWidget(cocAreaButton_);
    buttons->addStretch(2);
    buttons->addWidget(cocPointButton_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label, 1);
    layout->addLayout(buttons);

    connect(cocAreaButton_, &QPushButton::clicked, this, [this] { choose(kRunCocOnlyArea); });
    connect(cocPointButton_, &QPushButton::clicked, this, [this] { choose(kRunCocOnlyConcentration); });
}

void CocOnlyDialog::setConcentrationEnabled(bool enabled)
{
    cocPointButton_->setEnabled(enabled);
}

void CocOnlyDialog::choose(std::int32_t runMode)
{
    // The mode is written before hiding; choose writes nothing else into the choices.
    choices_.RunMode = runMode;
    hide();
}

}  // namespace kestrava::ui
