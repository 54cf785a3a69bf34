// The desktop front end as a run on its own thread sees it: events that need no answer are
// queued without waiting, superseded progress values are dropped, the order of the rest is kept,
// and a message box appears only after everything reported before it is shown.
#include "UiTestSupport.h"

#include "ui/desktop/QtFrontend.h"
#include "ui/windows/ProgressWindow.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <latch>

using kestrava::testing::TestDesktop;

class FrontendEvents : public QObject {
    Q_OBJECT
private slots:
    void aMessageBoxComesAfterEverythingReportedBeforeIt()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        auto& progress = d.app().progressWindow();
        QSignalSpy steps(progress.bar(), &QProgressBar::valueChanged);
        int valueWhileShown = -1;
        QString captionWhileShown;
        d.messages().whileShown = [&](const kestrava::Message&) {
            valueWhileShown = progress.bar()->value();
            captionWhileShown = progress.windowTitle();
        };

        kestrava::Frontend& ui = d.app().frontend();
        std::latch reported(1);
        std::unique_ptr<QThread> run(QThread::create([&] {
            ui.showProgress();
            ui.setProgressMaximum(1000);
            for (int i = 1; i <= 1000; ++i) {
                ui.setProgressValue(i);
                ui.setProgressCaption("step " + std::to_string(i));
            }
            reported.count_down();
            ui.showMessage({"done", "Error", kestrava::Buttons::Ok, kestrava::Icon::None});
            ui.setProgressValue(1);  // after the box: reaches the window later
        }));
        run->start();
        // The window thread is held up (as by painting) until the run has reported everything;
        // then it serves the run's calls until the run has ended (the box waits for it).
        reported.wait();
        QEventLoop untilFinished;
        QObject::connect(run.get(), &QThread::finished, &untilFinished, &QEventLoop::quit);
        if (!run->isFinished())
            untilFinished.exec();
        QVERIFY(run->wait());

        QCOMPARE(d.messages().take().prompt, std::string("done"));
        QCOMPARE(valueWhileShown, 1000);
        QCOMPARE(captionWhileShown, QString("step 1000"));
        QVERIFY2(steps.size() <= 2, "superseded progress values are dropped");
        for (qsizetype i = 1; i < steps.size() && steps[i][0].toInt() != 1; ++i)
            QVERIFY(steps[i][0].toInt() > steps[i - 1][0].toInt());
        d.app().frontend().flushPending();
        QCOMPARE(progress.bar()->value(), 1);
    }

    // A call made on the window thread itself takes effect at once.
    void eventsOnTheWindowThreadTakeEffectAtOnce()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.app().frontend().setProgressCaption("Loading");
        QCOMPARE(d.app().progressWindow().windowTitle(), QString("Loading"));
    }
};

QTEST_MAIN(FrontendEvents)
#include "tst_frontend_events.moc"
