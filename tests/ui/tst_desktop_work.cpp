// Working in the desktop program: project files through the File menu, units, the checks before a
// run, the velocity that follows its inputs, message boxes above the progress window and output
// windows that say which run they show.
#include "UiTestSupport.h"
#include "core/RunState.h"
#include "run/ProjectFile.h"
#include "ui/frmCOC.h"
#include "ui/frmmain.h"
#include "ui/frmoutarea.h"
#include "ui/frmoutmult.h"
#include "ui/frmoutnum.h"
#include "ui/frmrun.h"

#include <QProgressBar>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <fstream>

using kestrava::Icon;
using kestrava::testing::TestDesktop;
using kestrava::ui::SaveAnswer;

namespace {

QString text(TestDesktop& d, const char* box) { return d.control<QLineEdit>(box)->text(); }

void type(TestDesktop& d, const char* box, const QString& value)
{
    QLineEdit* b = d.control<QLineEdit>(box);
    b->selectAll();
    QTest::keyClicks(b, value);  // textEdited, as typing does
}

std::string bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString label(QWidget& window, const char* name) { return window.findChild<QLabel*>(name)->text(); }

}  // namespace

class DesktopWork : public QObject {
    Q_OBJECT
private slots:
    void init() { QSettings("Kestrava", "Kestrava").clear(); }

    // Save As, change, Open: the window comes back exactly as saved, options included, and the
    // file is listed under Open Recent.
    void saveAndOpenGiveBackTheInputs()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        type(d, "txtalfax", "20");
        type(d, "txtCOCMCL", "5e-3");
        d.control<QRadioButton>("OptDecayCOC_0")->click();
        d.control<QRadioButton>("opttrans")->click();
        type(d, "txttime", "7.5");
        QVERIFY(d.main().isModified());

        const QString file = QString::fromStdString((d.folder() / "site").string());
        d.nextSaveFile = file;
        QVERIFY(d.main().saveProjectAs());
        QCOMPARE(d.main().projectFile(), file + ".kestrava.json");
        QVERIFY(!d.main().isModified());
        const kestrava::MainWindowInputs saved = d.main().inputs();

        type(d, "txtalfax", "99");
        d.control<QRadioButton>("OptDecayCOC_1")->click();
        d.saveAnswer = SaveAnswer::Discard;
        d.nextChosenFile = d.main().projectFile();
        QVERIFY(d.main().openProjectDialog());
        QCOMPARE(d.saveQuestions.size(), 1);
        QVERIFY(d.main().inputs() == saved);
        QVERIFY(!d.control("txtCOCLamda")->isEnabled());
        QVERIFY(d.control("txtCOCGamma")->isEnabled());
        QVERIFY(d.control("txttime")->isEnabled());
        QVERIFY(!d.main().isModified());

        QAction* recent = d.main().recentMenu()->findChild<QAction*>("mnurecent0");
        QVERIFY(recent);
        QVERIFY(recent->text().endsWith(file + ".kestrava.json"));
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // Save replaces the project as every output is replaced: nothing is written through a name
    // planted beside it, a project opened through a link updates the file the link names (the
    // link stays), and a file made read-only is refused by name and keeps its contents.
    void saveReplacesTheFileTheProjectWasOpenedFrom()
    {
        namespace fs = std::filesystem;
        TestDesktop d;
        d.startAndEnterMainWindow();
        const fs::path real = d.folder() / "real.kestrava.json";
        const fs::path link = d.folder() / "site.kestrava.json";
        kestrava::saveProject(kestrava::Project{}, real);
        fs::create_symlink("real.kestrava.json", link);
        std::ofstream(d.folder() / "victim", std::ios::binary) << "not to be written";
        fs::create_symlink("victim", d.folder() / "site.kestrava.json.saving");
        QVERIFY(d.main().openProject(QString::fromStdString(link.string())));

        type(d, "txtalfax", "20");
        QVERIFY(d.main().saveProject());
        QVERIFY(fs::is_symlink(link));
        QCOMPARE(fs::read_symlink(link), fs::path("real.kestrava.json"));
        QCOMPARE(kestrava::loadProject(real).inputs["txtalfax"], std::string("20"));
        QCOMPARE(bytes(d.folder() / "victim"), std::string("not to be written"));

        fs::permissions(real, fs::perms::owner_read | fs::perms::group_read);
        const std::string before = bytes(real);
        type(d, "txtalfax", "25");
        QVERIFY(!d.main().saveProject());
        const kestrava::Message m = d.messages().take();
        QCOMPARE(m.title, std::string("Save Project"));
        QVERIFY2(m.prompt.find(real.string() + " (it is read-only") != std::string::npos, m.prompt.c_str());
        QCOMPARE(bytes(real), before);
        QVERIFY(d.main().isModified());
    }

