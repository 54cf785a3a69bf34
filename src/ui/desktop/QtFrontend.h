// The desktop program's front end: what the computations show goes to the windows. A run works
// on a thread of its own. A message box holds the run until the user dismisses it, as a modal box
// does; every other event (progress, labels, viewers) is queued to the window thread without
// waiting, and a label or progress value superseded before the window thread gets to it is
// dropped, so a fast batch is not slowed down to the speed of repainting.
#pragma once

#include "core/Frontend.h"
#include "run/Units.h"
#include "ui/desktop/DesktopHooks.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <vector>

namespace kestrava::ui {

class MainWindow;
class ProgressWindow;

class QtFrontend : public Frontend {
public:
    explicit QtFrontend(DesktopHooks& hooks) : hooks_(hooks) {}

    void setMainWindow(MainWindow* window);
    void setProgressWindow(ProgressWindow* window);
    // Windows found by their name for labels, viewers and showing.
    void addWindow(QWidget* window);
    QWidget* window(std::string_view name) const;
    // The window that shows an output view (its object name).
    static std::string_view windowOf(OutputView view);
    // Shows a window by its object name and brings it forward, without blocking.
    void bringForward(std::string_view name) const;

    void handle(const FrontendEvent& e) override;
    // Applies the queued events now; on the window thread (the run-finished handler calls it so
    // the windows are up to date before anything reads them).
    void flushPending();

    // Result labels are shown in these units (the model writes them in US units).
    void setUnits(UnitChoice units) { units_ = units; }
    // Le and plume length of each batch dataset as the numeric window showed them, recorded as
    // the run reports them (the window itself shows only the last); kept from the start of a run.
    struct DatasetLengths {
        QString le;
        QString length;
    };
    // `batch`: a batch leaves the single-site windows alone (the numeric, plume and profile
    // windows keep the single run they show); their labels are only recorded.
    void startRun(bool batch = false);
    // After the run: what the window thread reports from now on is shown wherever it goes.
    void endRun() { batch_ = false; }
    std::map<int, DatasetLengths> datasetLengths();
    // The output windows the run wrote labels or files for since the last call.
    std::set<std::string> takeTouchedWindows();

private:
    DesktopHooks& hooks_;
    QPointer<MainWindow> main_;
    QPointer<ProgressWindow> progress_;
    std::map<std::string, QPointer<QWidget>, std::less<>> windows_;

    void apply(const FrontendEvent& e);
    // Flushes now, or after the rest of the interval when the last flush was recent: the windows
    // repaint at most about 40 times a second however fast the run reports.
    void flushSoon();
    static constexpr qint64 kFlushIntervalMs = 25;
    QElapsedTimer sinceFlush_;  // window thread only

    QObject context_;  // receiver of the queued flushes; they are dropped with the front end
    std::mutex mutex_;
    std::vector<FrontendEvent> pending_;
    // Recorded as the events arrive, before labels are coalesced; guarded by mutex_.
    void record(const FrontendEvent& e);
    std::atomic<UnitChoice> units_ = UnitChoice{};
    std::set<std::string> touched_;
    std::map<int, DatasetLengths> datasetLengths_;
    int dataset_ = 0;
    std::atomic<bool> batch_ = false;
    bool singleSiteWindow(const FrontendEvent& e) const;
    bool flushPosted_ = false;
};

}  // namespace kestrava::ui
