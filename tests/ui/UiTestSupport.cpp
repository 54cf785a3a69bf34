#include "UiTestSupport.h"

#include "run/ApplicationFolder.h"
#include "ui/windows/StartWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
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

bool RecordingPresenter::ask(const Message& message, const QString& accept, QWidget* parent)
{
    lastChoice = accept;
    present(message, parent);
    return acceptNext;
}

void RecordingPresenter::cleanup(const char* file, int line)
{
    QStringList unchecked;
    for (const Message& message : messages_)
        unchecked << QString("\"%1\" (%2)").arg(QString::fromStdString(message.title), QString::fromStdString(message.prompt));
    messages_.clear();
    const QByteArray description = ("messages shown but never checked: " + unchecked.join(", ")).toUtf8();
    // Through QTest::qVerify so that a test expecting this failure (QEXPECT_FAIL) sees it, and
    // sees it pass when nothing was left.
    QTest::qVerify(unchecked.isEmpty(), "every message box taken", description.constData(), file, line);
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
    // A run still going would present its messages after the check.
    if (app_->runInProgress())
        waitForRun();
    // A test that already failed has said why; an unchecked message is then a consequence.
    if (!QTest::currentTestFailed())
        presenter_->cleanup(__FILE__, __LINE__);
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

std::shared_ptr<TestDesktop::CancelPress> TestDesktop::cancelAtFirstProgress()
{
    return cancelWhen([](const FrontendEvent& e) {
        const auto* progress = std::get_if<event::ProgressValue>(&e);
        return progress && progress->value > 0;
    });
}

std::shared_ptr<TestDesktop::CancelPress> TestDesktop::cancelWhen(std::function<bool(const FrontendEvent&)> when)
{
    auto press = std::make_shared<CancelPress>();
    ui::DesktopApplication& app = *app_;
    auto onWindowThread = [&app, press](double value) {
        if (press->pressed)
            return;
        app.frontend().flushPending();  // the progress window as the run has reported it so far
        QPushButton* cancel = app.progressWindow().cancelButton();
        press->pressed = true;
        press->value = value;
        press->barFormat = app.progressWindow().bar()->format();
        press->cancelShown = cancel->isVisible() && cancel->isEnabled();
        press->windowShown = app.progressWindow().isVisible();
        cancel->click();
    };
    app.hooks().observeRunEvent = [&app, press, onWindowThread, when = std::move(when)](const FrontendEvent& e) {
        if (press->pressed || !when(e))
            return;
        const auto* progress = std::get_if<event::ProgressValue>(&e);
        const double value = progress ? progress->value : 0;
        if (QThread::currentThread() == app.thread())
            onWindowThread(value);
        else
            QMetaObject::invokeMethod(&app, [&] { onWindowThread(value); }, Qt::BlockingQueuedConnection);
    };
    return press;
}

bool TestDesktop::runShippedBatch()
{
    startAndEnterMainWindow();
    MainWindowInputs in = main().inputs();
    in.optrunsingle = false;
    main().setInputs(in);
    control<QPushButton>("cmdrun")->click();
    if (!waitForRun())
        return false;
    messages().clear();
    return true;
}

bool TestDesktop::waitForRun()
{
    // A real event loop, left when the run-finished signal arrives: the run's calls to the window
    // thread are served as they come (QTest::qWaitFor sleeps between event passes, which holds a
    // batch at every progress step).
    if (!app_->runInProgress())
        return true;
    QEventLoop loop;
    QObject::connect(app_.get(), &ui::DesktopApplication::runFinished, &loop, &QEventLoop::quit);
    loop.exec();
    return !app_->runInProgress();
}

ui::MainWindow& TestDesktop::main()
{
    return app_->mainWindow();
}

}  // namespace kestrava::testing
