/*
 * Saves pictures of the program's windows into a folder by driving it through a fixed list of
 * steps. Each step gets a continuation, and chain starts each step only after a timer delay, so
 * the windows have painted before they are grabbed. Steps that start a run do not call their
 * continuation themselves: afterRun hooks it to the application's runFinished signal, and the next
 * step begins a settle delay after the run ends. The last step ends the event loop, so the program
 * exits once the final picture is saved.
 */
#include "ui/desktop/ScreenshotTour.h"

#include "ui/desktop/DesktopApplication.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/StartWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/ProfileWindow.h"
#include "ui/windows/NumericResultsWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

namespace kestrava::ui {

namespace {

// The wait before every step and after every finished run, in milliseconds, so windows shown or
// moved by the previous step are drawn before they are grabbed.
constexpr int kSettleMs = 600;

void save(QWidget& window, const QString& folder, const QString& name)
{
    // The whole window with its title bar where the window manager draws one, else the widget.
    QPixmap picture;
    // Grabbing the screen area of the frame geometry includes the title bar and border that the
    // window manager draws around the widget.
    if (QScreen* screen = window.screen()) {
        const QRect frame = window.frameGeometry();
        picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    // Falls back to the widget's own drawing when the screen grab fails or comes out narrower than
    // the widget; that picture has no title bar.
    if (picture.isNull() || picture.width() < window.width())
        picture = window.grab();
    picture.save(QDir(folder).filePath(name));
}

// Runs the steps one after another, each after the windows have had time to paint.
void chain(std::shared_ptr<std::vector<std::function<void(std::function<void()>)>>> steps, std::size_t at)
{
    // Past the last step, nothing more is scheduled.
    if (at >= steps->size())
        return;
    // Step `at` receives a continuation that schedules step `at + 1`; a step that never calls it
    // ends the chain there.
    QTimer::singleShot(kSettleMs, [steps, at] { (*steps)[at]([steps, at] { chain(steps, at + 1); }); });
}

}  // namespace

void startScreenshotTour(DesktopApplication& desktop, const QString& folder)
{
    QDir().mkpath(folder);
    auto steps = std::make_shared<std::vector<std::function<void(std::function<void()>)>>>();
    // Waits for one runFinished, then the settle delay, then calls `next`. The connection is kept
    // in a shared_ptr so the handler can disconnect itself after the first signal. Call it before
    // the click that starts the run, so the signal cannot come before the connection exists.
    auto afterRun = [&desktop](std::function<void()> next) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&desktop, &DesktopApplication::runFinished, [connection, next] {
            QObject::disconnect(*connection);
            QTimer::singleShot(kSettleMs, next);
        });
    };

    steps->push_back([&desktop, folder](auto next) {
        save(desktop.startupWindow(), folder, "startup-window.png");
        // The main window is saved by the next step, a settle delay after this click.
        desktop.startupWindow().nextButton()->click();
        next();
    });
    steps->push_back([&desktop, folder](auto next) {
        save(desktop.mainWindow(), folder, "main-window.png");
        next();
    });
    steps->push_back([&desktop, afterRun](auto next) {
        afterRun(next);
        // This step hands its continuation to afterRun instead of calling it, so the tour waits
        // until the run finishes.
        desktop.mainWindow().findChild<QPushButton*>("cmdrun")->click();
    });
    steps->push_back([&desktop](auto next) {
        // Hides the output menu before its plume action is triggered, so the menu is not left open
        // over the next picture.
        desktop.mainWindow().outputMenu()->hide();
        desktop.mainWindow().findChild<QAction*>("mnuplume")->trigger();
        desktop.plumeWindow().move(40, 40);
        next();
    });
    steps->push_back([&desktop, folder, afterRun](auto next) {
        save(desktop.plumeWindow(), folder, "plume-figure.png");
        desktop.plumeWindow().hide();
        afterRun(next);
        desktop.mainWindow().findChild<QAction*>("mnubtc")->trigger();
    });
    steps->push_back([&desktop, folder](auto next) {
        desktop.profileWindow().move(40, 40);
        next();
    });
    steps->push_back([&desktop, folder](auto next) {
        save(desktop.profileWindow(), folder, "profile-chart.png");
        desktop.profileWindow().hide();
        desktop.mainWindow().findChild<QAction*>("mnusngdset")->trigger();
        desktop.numericWindow().move(40, 40);
        next();
    });
    steps->push_back([&desktop, folder](auto next) {
        save(desktop.numericWindow(), folder, "numeric-output.png");
        desktop.numericWindow().hide();
        desktop.mainWindow().findChild<QAction*>("mnuabout")->trigger();
        next();
    });
    steps->push_back([&desktop, folder](auto next) {
        save(desktop.aboutWindow(), folder, "about-window.png");
        next();
    });
    // The last step ignores its continuation and ends the event loop with exit code 0.
    steps->push_back([](auto) { QCoreApplication::exit(0); });
    chain(steps, 0);
}

}  // namespace kestrava::ui
