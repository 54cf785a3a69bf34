/*
 * Supplies the desktop versions of the UI's hooks: a Qt message box for messages, an open-file
 * dialog, opening a file with the system's associated program, and starting a detached program.
 * fillMissingWithDesktop fills only the hooks still empty, so any hook set beforehand stays in
 * place, and desktop() returns a set with every hook filled.
 */
#include "ui/DesktopHooks.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace kestrava::ui {

namespace {

// Maps the front end's icon kinds to the message box's; Icon::None and any value not listed fall
// through to no icon.
QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxPresenter::present(const Message& message, QWidget* parent)
{
    // OkCancel gives both buttons; every other choice shows Ok alone.
    const auto buttons = message.buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                              : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(boxIcon(message.icon), QString::fromStdString(message.title),
                    QString::fromStdString(message.prompt), buttons, parent);
    box.setObjectName("message");
    // exec blocks until the box closes, and its result is not passed back to the caller.
    box.exec();
}

DesktopHooks DesktopHooks::desktop()
{
    DesktopHooks hooks;
    hooks.fillMissingWithDesktop();
    return hooks;
}

void DesktopHooks::fillMissingWithDesktop()
{
    if (!messages)
        messages = std::make_shared<MessageBoxPresenter>();
    if (!chooseFile) {
        chooseFile = [](QWidget* parent, const QString& filter) -> std::optional<QString> {
            const QString file = QFileDialog::getOpenFileName(parent, {}, {}, filter);
            // A cancelled dialog returns an empty name, which is reported as no file.
            if (file.isEmpty())
                return std::nullopt;
            return file;
        };
    }
    if (!openFile)
        openFile = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    if (!startProgram)
        startProgram = [](const QString& program) { return QProcess::startDetached(program, {}); };
}

}  // namespace kestrava::ui
