// The decay-conditions dialog of a multiple-dataset run: the decay order of ethanol and of the
// COC, which a batch does not read from the main window. The flags change only on OK; hiding
// keeps the choice, closing by the close box makes the next showing start from first order. The
// orders go to the main window's run choices, which the run applies.
#pragma once

#include "core/MainWindowInputs.h"

#include <QDialog>

#include <functional>

class QRadioButton;

namespace kestrava::ui {

class BatchDecayDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchDecayDialog(RunChoices& choices, QWidget* parent = nullptr);

    // Shows the dialog without blocking, loading it first when it is not loaded.
    void showDialog();

    // What OK does after hiding: the main window puts the focus on its Browse button.
    void setAfterOk(std::function<void()> afterOk) { afterOk_ = std::move(afterOk); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void ok();

    RunChoices& choices_;
    QRadioButton* ethFirst_;
    QRadioButton* ethZero_;
    QRadioButton* cocFirst_;
    QRadioButton* cocZero_;
    bool loaded_ = false;
    std::function<void()> afterOk_;
};

}  // namespace kestrava::ui
