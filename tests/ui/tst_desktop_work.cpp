// Working in the desktop program: project files through the File menu, units, the checks before a
// run, the velocity that follows its inputs, message boxes above the progress window and output
// windows that say which run they show.
#include "UiTestSupport.h"
#include "core/NumberFormat.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"
#include "run/ProjectFile.h"
#include "ui/windows/CocOnlyDialog.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/BatchResultsWindow.h"
#include "ui/windows/NumericResultsWindow.h"
#include "ui/windows/ProgressWindow.h"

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

#include <charconv>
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

// A batch file of `rows` datasets: the default site, and every `fastEvery`-th dataset (none for 0)
// with a source decaying at 5 /yr, far above what its plume admits.
std::filesystem::path writeBatch(const std::filesystem::path& folder, int rows, int fastEvery)
{
    const auto file = folder / "sites.csv";
    std::ofstream out(file, std::ios::binary);
    out << rows << ",Site\r\n";
    for (int i = 1; i <= rows; ++i) {
        const bool fast = fastEvery > 0 && i % fastEvery == 0;
        out << "\"Site " << i << "\",3650,0.2,0.005,15,1.5,0.0001,10,100,4000,3,5.11,1,100,0.005,2.26,1,10,5,"
            << (fast ? "5" : "0") << ",100\r\n";
    }
    return file;
}

