/*
 * Supplies the desktop's own implementations behind DesktopHooks: modal QMessageBox presentation
 * of core Messages, file-open and file-save dialogs that turn Cancel (an empty file name) into
 * nothing, a Save/Discard/Cancel question, opening a file through the desktop's URL handler and
 * starting a detached program. fillMissingWithDesktop fills only the hooks that are still empty,
 * so hooks set beforehand, such as a test's, are kept. desktop() is a default DesktopHooks with
 * every empty hook filled this way.
 */
#include "ui/desktop/DesktopHooks.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace kestrava::ui {

namespace {

// Maps the core icon to Qt's; Icon::None breaks out of the switch to the final NoIcon return, so
// no default case is needed.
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
    // Only Buttons::OkCancel gets a Cancel button; every other choice shows OK alone, and the
    // result of exec() is not read, so present() only waits for the box to be dismissed.
    const auto buttons = message.buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                              : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(boxIcon(message.icon), QString::fromStdString(message.title),
                    QString::fromStdString(message.prompt), buttons, parent);
    // The object name lets the open box be found by name while exec() blocks.
    box.setObjectName("message");
    // Above a window that stays on top (the progress window), and with the keyboard focus.
    if (parent && parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Shown, raised and activated before exec() so the box comes up in front with the keyboard
    // focus even when another window is active; exec() then blocks until it is dismissed.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

bool MessageBoxPresenter::ask(const Message& message, const QString& accept, QWidget* parent)
{
    QMessageBox box(boxIcon(message.icon), QString::fromStdString(message.title),
                    QString::fromStdString(message.prompt), QMessageBox::Ok, parent);
    box.setObjectName("message");
    // The accept button is added beside OK, and the result is whether that exact button was
    // clicked, so OK or any other way of closing the box gives false.
    QPushButton* acceptButton = box.addButton(accept, QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Ok);  // Enter keeps the safe choice
    box.exec();
    return box.clickedButton() == acceptButton;
}

std::string noApplicationMessage(const QString& file)
{
    return "No application on this desktop is set up to open " + file.toStdString() +
           ". Open it from a file manager, or install a spreadsheet program (for example LibreOffice Calc).";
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
            // QFileDialog returns an empty name when the user cancels; it becomes nullopt.
            if (file.isEmpty())
                return std::nullopt;
            return file;
        };
    }
    if (!chooseSaveFile) {
        chooseSaveFile = [](QWidget* parent, const QString& filter, const QString& suggested) -> std::optional<QString> {
            // `suggested` is the dialog's starting file, so the dialog opens on it.
            const QString file = QFileDialog::getSaveFileName(parent, {}, suggested, filter);
            if (file.isEmpty())
                return std::nullopt;
            return file;
        };
    }
    if (!askToSave) {
        askToSave = [](QWidget* parent, const QString& question) {
            // Save is the default button; Save and Discard map to their answers and anything else,
            // including closing the box, to Cancel.
            const auto answer = QMessageBox::question(parent, "Kestrava", question,
                                                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                      QMessageBox::Save);
            return answer == QMessageBox::Save ? SaveAnswer::Save
                                               : answer == QMessageBox::Discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
        };
    }
    if (!openFile)
        openFile = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    if (!startProgram)
        startProgram = [](const QString& program) { return QProcess::startDetached(program, {}); };
}

}  // namespace kestrava::ui
