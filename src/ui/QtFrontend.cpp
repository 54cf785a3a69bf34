/*
 * Runs the run's requests for windows, labels and progress on the Qt window thread. Each call
 * wraps its work in onWindowThread, which runs it at once on that thread; from any other thread it
 * blocks the caller until the application's thread has run it, which is why the lambdas can
 * capture locals by reference. Windows are looked up by object name in a registry filled through
 * addWindow. setLabel also records which windows it touched and, during a batch, the length labels
 * of each dataset.
 */
#include "ui/QtFrontend.h"

#include "run/Units.h"
#include "ui/LinkedViewer.h"
#include "ui/OutputWindow.h"
#include "ui/frmmain.h"
#include "ui/frmrun.h"

#include <QApplication>
#include <QLabel>
#include <QThread>

namespace kestrava::ui {

void onWindowThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or when already on its thread, the work runs directly; a
    // blocking queued call to the caller's own thread would deadlock.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

void QtFrontend::setMainWindow(frmmain* window)
{
    main_ = window;
    addWindow(window);
}

void QtFrontend::setProgressWindow(frmrun* window)
{
    progress_ = window;
    addWindow(window);
}

void QtFrontend::addWindow(QWidget* window)
{
    // A second window with the same object name replaces the first.
    windows_[window->objectName().toStdString()] = window;
}

QWidget* QtFrontend::window(std::string_view name) const
{
    auto it = windows_.find(name);
    // An unknown name gives null, which every caller checks.
    return it == windows_.end() ? nullptr : it->second.data();
}

void QtFrontend::showMessage(const Message& message)
{
    onWindowThread([&] {
        // The progress window stays on top of every other window; a box raised over it from
        // another parent would be hidden behind it.
        QWidget* parent = progress_ && progress_->isVisible() ? progress_.data() : QApplication::activeWindow();
        // With no active window, the parent falls back to the main window, and to no parent at all
        // when the main window is hidden.
        if (!parent)
            parent = main_ && main_->isVisible() ? main_.data() : nullptr;
        hooks_.messages->present(message, parent);
    });
}

void QtFrontend::setControlText(std::string_view control, const std::string& text)
{
    onWindowThread([&] {
        if (main_)
            main_->setControlText(QString::fromUtf8(control.data(), qsizetype(control.size())), QString::fromStdString(text));
    });
}

void QtFrontend::focusControl(std::string_view control)
{
    onWindowThread([&] {
        if (main_)
            main_->focusControl(QString::fromUtf8(control.data(), qsizetype(control.size())));
    });
}

void QtFrontend::setLabel(std::string_view windowName, std::string_view control, const std::string& text)
{
    onWindowThread([&] {
        QWidget* w = window(windowName);
        if (!w)
            return;
        touched_.insert(std::string(windowName));
        const std::string name = std::string(windowName) + "." + std::string(control);
        // The key "window.control" lets labelInUnits decide how to convert the text to the current
        // units.
        const QString shown = QString::fromStdString(labelInUnits(name, text, units_));
        // While a dataset number above 0 is set, the numeric window's lblle and lbllc texts are
        // also kept for that dataset.
        if (dataset_ > 0 && windowName == "frmoutnum" && control == "lblle")
            datasetLengths_[dataset_].le = shown;
        if (dataset_ > 0 && windowName == "frmoutnum" && control == "lbllc")
            datasetLengths_[dataset_].length = shown;
        if (auto* label = w->findChild<QLabel*>(QString::fromUtf8(control.data(), qsizetype(control.size())))) {
            label->setText(shown);
            // adjustSize lets the label grow to fit longer text.
            label->adjustSize();
        }
    });
}

void QtFrontend::showProgress()
{
    onWindowThread([&] {
        if (!progress_)
            return;
        progress_->show();
        progress_->raise();
    });
}

void QtFrontend::hideProgress()
{
    onWindowThread([&] {
        if (progress_)
            progress_->hide();
    });
}

void QtFrontend::setProgressCaption(const std::string& caption)
{
    onWindowThread([&] {
        if (progress_)
            progress_->setWindowTitle(QString::fromStdString(caption));
    });
}

void QtFrontend::setProgressMaximum(double maximum)
{
    onWindowThread([&] {
        if (progress_)
            progress_->setMaximum(maximum);
    });
}

void QtFrontend::setProgressValue(double value)
{
    onWindowThread([&] {
        if (progress_)
            progress_->setValue(value);
    });
}

void QtFrontend::showSimulationNumber(int number)
{
    onWindowThread([&] {
        // The number is kept so that later setLabel calls file their lengths under this dataset.
        dataset_ = number;
        if (progress_)
            progress_->showSimulationNumber(number);
    });
}

void QtFrontend::hideSimulationNumber()
{
    onWindowThread([&] {
        if (progress_)
            progress_->hideSimulationNumber();
    });
}

void QtFrontend::setBusy(bool busy)
{
    onWindowThread([&] {
        if (!main_)
            return;
        if (busy)
            main_->setCursor(Qt::WaitCursor);
        else
            main_->unsetCursor();
    });
}

void QtFrontend::refreshViewer(std::string_view windowName)
{
    onWindowThread([&] {
        touched_.insert(std::string(windowName));
        if (auto* output = qobject_cast<OutputWindow*>(window(windowName)))
            output->refreshViewer();
    });
}

void QtFrontend::showWindow(std::string_view windowName)
{
    onWindowThread([&] {
        if (QWidget* w = window(windowName)) {
            w->show();
            w->raise();
            w->activateWindow();
        }
    });
}

void QtFrontend::openOutputMenu()
{
    onWindowThread([&] {
        if (main_)
            main_->openOutputMenu();
    });
}

}  // namespace kestrava::ui
