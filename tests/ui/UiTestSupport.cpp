#include "UiTestSupport.h"

#include "run/ApplicationFolder.h"
#include "ui/frmkestrava.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace kestrava::testing {

void RecordingPresenter::present(const Message& message, QWidget* parent)
{
    lastParent = parent;
    messages_.push_back(message);
    if (whileShown)
        whileShown(message);
}

Message RecordingPresenter::take()
{
    if (messages_.empty())
        return {"<no message was shown>", "", Buttons::Ok, Icon::None};
    Message oldest = messages_.front();
    messages_.pop_front();
    return oldest;
}

TestDesktop::TestDesktop()
    : presenter_(std::make_shared<RecordingPresenter>())
{
    // Recent projects are remembered in a settings file of the test's own.
    QStandardPaths::setTestModeEnabled(true);
    const std::filesystem::path folder = dir_.path().toStdString();
    prepareApplicationFolder(folder);

    ui::DesktopHooks hooks;
    hooks.messages = presenter_;
    hooks.chooseFile = [this](QWidget*, const QString&) { return nextChosenFile; };
    hooks.chooseSaveFile = [this](QWidget*, const QString&, const QString&) { return nextSaveFile; };
    hooks.askToSave = [this](QWidget*, const QString& question) {
        saveQuestions << question;
        return saveAnswer;
    };
    hooks.openFile = [this](const QString& file) {
        openedFiles << file;
        return desktopOpensFiles;
    };
    hooks.startProgram = [this](const QString& program) {
        startedPrograms << program;
        return true;
    };
    hooks.systemInfoPrograms = {"kestrava-no-such-system-information-program"};
    app_ = std::make_unique<ui::DesktopApplication>(folder, std::move(hooks));
}

TestDesktop::~TestDesktop()
{
    app_.reset();
}

std::filesystem::path TestDesktop::folder() const
{
    return dir_.path().toStdString();
}

void TestDesktop::startAndEnterMainWindow()
{
    app_->start();
    app_->startupWindow().nextButton()->click();
}

bool TestDesktop::waitForRun(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !app_->runInProgress(); }, timeoutMs);
}

ui::frmmain& TestDesktop::main()
{
    return app_->mainWindow();
}

}  // namespace kestrava::testing
