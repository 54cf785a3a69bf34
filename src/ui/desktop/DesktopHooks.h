// The places where the desktop program meets the user's desktop: message boxes, the file-open
// dialog, opening a file in its own application and starting the system-information program.
// The program uses the real ones; the tests put in their own so nothing waits on a modal dialog
// and nothing outside the test is started.
#pragma once

#include "core/Frontend.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kestrava::ui {

// Shows a message box and returns when it has been dismissed. Runs on the window thread.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void present(const Message& message, QWidget* parent) = 0;
    // The message with two buttons, `accept` and OK; true when the user picked `accept`.
    virtual bool ask(const Message& message, const QString& accept, QWidget* parent) = 0;
};

// A modal QMessageBox with the message's title, buttons and icon.
class MessageBoxPresenter : public MessagePresenter {
public:
    void present(const Message& message, QWidget* parent) override;
    bool ask(const Message& message, const QString& accept, QWidget* parent) override;
};

// The answer to "save the changes first?".
enum class SaveAnswer { Save, Discard, Cancel };

// What the user is told when the desktop has no application for a file.
std::string noApplicationMessage(const QString& file);

struct DesktopHooks {
    std::shared_ptr<MessagePresenter> messages = std::make_shared<MessageBoxPresenter>();

    // The file-open dialog: the chosen file, or nothing after Cancel. `filter` in Qt's form.
    std::function<std::optional<QString>(QWidget* parent, const QString& filter)> chooseFile;

    // The file-save dialog: the chosen file, or nothing after Cancel. `filter` in Qt's form.
    std::function<std::optional<QString>(QWidget* parent, const QString& filter, const QString& suggested)> chooseSaveFile;

    // Asks whether to save the changed project before it is replaced or the program ends.
    std::function<SaveAnswer(QWidget* parent, const QString& question)> askToSave;

    // Opens a file in the desktop's application for it (the viewers' double-click).
    std::function<bool(const QString& file)> openFile;

    // Starts a detached program by its path; false when it could not be started.
    std::function<bool(const QString& program)> startProgram;

    // Sees every event a run reports, on the thread that reports it, before any window does; empty
    // in the program. Tests act on it at a known point of a run (Cancel from its first progress).
    std::function<void(const FrontendEvent& e)> observeRunEvent;

    // System-information programs looked for, in this order, on the PATH.
    QStringList systemInfoPrograms{"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor"};

    // The desktop's own implementations for every hook left empty.
    static DesktopHooks desktop();
    void fillMissingWithDesktop();
};

}  // namespace kestrava::ui
