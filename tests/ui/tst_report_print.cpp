// File > Save Report... (a PDF of the last run: inputs with units, run, results, the figures as
// vectors, version and date) and Print without a printer (the window as vectors, saved where
// the user chooses). The PDFs are read back with pdftotext (poppler-utils), independent of Qt.
#include "UiTestSupport.h"
#include "run/ProjectFile.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/ProfileWindow.h"
#include "ui/windows/NumericResultsWindow.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/figures/ProfileChartView.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QChart>
#include <QLegendMarker>
#include <QLineEdit>
#include <QRadioButton>
#include <QValueAxis>
#include <QXYSeries>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <fstream>

using kestrava::testing::TestDesktop;

namespace {

// The text of a PDF as pdftotext reads it; empty (and the test failed) when it cannot.
QString pdfText(const std::filesystem::path& file)
{
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) {
        QTest::qFail("pdftotext is missing: scripts/install-deps.sh installs poppler-utils", __FILE__, __LINE__);
        return {};
    }
    QProcess process;
    process.start(tool, {"-layout", "-enc", "UTF-8", QString::fromStdString(file.string()), "-"});
    // However long it takes on a busy machine (ctest's timeout guards against a hang).
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        QTest::qFail(qPrintable("pdftotext failed: " + process.readAllStandardError()), __FILE__, __LINE__);
        return {};
    }
    // One space between words whatever the layout, and ligatures (the figures' "fl" may be one
    // glyph) as their letters, so that captions compare as written.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
}

// "612 x 792 pts (letter)": the first page's size as pdfinfo (poppler-utils) reads it.
QString pageSize(const std::filesystem::path& file)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable("pdfinfo"), {QString::fromStdString(file.string())});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Page size:"))
            return line.mid(10).trimmed();
    return {};
}

