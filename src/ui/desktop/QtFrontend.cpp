/*
 * Carries run events from the core to the Qt windows. handle() applies an event at once on the
 * window thread; from a worker it either blocks until the window thread has applied it (events
 * that need an answer) or queues it for a flush spaced by kFlushIntervalMs, in which only the
 * newest progress value, maximum, caption and simulation number of the queue are applied. Windows
 * are registered and found by object name. A mutex guards the pending queue, the flush flag and
 * the set of output windows a run refreshed, which startRun() clears and takeTouchedWindows()
 * hands over and empties.
 */
#include "ui/desktop/QtFrontend.h"

#include "ui/figures/LinkedViewer.h"
#include "ui/windows/OutputWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <set>

namespace kestrava::ui {

void QtFrontend::setMainWindow(MainWindow* window)
{
    main_ = window;
    addWindow(window);
}

void QtFrontend::setProgressWindow(ProgressWindow* window)
{
    progress_ = window;
    addWindow(window);
}

void QtFrontend::addWindow(QWidget* window)
{
    // Keyed by object name; a second window with the same name replaces the first.
    windows_[window->objectName().toStdString()] = window;
}

QWidget* QtFrontend::window(std::string_view name) const
{
    auto it = windows_.find(name);
    // An unknown name gives null, which bringForward and apply treat as nothing to do.
    return it == windows_.end() ? nullptr : it->second.data();
}

std::string_view QtFrontend::windowOf(OutputView view)
{
    switch (view) {
    // BatchResults, and any value not listed, fall through to the batch window.
    case OutputView::PlumeGrid: return "frmoutarea";
    case OutputView::Profile: return "frmoutconc";
    case OutputView::BatchResults: break;
    }
    return "frmoutmult";
}

void QtFrontend::bringForward(std::string_view name) const
{
    if (QWidget* w = window(name)) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

namespace {

bool onWindowThreadNow()
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object yet, every thread counts as the window thread.
    return !app || QThread::currentThread() == app->thread();
}

// The key of an event whose later value replaces an earlier one (the progress bar), or an empty
// key for events that must all take effect.
std::string supersedingKey(const FrontendEvent& e)
{
    // Events of one kind share a key, so a flush applies only the newest of each kind: progress
    // values 10, 20 and 30 queued together apply 30 alone.
    return std::visit(Overloaded{
                          [](const event::ProgressValue&) { return std::string("progress value"); },
                          [](const event::ProgressMaximum&) { return std::string("progress maximum"); },
                          [](const event::ProgressCaption&) { return std::string("progress caption"); },
                          [](const event::ShowSimulationNumber&) { return std::string("simulation number"); },
                          [](const auto&) { return std::string(); },
                      },
                      e);
}

}  // namespace

void QtFrontend::startRun(bool batch)
{
    std::lock_guard lock(mutex_);
    batch_ = batch;
    // Cleared at the start of each run so takeTouchedWindows reports that run's windows only.
    touched_.clear();
}

void QtFrontend::markTouched(const std::string& window)
{
    std::lock_guard lock(mutex_);
    touched_.insert(window);
}

std::set<std::string> QtFrontend::takeTouchedWindows()
{
    std::lock_guard lock(mutex_);
    std::set<std::string> touched;
    // Swapped out under the lock, leaving the set empty for the next run.
    touched.swap(touched_);
    return touched;
}

bool QtFrontend::singleSiteWindow(const FrontendEvent& e) const
{
    auto single = [](const std::string& window) {
        return window == "frmoutnum" || window == "frmoutarea" || window == "frmoutconc";
    };
    if (const auto* r = std::get_if<event::RefreshViewer>(&e))
        return single(std::string(windowOf(r->view)));
    return false;
}

void QtFrontend::record(const FrontendEvent& e)
{
    std::lock_guard lock(mutex_);
    // In a batch, refreshes of the single-site windows are not recorded, so they are not reported
    // as touched.
    if (const auto* r = std::get_if<event::RefreshViewer>(&e); r && !(batch_ && singleSiteWindow(e)))
        touched_.insert(std::string(windowOf(r->view)));
}

void QtFrontend::handle(const FrontendEvent& e)
{
    // The observer sees the event first, on the reporting thread, before any filtering.
    if (hooks_.observeRunEvent)
        hooks_.observeRunEvent(e);
    record(e);
    if (batch_ && singleSiteWindow(e))
        return;  // recorded (the batch window lists each dataset's lengths), not shown
    if (onWindowThreadNow()) {
        // Queued events are flushed first so an event applied directly never overtakes events
        // reported before it.
        flushPending();
        apply(e);
        return;
    }
    if (needsAnswer(e)) {
        // Queued events go first, so the box appears over windows that show everything before it.
        QMetaObject::invokeMethod(
            &context_, [&] {
                flushPending();
                apply(e);
            },
            Qt::BlockingQueuedConnection);
        return;
    }
    std::lock_guard lock(mutex_);
    pending_.push_back(e);
    // One flush is posted at a time; later events join pending_ until flushPending clears the
    // flag.
    if (!flushPosted_) {
        flushPosted_ = true;
        QMetaObject::invokeMethod(&context_, [this] { flushSoon(); }, Qt::QueuedConnection);
    }
}

void QtFrontend::flushSoon()
{
    // Waits out the rest of the interval since the last flush: were the interval 100 ms and 30 ms
    // elapsed, it waits 70 ms. Before the first flush it flushes at once.
    const qint64 wait = sinceFlush_.isValid() ? kFlushIntervalMs - sinceFlush_.elapsed() : 0;
    if (wait <= 0)
        flushPending();
    else
        QTimer::singleShot(int(wait), &context_, [this] { flushPending(); });
}

void QtFrontend::flushPending()
{
    sinceFlush_.start();
    std::vector<FrontendEvent> events;
    {
        std::lock_guard lock(mutex_);
        // The queue is taken and the flag cleared under the lock, so events reported while these
        // are applied post a new flush.
        events.swap(pending_);
        flushPosted_ = false;
    }
    // Walk backwards so the last event of each superseding key is the one kept.
    std::vector<bool> keep(events.size(), true);
    std::set<std::string> seen;
    for (std::size_t i = events.size(); i-- > 0;) {
        const std::string key = supersedingKey(events[i]);
        if (!key.empty() && !seen.insert(key).second)
            keep[i] = false;
    }
    // The kept events are applied in the order they were reported.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (keep[i])
            apply(events[i]);
}

void QtFrontend::apply(const FrontendEvent& e)
{
    std::visit(Overloaded{
                   [&](const event::ShowMessage& m) {
                       // The progress window stays on top of every other window; a box raised
                       // over it from another parent would be hidden behind it.
                       QWidget* parent = progress_ && progress_->isVisible() ? progress_.data()
                                                                             : QApplication::activeWindow();
                       // Without a visible progress window or an active window, the main window is
                       // the parent if visible, otherwise the box has none.
                       if (!parent)
                           parent = main_ && main_->isVisible() ? main_.data() : nullptr;
                       hooks_.messages->present(m.message, parent);
                   },
                   [&](const event::SuggestSourceDecayRate& t) {
                       if (main_)
                           main_->setControlText("txtDecaySrCOC", QString::fromStdString(t.text));
                   },
                   [&](const event::FocusBatchFile&) {
                       if (main_)
                           main_->focusControl("txtrunfile");
                   },
                   [&](const event::ShowProgress&) {
                       if (!progress_)
                           return;
                       progress_->show();
                       progress_->raise();
                   },
                   [&](const event::HideProgress&) {
                       if (progress_)
                           progress_->hide();
                   },
                   [&](const event::ProgressCaption& c) {
                       if (progress_)
                           progress_->setWindowTitle(QString::fromStdString(c.caption));
                   },
                   [&](const event::ProgressMaximum& m) {
                       if (progress_)
                           progress_->setMaximum(m.maximum);
                   },
                   [&](const event::ProgressValue& v) {
                       if (progress_)
                           progress_->setValue(v.value);
                   },
                   [&](const event::ShowSimulationNumber& n) {
                       if (progress_)
                           progress_->showSimulationNumber(n.number);
                   },
                   [&](const event::HideSimulationNumber&) {
                       if (progress_)
                           progress_->hideSimulationNumber();
                   },
                   [&](const event::Busy& b) {
                       if (!main_)
                           return;
                       if (b.busy)
                           main_->setCursor(Qt::WaitCursor);
                       else
                           main_->unsetCursor();
                   },
                   [&](const event::RefreshViewer& r) {
                       // Only output windows are refreshed; any other window, or none under that
                       // name, is ignored.
                       if (auto* output = qobject_cast<OutputWindow*>(window(windowOf(r.view))))
                           output->refreshViewer();
                   },
                   [&](const event::ShowView& s) { bringForward(windowOf(s.view)); },
                   [&](const event::OpenOutputMenu&) {
                       if (main_)
                           main_->openOutputMenu();
                   },
               },
               e);
}

}  // namespace kestrava::ui
