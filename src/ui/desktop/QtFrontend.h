// The desktop program's front end: what the computations show goes to the windows. A run works
// on a thread of its own. A message box holds the run until the user dismisses it, as a modal box
// does; every other event (progress, viewers) is queued to the window thread without waiting,
// and a progress value superseded before the window thread gets to it is dropped, so a fast
// batch is not slowed down to the speed of repainting. Results are no events: the window
// formats them from the run's record when the run has ended.
#pragma once

#include "core/Frontend.h"
#include "ui/desktop/DesktopHooks.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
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
    // Windows found by their name for viewers and showing.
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

    // `batch`: a batch leaves the single-site windows alone (the numeric, plume and profile
    // windows keep the single run they show).
    void startRun(bool batch = false);
    // After the run: what the window thread reports from now on is shown wherever it goes.
    void endRun() { batch_ = false; }
    // An output window the run's results were shown in (by its object name).
    void markTouched(const std::string& window);
    // The output windows the run wrote results or files for since the last call.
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
    // Recorded as the events arrive, before progress values are coalesced; guarded by mutex_.
    void record(const FrontendEvent& e);
    std::set<std::string> touched_;
    std::atomic<bool> batch_ = false;
    bool singleSiteWindow(const FrontendEvent& e) const;
    bool flushPosted_ = false;
};

}  // namespace kestrava::ui