QByteArray bytes(const std::filesystem::path& file)
{
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString label(QWidget& window, const char* name)
{
    return window.findChild<QLabel*>(name)->text();
}

void runDefaultSiteAndProfile(TestDesktop& d)
{
    d.control<QPushButton>("cmdrun")->click();
    QVERIFY(d.waitForRun());
    d.main().outputMenu()->hide();
    d.main().findChild<QAction*>("mnubtc")->trigger();
    QVERIFY(d.waitForRun());
}

QString path(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

}  // namespace

class ReportAndPrint : public QObject {
    Q_OBJECT
private slots:
    void reportHoldsTheRun_data()
    {
        QTest::addColumn<bool>("si");
        QTest::addColumn<QStringList>("expected");  // texts of the report beside the windows' own labels
        QTest::newRow("US units") << false
                                  << QStringList{"Hydraulic Conductivity (ft/yr) 3650", "Units: US (ft, ft/yr, sq ft",
                                                 "MCL or, Target Ground Water Conc. (mg/L) 0.005",
                                                 "Distance along the flow direction (ft)",
                                                 "Distance from the source along the centerline (ft)",
                                                 "Largest extent: 697 ft", "Length (ft)", "Area (sq ft)"};
        QTest::newRow("SI units") << true
                                  << QStringList{"Hydraulic Conductivity (m/d) 3.0459137577", "Units: SI (m, m/d",
                                                 "Longitudinal Dispersivity (m) 4.572",
                                                 "Distance along the flow direction (m)",
                                                 "Distance from the source along the centerline (m)",
                                                 "Largest extent: 212.45 m", "Length (m)", "Area (m", " ha)"};
    }

    // The report of the default site: version, today's date, the run's mode and time, the
    // inputs with their units, the results as the windows show them, and both figures drawn as
    // text and lines (their axis titles are text in the PDF, and it holds no picture).
    void reportHoldsTheRun()
    {
        QFETCH(bool, si);
        QFETCH(QStringList, expected);
        TestDesktop d;
        d.startAndEnterMainWindow();
        if (si)
            d.main().findChild<QAction*>("mnuunitssi")->trigger();
        runDefaultSiteAndProfile(d);
        const auto file = d.folder() / "site report.pdf";
        d.nextSaveFile = path(file);
        d.main().findChild<QAction*>("mnureport")->trigger();
        QCOMPARE(d.messages().pending(), std::size_t(0));

        const QByteArray pdf = bytes(file);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(!pdf.contains("/Subtype /Image"));
        const QString text = pdfText(file);
        QVERIFY2(text.startsWith("Kestrava report Kestrava version 1.0, report written " +
                                 QDate::currentDate().toString("yyyy-MM-dd")),
                 qPrintable(text.left(200)));
        QVERIFY(text.contains("Run Single dataset, ethanol two-zone, steady state"));
        QVERIFY(text.contains("State Steady state"));
        auto& numeric = d.app().numericWindow();
        for (const QString& shown : QStringList{
              "Length of the no biodegradation zone (Le) " + label(numeric, "lblle"),
              "Length of the plume from the source (Le + Lc) " + label(numeric, "lbllc"),
              "Area of the plume " + label(numeric, "lblarea"),
              "Virtual concentration of the COC at the source (Cv) " + label(numeric, "lblcv"),
              "COC Concentration at Source (mg/L)", "Plume figure", "Concentration along the centerline",
              "COC Concentration Along the Centerline of the Plume",
              // The plume over time: the default series of the same site, its verdict with the
              // rule, the receptor's mass discharge and both charts (their titles are text).
              "Plume over time", "Verdict: STABLE. Rule:", "grid spacing", "Mass discharge across the receptor",
              "Plume over time: length and area", "Plume length and area against time",
              "Plume over time: mass discharge", "Mass discharge at the receptor"})
            QVERIFY2(text.contains(shown.normalized(QString::NormalizationForm_KC)), qPrintable(shown));
        for (const QString& shown : expected)
            QVERIFY2(text.contains(shown), qPrintable(shown));
        QVERIFY(label(numeric, "lblle") == (si ? "60.35 m" : "198.00 ft"));
        QVERIFY(label(d.app().plumeWindow(), "label1").endsWith(si ? "flow direction (m) = " : "flow direction (ft) = "));
        QVERIFY(label(d.app().plumeWindow(), "lblgrx").endsWith(si ? " m" : " ft"));
        // A two-zone steady run reads no observation point and no simulation time.
        QVERIFY(!text.contains("Observation Point"));
        QVERIFY(!text.contains("Simulation Time"));
    }

    // A report written after a new Run holds that run's profile, computed for it, not the profile
    // an earlier run left in the profile window (here an SI run's, in a US report).
    void reportComputesTheProfileOfTheRunItReports()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        runDefaultSiteAndProfile(d);
        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        d.control<QLineEdit>("txtvel")->setText("100");
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        QVERIFY(d.app().profileWindow().runTag().startsWith("Out of date"));
        QVERIFY(!d.app().profileIsOfLastRun());

        const auto file = d.folder() / "after a new run.pdf";
        d.nextSaveFile = path(file);
        QVERIFY(d.app().saveReport());
        QVERIFY(d.waitForRun());
        QCOMPARE(d.messages().pending(), std::size_t(0));
        QVERIFY(d.app().profileIsOfLastRun());
        const QString text = pdfText(file);
        QVERIFY2(!text.contains("Out of date"), qPrintable(text));
        QVERIFY(!text.contains("m/d"));
        QVERIFY(text.contains("velocity 100 ft/yr"));
        QVERIFY(text.contains("Distance from the source along the centerline (ft)"));
    }

    // The report names the site, who prepared it, its notes and the solution of every part; its
    // figures have captions, its pages numbers, its page the locale's size (Letter in the US);
    // the site's details and the solution are kept in the project and come back with it.
    void reportNamesSiteSolutionAndPages()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnusite")->trigger();
        auto* dialog = d.main().findChild<QDialog*>("frmsite");
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QLineEdit*>("txtSiteName")->setText("Elm Street station");
        dialog->findChild<QLineEdit*>("txtPreparedBy")->setText("J. Doe, P.G.");
        dialog->findChild<QPlainTextEdit*>("txtSiteNotes")->setPlainText("Former UST area; MW-3 dry in August.");
        dialog->accept();
        QVERIFY(d.main().windowTitle().startsWith("Elm Street station - Kestrava"));

        d.control<QComboBox>("cboSolution")->setCurrentIndex(1);  // exact
        runDefaultSiteAndProfile(d);
        QCOMPARE(label(d.app().numericWindow(), "lblsolution"), QString("Solution: exact (numerically integrated)"));
        const QString plumeArea = label(d.app().plumeWindow(), "lblarea");
        QVERIFY2(plumeArea.startsWith("174400 (or, 1.74E+05) sft = 4.00 acre | exact "), qPrintable(plumeArea));

        const auto file = d.folder() / "elm.pdf";
        d.nextSaveFile = path(file);
        QVERIFY(d.app().saveReport());
        QLocale::setDefault(before);
        QCOMPARE(pageSize(file), QString("612 x 792 pts (letter)"));
        const QString text = pdfText(file);
        for (const QString& shown :
             QStringList{"Kestrava report: Elm Street station", "Prepared by: J. Doe, P.G.",
                         "Former UST area; MW-3 dry in August.", "Solution: exact (numerically integrated)",
                         "Results (solution: exact (numerically integrated))",
                         "Area of the plume " + label(d.app().numericWindow(), "lblarea"),
                         "Figure 1. Plume area: the grid cells at or above the target concentration, from Domenico's",
                         "Figure 2. COC concentration along the centre line of the plume from the exact solution",
                         "Assumptions and limitations", "Ground water flows uniformly", "Page 1", "Page 2"})
            QVERIFY2(text.contains(shown.normalized(QString::NormalizationForm_KC)), qPrintable(shown));

        const auto project = d.folder() / "elm.kestrava.json";
        d.nextSaveFile = path(project);
        QVERIFY(d.main().saveProjectAs());
        d.control<QComboBox>("cboSolution")->setCurrentIndex(0);
        d.main().setSite({});
        d.saveAnswer = kestrava::ui::SaveAnswer::Discard;
        QVERIFY(d.main().openProject(path(project)));
        QCOMPARE(d.control<QComboBox>("cboSolution")->currentIndex(), 1);
        QCOMPARE(d.main().site().preparedBy, std::string("J. Doe, P.G."));
        QVERIFY(d.main().windowTitle().startsWith("Elm Street station - "));
    }

    // µg/L in the window: the concentration boxes and captions convert, the model still runs in
    // mg/L (the default site's Le), the result labels, both figures and the report say µg/L, and
    // back to mg/L gives the typed texts again.
    void concentrationsInMicrogramsPerLitre()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        const kestrava::MainWindowInputs mg = d.main().inputs();
        d.main().findChild<QAction*>("mnuconcug")->trigger();
        QVERIFY(d.main().findChild<QAction*>("mnuconcug")->isChecked());
        QVERIFY(!d.main().findChild<QAction*>("mnuconcmg")->isChecked());
        auto text = [&](const char* box) { return d.control<QLineEdit>(box)->text(); };
        QCOMPARE(text("txtCOCMCL"), QString("5"));
        QCOMPARE(text("txtCOCConc"), QString("100000"));
        QCOMPARE(text("txtalfax"), QString("15"));
        QCOMPARE(label(d.main(), "Label19"), QString("MCL or, Target Ground Water Conc. (µg/L)"));
        QCOMPARE(d.control<QRadioButton>("OptDecayCOC_0")->text(), QString("Zero Order (µg/L/yr)"));

        runDefaultSiteAndProfile(d);
        QCOMPARE(d.app().state().Le, 198.0);
        QCOMPARE(d.app().state().PlumeLen, 697.0);
        QCOMPARE(label(d.app().numericWindow(), "lblcl"), QString("9.60E+04 µg/L"));
        auto& profile = *d.app().profileWindow().profile();
        QChart* chart = profile.chart();
        QCOMPARE(chart->axes(Qt::Vertical).value(0)->titleText(), QString("Concentration (µg/L)"));
        bool targetShown = false;
        for (QLegendMarker* marker : chart->legend()->markers())
            targetShown |= marker->label() == "Target concentration (5 µg/L)";
        QVERIFY(targetShown);
        // The first sample is the source: 100 mg/L drawn as 100000 µg/L.
        const auto* line = qobject_cast<QXYSeries*>(chart->series().front());
        QCOMPARE(line->at(0).y(), profile.samples().front().y() * 1000);
        d.main().findChild<QAction*>("mnuplume")->trigger();
        QCOMPARE(float(d.app().plumeWindow().figure()->grid().target), 5.0f);

        const auto file = d.folder() / "ug.pdf";
        d.nextSaveFile = path(file);
        QVERIFY(d.app().saveReport());
        const QString report = pdfText(file);
        for (const char* shown : {"concentrations in µg/L", "MCL or, Target Ground Water Conc. (µg/L) 5",
                                  "COC Concentration at Source (µg/L) 100000", "9.60E+04 µg/L",
                                  "Concentration (µg/L)", "COC at or above the target concentration (5 µg/L)"})
            QVERIFY2(report.contains(QString(shown).normalized(QString::NormalizationForm_KC)), shown);

        d.main().findChild<QAction*>("mnuconcmg")->trigger();
        for (const auto& [box, typed] : mg.text)
            QVERIFY2(d.main().inputs()[box] == typed, (box + ": " + d.main().inputs()[box] + " vs " + typed).c_str());
        QVERIFY(d.main().inputs() == mg);
        QCOMPARE(label(d.main(), "Label19"), QString("MCL or, Target Ground Water Conc. (mg/L)"));
        QCOMPARE(profile.chart()->axes(Qt::Vertical).value(0)->titleText(), QString("Concentration (mg/L)"));

        // A project in mg/L opened over texts shown in µg/L: its "5" is 5 mg/L, not the 5 µg/L
        // shown before it was opened.
        d.main().findChild<QAction*>("mnuconcug")->trigger();
        QCOMPARE(text("txtCOCMCL"), QString("5"));
        kestrava::Project site;
        site.inputs.set("txtCOCMCL", "5");
        const auto project = d.folder() / "site.kestrava.json";
        kestrava::saveProject(site, project);
        QVERIFY(d.main().openProject(path(project)));
        QCOMPARE(d.main().concentrationUnit(), kestrava::ConcentrationUnit::MgPerL);
        QCOMPARE(text("txtCOCMCL"), QString("5"));
        d.main().findChild<QAction*>("mnuconcug")->trigger();
        QCOMPARE(text("txtCOCMCL"), QString("5000"));
    }

    // The report of a batch: the datasets' table as the batch window lists it, the inputs a batch
    // reads of the window, and no single-run figure.
    void reportOfABatchListsTheDatasets()
    {
        TestDesktop d;
        QVERIFY(d.runShippedBatch());
        const auto file = d.folder() / "batch.pdf";
        d.nextSaveFile = path(file);
        QVERIFY(d.app().saveReport());
        QCOMPARE(d.messages().pending(), std::size_t(0));
        const QString text = pdfText(file);
        for (const char* shown : {"Run Multiple datasets", "Approximate Domain Length (ft) 1000000", "Input File Name",
                                  "Results of the datasets", "Default site 198.00 ft 697.00 ft 174400"})
            QVERIFY2(text.contains(shown), shown);
        QVERIFY(!text.contains("Plume figure"));
        QVERIFY(!text.contains("Hydraulic Conductivity"));
    }

    // Before any run there is nothing to report; Cancel writes nothing; a folder that does not
    // exist is named in the message and nothing is written.
    void reportRefusalsAndCancel()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        const auto file = d.folder() / "report.pdf";
        d.nextSaveFile = path(file);
        QVERIFY(!d.app().saveReport());
        kestrava::Message m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.prompt), QString("There is nothing to report yet: press Run first."));
        QVERIFY(!std::filesystem::exists(file));

        runDefaultSiteAndProfile(d);
        d.nextSaveFile = std::nullopt;
        QVERIFY(!d.app().saveReport());
        QCOMPARE(d.messages().pending(), std::size_t(0));
        QVERIFY(!std::filesystem::exists(file));

        const auto nowhere = d.folder() / "no such folder" / "report.pdf";
        d.nextSaveFile = path(nowhere);
        QVERIFY(!d.app().saveReport());
        m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.title), QString("Save Report"));
        QVERIFY(QString::fromStdString(m.prompt).startsWith(path(nowhere) + ": cannot be written"));
        QVERIFY(!std::filesystem::exists(nowhere));

        // No suffix: a PDF; another suffix is refused.
        d.nextSaveFile = path(d.folder() / "named");
        QVERIFY(d.app().saveReport());
        QVERIFY(bytes(d.folder() / "named.pdf").startsWith("%PDF-"));
        d.nextSaveFile = path(d.folder() / "named.txt");
        QVERIFY(!d.app().saveReport());
        QVERIFY(QString::fromStdString(d.messages().take().prompt).endsWith("must end in .pdf"));
    }

    // Without a printer Print asks where to save the PDF: the chosen file gets the window drawn
    // as text and lines; Cancel leaves an earlier PDF of the window as it was.
    void printWithoutAPrinterAsksWhere()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here; this case needs a machine without one");
        TestDesktop d;
        d.startAndEnterMainWindow();
        runDefaultSiteAndProfile(d);
        auto& profile = d.app().profileWindow();
        const auto earlier = d.folder() / "frmoutconc.pdf";
        std::ofstream(earlier) << "an earlier print";
        d.nextSaveFile = std::nullopt;
        profile.findChild<QPushButton*>("Command1")->click();
        QCOMPARE(d.messages().pending(), std::size_t(0));
        QCOMPARE(bytes(earlier), QByteArray("an earlier print"));

        const auto chosen = d.folder() / "profile print.pdf";
        d.nextSaveFile = path(chosen);
        profile.findChild<QPushButton*>("Command1")->click();
        QCOMPARE(QString::fromStdString(d.messages().take().prompt),
                 "No printer is installed. The window was saved as " + path(chosen));
        QCOMPARE(bytes(earlier), QByteArray("an earlier print"));
        QVERIFY(bytes(chosen).startsWith("%PDF-"));
        const QString text = pdfText(chosen);
        for (const char* shown : {"Distance from the source along the centerline (ft)", "Concentration (mg/L)",
                                  "'Double Click' on the Figure to Open the Workbook"})
            QVERIFY2(text.contains(shown), shown);

        // The main window's Print Screen, into a name without a suffix.
        d.nextSaveFile = path(d.folder() / "inputs");
        d.main().findChild<QAction*>("mnuprint")->trigger();
        QVERIFY(QString::fromStdString(d.messages().take().prompt).startsWith("No printer is installed."));
        QVERIFY(pdfText(d.folder() / "inputs.pdf").contains("Hydraulic Conductivity (ft/yr)"));
    }
};

QTEST_MAIN(ReportAndPrint)
#include "tst_report_print.moc"