void selectBatch(TestDesktop& d, const std::filesystem::path& file)
{
    kestrava::MainWindowInputs in = d.main().inputs();
    in.optrunsingle = false;
    in.set("txtrunfile", file.string());
    d.main().setInputs(in);
}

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
        QCOMPARE(label(d.main(), "Label2"), QString("Hydraulic Conductivity (m/d)"));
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
        // The results follow the units, as the figures do: the same run in feet.
        QCOMPARE(label(d.app().numericWindow(), "lblle"), QString("198.00 ft"));
        QCOMPARE(label(d.app().numericWindow(), "lbllc"), QString("697.00 ft"));
        QCOMPARE(label(d.app().numericWindow(), "lblarea"), QString("174400 (or, 1.74E+05) sft = 4.00 acre"));
        d.main().findChild<QAction*>("mnuconcug")->trigger();
        QVERIFY2(label(d.app().numericWindow(), "lblcv").endsWith(" µg/L"),
                 qPrintable(label(d.app().numericWindow(), "lblcv")));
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
                                               << "Longitudinal Dispersivity must be above 0 (found -1).";
        // Not "Division by zero ... Possible error in the input file" from inside the run.
        QTest::newRow("no longitudinal dispersivity") << "txtalfax" << "0"
                                                      << "Longitudinal Dispersivity must be above 0 (found 0).";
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
        QCOMPARE(text(d, "txtvel"), QString("73"));
        type(d, "txtK", "7300");
        QCOMPARE(text(d, "txtvel"), QString("146"));
        type(d, "txtvel", "50");
        type(d, "txtalfax", "10");
        QCOMPARE(text(d, "txtvel"), QString("50"));
        type(d, "txtn", "0");  // not a velocity: the box keeps its text, the run check names the porosity
        QCOMPARE(text(d, "txtvel"), QString("50"));
        type(d, "txtgrad", "0.01");
        QCOMPARE(text(d, "txtvel"), QString("50"));
        type(d, "txtn", "0.2");
        QCOMPARE(text(d, "txtvel"), QString("365"));
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // Calculate writes the velocity with every digit it has: the run reads back the velocity
    // calculated (a text rounded to 1.75E+02 moved the plume), in US and SI units, the box shows
    // the whole text, and switching back gives the US text again.
    void calculatedVelocityKeepsItsDigits()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QLineEdit>("txtK")->setText("7300");
        d.control<QLineEdit>("txtgrad")->setText("0.006");
        d.control<QLineEdit>("txtn")->setText("0.25");
        d.control<QPushButton>("cmdcalcvel")->click();
        // K × i ÷ n in single precision, written by the standard library's shortest form.
        const float velocity = 7300.0f * 0.006f / 0.25f;
        char shortest[32];
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, velocity);
        const QString us = QString::fromLatin1(shortest, static_cast<int>(written.ptr - shortest));
        QCOMPARE(us, QString("175.2"));
        QCOMPARE(text(d, "txtvel"), us);

        auto readBack = [&] {
            return kestrava::toSingle(d.main().inputsInModelUnits()["txtvel"], kestrava::decimalMark());
        };
        auto shownWhole = [&](const char* name) {
            QLineEdit* box = d.control<QLineEdit>(name);
            return box->cursorPosition() == 0 &&
                   box->fontMetrics().horizontalAdvance(box->text()) <= box->width() - 8;
        };
        QCOMPARE(readBack(), velocity);
        QVERIFY(shownWhole("txtvel"));

        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        const QString si = text(d, "txtvel");
        QVERIFY2(si.startsWith("0.14620"), qPrintable(si));  // 175.2 × 0.3048 ÷ 365.25 m/d
        QCOMPARE(readBack(), velocity);
        QVERIFY2(shownWhole("txtvel"), qPrintable(si));
        d.control<QPushButton>("cmdcalcvel")->click();  // calculated in SI: the same text
        QCOMPARE(text(d, "txtvel"), si);

        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        QCOMPARE(text(d, "txtvel"), us);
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

    // In SI the batch table gives each dataset's lengths in metres, formatted from the dataset's
    // results: 198 ft = 60.3504 m, 697 ft = 212.4456 m. The numeric window, which a batch leaves
    // alone, shows no label of it.
    void batchWindowListsLengthsInTheWindowsUnits()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        const QString numericLe = label(d.app().numericWindow(), "lblle");
        kestrava::MainWindowInputs in = d.main().inputs();
        in.optrunsingle = false;
        d.main().setInputs(in);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.messages().clear();
        auto* table = d.app().batchWindow().findChild<QTableWidget*>("batchResults");
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->item(0, 1)->text(), QString("60.35 m"));
        QCOMPARE(table->item(0, 2)->text(), QString("212.45 m"));
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString le = table->item(row, 1)->text();
            QVERIFY2(le.isEmpty() || le.endsWith(" m"), qPrintable(le));
        }
        QCOMPARE(label(d.app().numericWindow(), "lblle"), numericLe);
        // Back in feet, the table's lengths follow from the same records.
        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        QCOMPARE(table->item(0, 1)->text(), QString("198.00 ft"));
        QCOMPARE(table->item(0, 2)->text(), QString("697.00 ft"));
        QCOMPARE(label(d.app().numericWindow(), "lblle"), numericLe);
    }

    // Restore Defaults never replaces a site unasked: the defaults replace nothing to ask about,
    // unsaved changes bring the save question, and a saved site that is not the defaults the
    // question whether to replace it.
    void restoreDefaultsAsksBeforeReplacingASite()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        QAction* restore = d.main().findChild<QAction*>("mnudefaults");
        restore->trigger();  // the defaults already: nothing asked
        QCOMPARE(d.messages().pending(), std::size_t{0});
        QVERIFY(d.saveQuestions.isEmpty());

        type(d, "txtalfax", "20");
        d.saveAnswer = SaveAnswer::Cancel;
        restore->trigger();
        QCOMPARE(d.saveQuestions.size(), 1);
        QCOMPARE(text(d, "txtalfax"), QString("20"));

        d.nextSaveFile = QString::fromStdString((d.folder() / "site").string());
        QVERIFY(d.main().saveProjectAs());
        d.messages().acceptNext = false;
        restore->trigger();
        const kestrava::Message question = d.messages().take();
        QCOMPARE(QString::fromStdString(question.title), QString("Restore Defaults"));
        QVERIFY2(question.prompt.find("site.kestrava.json") != std::string::npos, question.prompt.c_str());
        QCOMPARE(text(d, "txtalfax"), QString("20"));

        d.messages().acceptNext = true;
        restore->trigger();
        QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Restore Defaults"));
        QCOMPARE(text(d, "txtalfax"), QString("15"));
        QCOMPARE(d.saveQuestions.size(), 1);
    }

    // A batch leaves the single site alone: the plume and numeric windows keep the single run
    // they show (its caption, figure and area), the main window's source decay rate stays as
    // typed, and the rates the batch lowered come as one list at its end, naming each dataset.
    void batchLeavesTheSingleSiteAlone()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        const QString plumeTag = d.app().plumeWindow().runTag();
        const QString area = label(d.app().plumeWindow(), "lblarea");
        const QString numericArea = label(d.app().numericWindow(), "lblarea");
        QVERIFY(d.app().plumeWindow().runTagIsCurrent());
        const QString decayRate = text(d, "txtDecaySrCOC");

        selectBatch(d, writeBatch(d.folder(), 4, 2));
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());

        const kestrava::Message m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.title), QString("Error! Source Decay Rate is too High!"));
        const QString prompt = QString::fromStdString(m.prompt);
        QVERIFY2(prompt.startsWith("The source decay rate of 2 of 4 datasets was too high:\ndataset 2 (Site 2): run "
                                   "with "),
                 qPrintable(prompt));
        QVERIFY2(prompt.contains(" 1/yr instead of 5.00E+00 1/yr\ndataset 4 (Site 4): run with "), qPrintable(prompt));
        QCOMPARE(d.messages().pending(), std::size_t{0});  // one box, not one per dataset

        QCOMPARE(text(d, "txtDecaySrCOC"), decayRate);
        QCOMPARE(d.app().plumeWindow().runTag(), plumeTag);
        QVERIFY(d.app().plumeWindow().runTagIsCurrent());
        QCOMPARE(label(d.app().plumeWindow(), "lblarea"), area);
        QCOMPARE(label(d.app().numericWindow(), "lblarea"), numericArea);
        QVERIFY(d.app().batchWindow().runTagIsCurrent());
        QVERIFY(d.app().batchWindow().runTag().startsWith("Multiple datasets from "));
    }

    // However many datasets a batch has, the progress window stays up with Cancel while it runs:
    // here at the second of 30,000 datasets, where Cancel stops the batch.
    void longBatchShowsProgressWithCancel()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        selectBatch(d, writeBatch(d.folder(), 30000, 0));
        const auto press = d.cancelWhen([](const kestrava::FrontendEvent& e) {
            const auto* dataset = std::get_if<kestrava::event::ShowSimulationNumber>(&e);
            return dataset && dataset->number == 2;
        });
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QVERIFY(press->pressed);
        QVERIFY(press->windowShown);
        QVERIFY(press->cancelShown);
        QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Run Cancelled"));
        QVERIFY(!d.app().progressWindow().isVisible());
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

    // Cancel during a run: the run stops, the workbooks keep their bytes, the run state is as
    // before the run and the windows say so. Cancel is pressed when the run first reports work
    // done, while the run waits for the press to be handled: no race with the run's speed.
    void cancelStopsTheRunAndKeepsTheFiles()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QPushButton>("cmdrun")->click();  // a first, complete run
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        const auto workbook = d.folder() / "OutArea-1.xlsx";
        const std::string before = bytes(workbook);
        const double areaBefore = d.app().state().PlumeArea;

        auto& progress = d.app().progressWindow();
        const auto press = d.cancelAtFirstProgress();
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QVERIFY(press->pressed);
        QVERIFY(press->cancelShown);
        QCOMPARE(press->barFormat, QString("%p%"));
        const kestrava::Message m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.title), QString("Run Cancelled"));
        QCOMPARE(d.app().state().PlumeArea, areaBefore);
        QCOMPARE(bytes(workbook), before);
        QVERIFY(!progress.cancelButton()->isVisible());
        QVERIFY(!d.app().plumeWindow().runTagIsCurrent());

        // The stop ended with the run it stopped: the next run completes.
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.messages().pending(), std::size_t{0});
        d.main().outputMenu()->hide();
        QVERIFY(d.app().plumeWindow().runTagIsCurrent());
        QCOMPARE(d.app().state().PlumeArea, areaBefore);
    }
};

QTEST_MAIN(DesktopWork)
#include "tst_desktop_work.moc"
