// The desktop program under test: a fresh application folder, every desktop hook replaced
// (message boxes answered by a recorder, the file dialog answered in advance, nothing opened or
// started outside the test) and helpers to find windows and controls by name.
#pragma once

#include "ui/desktop/DesktopApplication.h"
#include "ui/desktop/DesktopHooks.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kestrava::testing {

// Records every message box instead of showing it. Each message must be taken by the test;
// cleanup() fails the test when one was left unchecked. TestDesktop calls it when it goes, at
// the end of every test that has not already failed.
class RecordingPresenter : public ui::MessagePresenter {
public:
    void present(const Message& message, QWidget* parent) override;
    // Records the question like a message; the answer is acceptNext (false: the other button).
    bool ask(const Message& message, const QString& accept, QWidget* parent) override;
    bool acceptNext = false;
    QString lastChoice;  // the accepting button of the last question

    // The oldest message not yet taken; an empty message when there is none (and the test fails
    // on comparing it).
    Message take();
    std::size_t pending() const { return messages_.size(); }
    void clear() { messages_.clear(); }
    // Fails the current test, listing the messages nobody took, and forgets them.
    void cleanup(const char* file, int line);
    // The window the last box was shown over.
    QWidget* lastParent = nullptr;
    // Called while the "box" is up: what the windows look like at that moment.
    std::function<void(const Message&)> whileShown;

private:
    std::deque<Message> messages_;
};

class TestDesktop {
public:
    // Builds the program on a fresh application folder; start() runs the start-up window's load.
    TestDesktop();
    ~TestDesktop();

    ui::DesktopApplication& app() { return *app_; }
    RecordingPresenter& messages() { return *presenter_; }
    std::filesystem::path folder() const;

    // Start-up, then Next >> on the start-up window: the main window as the user first sees it.
    void startAndEnterMainWindow();
    // Waits, in a real event loop, until the run started by the last command has ended (its
    // run-finished signal), however long that takes on this machine (ctest's timeout is the
    // guard against a run that never ends). True once no run is in progress.
    bool waitForRun();
    // Presses Cancel in the progress window when the next run first reports work done (a
    // progress value above 0): the run's thread waits until the press has been handled, so the
    // stop is requested at that point of the run whatever the speed of the machine. Once.
    struct CancelPress {
        std::atomic<bool> pressed{false};  // read by the run's threads
        QString barFormat;       // the progress bar's format when Cancel was pressed
        double value = 0;        // the progress value that triggered the press
        bool cancelShown = false; // the Cancel button was shown and enabled at that moment
        bool windowShown = false; // and the progress window
    };
    std::shared_ptr<CancelPress> cancelAtFirstProgress();
    // The same at the first event of the run for which `when` holds (called on the run's threads).
    std::shared_ptr<CancelPress> cancelWhen(std::function<bool(const FrontendEvent&)> when);
    // The main window's batch run of the shipped input file, to its end, its messages cleared.
    bool runShippedBatch();

    ui::MainWindow& main();
    template <class T = QWidget> T* control(const char* name);
    template <class T = QWidget> T* in(QWidget& window, const char* name);

    // What the next file-open dialog answers (nothing: Cancel).
    std::optional<QString> nextChosenFile;
    // What the next file-save dialog answers, and the answer to "save the changes first?"
    // (each question asked is recorded).
    std::optional<QString> nextSaveFile;
    ui::SaveAnswer saveAnswer = ui::SaveAnswer::Cancel;
    QStringList saveQuestions;
    QStringList openedFiles;
    bool desktopOpensFiles = true;  // false: the desktop has no application for any file
    QStringList startedPrograms;

private:
    QTemporaryDir dir_;
    std::shared_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<ui::DesktopApplication> app_;
};

template <class T>
T* TestDesktop::in(QWidget& window, const char* name)
{
    return window.findChild<T*>(name);
}

}  // namespace kestrava::testing

#include "ui/windows/MainWindow.h"

namespace kestrava::testing {

template <class T>
T* TestDesktop::control(const char* name)
{
    return main().findChild<T*>(name);
}

}  // namespace kestrava::testing
