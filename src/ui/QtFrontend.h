// The desktop program's front end: what the computations show goes to the windows. A run works
// on a thread of its own, so every call is carried over to the window thread and the run waits
// until it is done there: a message box holds the run until the user dismisses it, as a modal
// box does.
#pragma once

#include "core/Frontend.h"
#include "run/Units.h"
#include "ui/DesktopHooks.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <set>

namespace kestrava::ui {

class frmmain;
class frmrun;

class QtFrontend : public Frontend {
public:
    explicit QtFrontend(DesktopHooks& hooks) : hooks_(hooks) {}

    void setMainWindow(frmmain* window);
    void setProgressWindow(frmrun* window);
    // Windows found by their name for labels, viewers and showing.
    void addWindow(QWidget* window);
    QWidget* window(std::string_view name) const;

    void showMessage(const Message& message) override;
    void setControlText(std::string_view control, const std::string& text) override;
    void focusControl(std::string_view control) override;
    void setLabel(std::string_view window, std::string_view control, const std::string& text) override;
    void showProgress() override;
    void hideProgress() override;
    void setProgressCaption(const std::string& caption) override;
    void setProgressMaximum(double maximum) override;
    void setProgressValue(double value) override;
    void showSimulationNumber(int number) override;
    void hideSimulationNumber() override;
    void setBusy(bool busy) override;
    void refreshViewer(std::string_view window) override;
    void showWindow(std::string_view window) override;
    void openOutputMenu() override;

    // Result labels are shown in these units (the model writes them in US units).
    void setUnits(UnitSystem units) { units_ = units; }
    // Le and plume length of each batch dataset, as the numeric window showed them ("" when the
    // dataset wrote none); kept from the start of a run to its end.
    struct DatasetLengths {
        QString le;
        QString length;
    };
    void startRun()
    {
        touched_.clear();
        datasetLengths_.clear();
        dataset_ = 0;
    }
    const std::map<int, DatasetLengths>& datasetLengths() const { return datasetLengths_; }
    // The output windows a run wrote labels or files for since the last call.
    std::set<std::string> takeTouchedWindows()
    {
        std::set<std::string> touched;
        touched.swap(touched_);
        return touched;
    }

private:
    DesktopHooks& hooks_;
    QPointer<frmmain> main_;
    QPointer<frmrun> progress_;
    std::map<std::string, QPointer<QWidget>, std::less<>> windows_;
    UnitSystem units_ = UnitSystem::US;
    std::set<std::string> touched_;  // used on the window thread only
    std::map<int, DatasetLengths> datasetLengths_;
    int dataset_ = 0;
};

// Runs `work` on the window thread: at once when called there, otherwise queued to it and
// waited for.
void onWindowThread(const std::function<void()>& work);

}  // namespace kestrava::ui