    void aChangedProjectAsksBeforeItIsReplaced_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("cancel keeps the changes") << int(SaveAnswer::Cancel) << false;
        QTest::newRow("discard starts afresh") << int(SaveAnswer::Discard) << true;
    }

    void aChangedProjectAsksBeforeItIsReplaced()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        TestDesktop d;
        d.startAndEnterMainWindow();
        QVERIFY(d.main().newProject());  // nothing changed: no question
        QCOMPARE(d.saveQuestions.size(), 0);
        type(d, "txtYs", "250");
        d.saveAnswer = SaveAnswer(answer);
        QCOMPARE(d.main().newProject(), replaced);
        QCOMPARE(d.saveQuestions.size(), 1);
        QCOMPARE(text(d, "txtYs"), replaced ? QString("100") : QString("250"));

        // Exit asks the same way.
        type(d, "txtYs", "300");
        QSignalSpy exits(&d.app(), &kestrava::ui::DesktopApplication::exitRequested);
        d.main().findChild<QAction*>("mnuexit")->trigger();
        QCOMPARE(exits.size(), replaced ? 1 : 0);
    }

    // A foreign file and a damaged one: a message naming the file, and the window unchanged.
    void badProjectFilesChangeNothing()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        type(d, "txtalfax", "12");
        const kestrava::MainWindowInputs before = d.main().inputs();
        for (const char* contents : {R"({"name": "package", "version": "2.0"})",
                                     R"({"format":"kestrava-project","version":1,"inputs":{"txtK":)"}) {
            const auto file = d.folder() / "bad.kestrava.json";
            std::ofstream(file) << contents;
            QVERIFY(!d.main().openProject(QString::fromStdString(file.string())));
            const kestrava::Message m = d.messages().take();
            QVERIFY(m.prompt.starts_with(file.string() + ": not a Kestrava project file"));
            QCOMPARE(QString::fromStdString(m.title), QString("Open Project"));
            QVERIFY(d.main().inputs() == before);
        }
    }

    // SI in the window: captions, converted texts, the run in feet and the results in metres;
    // back to US gives the typed texts again.
    void unitsSwitchConvertsAtTheEdges()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        const kestrava::MainWindowInputs us = d.main().inputs();
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        QCOMPARE(label(d.main(), "Label9"), QString("Longitudinal Dispersivity (m)"));
        QCOMPARE(label(d.main(), "Label2"), QString("Hydarulic Conductivity (m/d)"));
        QCOMPARE(text(d, "txtalfax"), QString("4.572"));
        QCOMPARE(text(d, "txtLd"), QString("304800"));
        QCOMPARE(text(d, "txtCOCMCL"), QString("0.005"));
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.app().state().Le, 198.0);  // the model still computes in feet
        QCOMPARE(d.app().state().PlumeLen, 697.0);
        QCOMPARE(label(d.app().numericWindow(), "lblle"), QString("60.35 m"));  // 198 ft × 0.3048
        QCOMPARE(label(d.app().numericWindow(), "lblarea"), QString("16202 (or, 1.62E+04) m² = 1.62 ha"));
        d.main().outputMenu()->hide();

        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        QVERIFY(d.main().inputs() == us);
        QCOMPARE(label(d.main(), "Label9"), QString("Longitudinal Dispersivity (ft)"));
    }

    // A blank box and an impossible value: the message names the field and the range, the field
    // gets the focus and a mark until it is edited, and no run starts.
    void fieldErrorsPointAtTheirField_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "txtalfay" << "" << "Transverse Dispersivity: is blank. Please type a number.";
        QTest::newRow("text") << "txtCOCConc" << "lots" << "COC Concentration at Source: \"lots\" is not a number. Please type a number.";
        QTest::newRow("negative dispersivity") << "txtalfax" << "-1"
                                               << "Longitudinal Dispersivity must be 0 or more (found -1).";
        QTest::newRow("retardation") << "txtCOCRF" << "0.8" << "Retardation Factor of COC must be 1 or more (found 0.8).";
    }

    void fieldErrorsPointAtTheirField()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QLineEdit>(box.toUtf8().constData())->setText(value);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(!d.app().runInProgress());
        const kestrava::Message m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.prompt), message);
        QCOMPARE(QString::fromStdString(m.title), QString("Input Error"));
        QVERIFY(m.icon == Icon::Warning);
        QLineEdit* field = d.control<QLineEdit>(box.toUtf8().constData());
        QCOMPARE(d.main().focusWidget(), static_cast<QWidget*>(field));
        QCOMPARE(d.main().markedField(), box);
        QVERIFY(!field->styleSheet().isEmpty());
        QTest::keyClicks(field, "2");
        QVERIFY(d.main().markedField().isEmpty());
        QVERIFY(field->styleSheet().isEmpty());
        QCOMPARE(d.app().state().PlumeLen, 0.0);  // nothing ran
    }

    // Porosity 0.25 with the default K and gradient: 3650 × 0.005 / 0.25 = 73 ft/yr; doubling K
    // doubles it; a velocity typed by hand stays until one of the three changes.
    void velocityFollowsItsInputs()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        type(d, "txtn", "0.25");
        QCOMPARE(text(d, "txtvel"), QString("7.30E+01"));
        type(d, "txtK", "7300");
        QCOMPARE(text(d, "txtvel"), QString("1.46E+02"));
        type(d, "txtvel", "50");
        type(d, "txtalfax", "10");
        QCOMPARE(text(d, "txtvel"), QString("50"));
        type(d, "txtn", "0");  // not a velocity: the box keeps its text, the run check names the porosity
        QCOMPARE(text(d, "txtvel"), QString("50"));
        type(d, "txtgrad", "0.01");
        QCOMPARE(text(d, "txtvel"), QString("50"));
        type(d, "txtn", "0.2");
        QCOMPARE(text(d, "txtvel"), QString("3.65E+02"));
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // "Source Decay Rate is too High" comes while the progress window is up: the box is shown
    // over the progress window, so it stays above it.
    void messagesAreShownAboveTheProgressWindow()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QCheckBox>("ChkDecaySr")->click();
        d.control<QLineEdit>("txtDecaySrCOC")->setText("5");
        bool progressUp = false;
        d.messages().whileShown = [&](const kestrava::Message&) {
            progressUp = d.app().progressWindow().isVisible();
        };
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        const kestrava::Message m = d.messages().take();
        QVERIFY(m.title.find("Source Decay Rate is too High") != std::string::npos);
        QVERIFY(progressUp);
        QCOMPARE(d.messages().lastParent, static_cast<QWidget*>(&d.app().progressWindow()));
        d.messages().clear();
    }

    // A completed run tags the windows it wrote; the next run marks them out of date at once, and
    // when it fails the windows it touched say they are incomplete.
    void outputWindowsSayWhichRunTheyShow()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        auto& plume = d.app().plumeWindow();
        auto& numeric = d.app().numericWindow();
        QVERIFY(plume.runTagIsCurrent());
        QVERIFY(plume.runTag().startsWith("Single dataset, ethanol two-zone, steady state; velocity 91.25 ft/yr"));
        QVERIFY(numeric.runTagIsCurrent());

        // A run that fails in the plume grid: the area is written, the figure is not.
        d.control<QLineEdit>("txtrowsp")->setText("1e-30");
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.messages().clear();
        QVERIFY(!numeric.runTagIsCurrent());
        QVERIFY(!plume.runTagIsCurrent());
        QVERIFY(plume.runTag().startsWith("Out of date: ") || plume.runTag().startsWith("Incomplete: "));
    }

    // The batch window lists Le and plume length beside the workbook's area and status; the first
    // dataset of the shipped file is the default site (Le 198 ft, 697 ft, 174400 sq ft).
    void batchWindowListsLengthsPerDataset()
    {
        TestDesktop d;
        QVERIFY(d.runShippedBatch());
        auto* table = d.app().batchWindow().findChild<QTableWidget*>("batchResults");
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Le"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QString("Plume Length"));
        QCOMPARE(table->item(0, 0)->text(), QString("Default site"));
        QCOMPARE(table->item(0, 1)->text(), QString("198.00 ft"));
        QCOMPARE(table->item(0, 2)->text(), QString("697.00 ft"));
        QCOMPARE(table->item(0, 3)->text(), QString("174400"));
        QCOMPARE(table->item(0, 5)->text(), QString("OK"));
        QVERIFY(d.app().batchWindow().runTagIsCurrent());
        QVERIFY(d.app().batchWindow().runTag().startsWith("Multiple datasets from "));
    }

    // A right file name the desktop cannot open: said plainly, not "Please input the correct file name.".
    void noApplicationForAWorkbookIsSaidPlainly()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.desktopOpensFiles = false;
        QWidget* viewer = d.app().plumeWindow().findChild<QWidget*>("OLE1");
        QVERIFY(viewer);
        QTest::mouseDClick(viewer, Qt::LeftButton);
        const kestrava::Message m = d.messages().take();
        QVERIFY(m.prompt.starts_with("No application on this desktop is set up to open "));
        QVERIFY(m.prompt.find("OutArea-1.xlsx") != std::string::npos);
        QCOMPARE(label(d.app().plumeWindow(), "Label3"), QString("'Double Click' on the Figure to Open the Workbook"));
    }

    // Cancel during a run of a fine grid: the run stops, the workbooks keep their bytes, the run
    // state is as before the run and the windows say so. The run takes milliseconds, so Cancel is
    // pressed the moment the progress window shows (the run has begun and forgotten any earlier
    // stop request), and a run that ended before the press was heard is run again.
    void cancelStopsTheRunAndKeepsTheFiles()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QPushButton>("cmdrun")->click();  // a first, complete run
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        const auto workbook = d.folder() / "OutArea-1.xlsx";

        // 2,790 columns of 30,001 rows: the slowest grid of this plume within the cell limit.
        d.control<QLineEdit>("txtcolsp")->setText("0.25");
        d.control<QLineEdit>("txtrowsp")->setText("0.01");
        auto& progress = d.app().progressWindow();
        QPushButton* cancel = progress.cancelButton();
        QString formatWhenCancelled;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, cancel, [&] {
            if (!cancel->isVisible() || !formatWhenCancelled.isEmpty())
                return;
            formatWhenCancelled = progress.bar()->format();
            cancel->click();
        });
        for (int attempt = 1;; ++attempt) {
            QVERIFY2(attempt <= 20, "every run ended before its Cancel was heard");
            const std::string before = bytes(workbook);
            const double areaBefore = d.app().state().PlumeArea;
            formatWhenCancelled.clear();
            watch.start();
            d.control<QPushButton>("cmdrun")->click();
            QVERIFY(d.waitForRun());
            watch.stop();
            if (d.messages().pending() == 0) {  // completed before the press was heard
                d.main().outputMenu()->hide();
                continue;
            }
            QCOMPARE(formatWhenCancelled, QString("%p%"));
            const kestrava::Message m = d.messages().take();
            QCOMPARE(QString::fromStdString(m.title), QString("Run Cancelled"));
            QCOMPARE(d.app().state().PlumeArea, areaBefore);
            QCOMPARE(bytes(workbook), before);
            QVERIFY(!cancel->isVisible());
            QVERIFY(!d.app().plumeWindow().runTagIsCurrent());
            break;
        }
    }
};

QTEST_MAIN(DesktopWork)
#include "tst_desktop_work.moc"
