// The COC-only dialog: a "COC Only [No Ethanol]" run computes either the plume area (RunMode 6)
// or the concentration at the observation point (RunMode 7). Closing it by its close box leaves
// RunMode as it was. The choice goes to the main window's run choices, which the run applies.
#pragma once

#include "core/MainWindowInputs.h"

#include <QDialog>

class QPushButton;

namespace kestrava::ui {

class CocOnlyDialog : public QDialog {
    Q_OBJECT
public:
    explicit CocOnlyDialog(RunChoices& choices, QWidget* parent = nullptr);

    // The main window enables CONCENTRATION only for a single dataset.
    void setConcentrationEnabled(bool enabled);

private:
    void choose(std::int32_t runMode);

    RunChoices& choices_;
    QPushButton* cocAreaButton_;
    QPushButton* cocPointButton_;
};

}  // namespace kestrava::ui
