// The uncertainty window: distributions entered, the run on the worker, its results (against the
// default site's reference results where every realisation is that site), the realisations that
// did not complete listed with their reason, the settings kept in the project, and Cancel.
#include "UiTestSupport.h"
#include "run/ProjectFile.h"
#include "ui/frmrun.h"
#include "ui/frmuncertainty.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

using kestrava::testing::TestDesktop;

namespace {

kestrava::UncertaintySettings settingsOf(const char* input, kestrava::Distribution distribution, int runs)
{
    kestrava::UncertaintySettings s;
    s.plan.inputs = {{input, distribution}};
    s.plan.runs = runs;
    s.plan.seed = 5;
    s.plan.latinHypercube = true;
    return s;
}

kestrava::ui::frmuncertainty& openWindow(TestDesktop& d, const kestrava::UncertaintySettings& settings)
{
    d.startAndEnterMainWindow();
    d.main().setUncertainty(settings);
    d.main().findChild<QAction*>("mnuuncertainty")->trigger();
    auto& window = d.app().uncertaintyWindow();
    [&] { QVERIFY(window.isVisible()); }();
    return window;
}

int lines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

QString cell(QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

class Uncertainty : public QObject {
    Q_OBJECT
private slots:
    // A fixed dispersivity of 15 ft is the default site in every realisation: each percentile and
    // the mean are its reference results (Le 198 ft, length 697 ft, area 174400 sq ft); the
    // plume reaches 600 ft always and 700 ft never. Every realisation is written.
    void fixedInputGivesTheDefaultSiteInEveryRealisation()
    {
        TestDesktop d;
        kestrava::Distribution fixed;
        fixed.value = 15;
        auto settings = settingsOf("txtalfax", fixed, 20);
        settings.receptorDistance = 600;
        auto& window = openWindow(d, settings);
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());

        auto* percentiles = window.findChild<QTableWidget*>("tblPercentiles");
        const QString expected[] = {"198.00", "697.00", "174400.00"};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 6; ++column)
                QCOMPARE(cell(percentiles, row, column), expected[row]);
        QCOMPARE(window.findChild<QLabel*>("lblCounts")->text(),
                 QString("20 realisations: 20 completed, 0 stopped, 0 failed, 0 cancelled"));
        QCOMPARE(window.findChild<QLabel*>("lblReceptor")->text(),
                 QString("Probability that the plume reaches 600 ft: 1 (of 20 completed realisations)"));
        QCOMPARE(window.findChild<QTableWidget*>("tblNotCompleted")->rowCount(), 0);
        QCOMPARE(lines(d.folder() / "Uncertainty.csv"), 21);
        QVERIFY(std::filesystem::exists(d.folder() / "Uncertainty.xlsx"));
        auto* exceedance = window.findChild<QChartView*>("exceedanceChart")->chart();
        QCOMPARE(exceedance->series().size(), 1);
        QCOMPARE(static_cast<QLineSeries*>(exceedance->series().front())->count(), 20);
        QCOMPARE(window.findChild<QChartView*>("histogramChart")->chart()->series().size(), 1);

        // The settings as run are the project's uncertainty section.
        QVERIFY(d.main().project().uncertainty);
        QCOMPARE(*d.main().project().uncertainty, settings);
    }

    // Domains shorter than the ethanol zone stop every realisation: each is listed with the
    // run's own reason, and no percentile is made up.
    void stoppedRealisationsAreListedWithTheirReason()
    {
        TestDesktop d;
        kestrava::Distribution domain;
        domain.kind = kestrava::DistributionKind::Uniform;
        domain.min = 100;
        domain.max = 150;
        auto& window = openWindow(d, settingsOf("txtLd", domain, 12));
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        auto* listed = window.findChild<QTableWidget*>("tblNotCompleted");
        QCOMPARE(listed->rowCount(), 12);
        for (int row = 0; row < 12; ++row) {
            QCOMPARE(cell(listed, row, 1), QString("stopped"));
            QCOMPARE(cell(listed, row, 2),
                     QString("Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again"));
        }
        QCOMPARE(cell(window.findChild<QTableWidget*>("tblPercentiles"), 1, 2), QString("–"));
    }

    // A distribution that could make a positive input 0 is refused before anything runs.
    void invalidDistributionIsRefusedNamingTheRow()
    {
        TestDesktop d;
        kestrava::Distribution normal;
        normal.kind = kestrava::DistributionKind::Normal;
        normal.mean = 15;
        normal.sd = 5;
        auto& window = openWindow(d, kestrava::UncertaintySettings{});
        window.setSettings(settingsOf("txtalfax", normal, 10));
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        const kestrava::Message m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.title), QString("Uncertainty"));
        QVERIFY2(m.prompt.rfind("Row 1 (Longitudinal Dispersivity): the value must stay above 0", 0) == 0, m.prompt.c_str());
        QVERIFY(!d.app().runInProgress());
        QVERIFY(!std::filesystem::exists(d.folder() / "Uncertainty.csv"));
    }

    // Cancel in the progress window stops the realisations not yet started: the run says so,
    // the cancelled ones are counted and nothing is written.
    void cancelStopsTheRealisationsAndWritesNothing()
    {
        TestDesktop d;
        kestrava::Distribution k;
        k.kind = kestrava::DistributionKind::LogUniform;
        k.min = 1150;
        k.max = 11500;
        auto& window = openWindow(d, settingsOf("txtK", k, 200000));
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        auto& progress = d.app().progressWindow();
        QPushButton* cancel = progress.cancelButton();
        QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible() && progress.bar()->value() > 0, 60000);
        cancel->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Run Cancelled"));
        QVERIFY(!std::filesystem::exists(d.folder() / "Uncertainty.csv"));
        QVERIFY(!std::filesystem::exists(d.folder() / "Uncertainty.xlsx"));
        const QString counts = window.findChild<QLabel*>("lblCounts")->text();
        QVERIFY2(counts.startsWith("200000 realisations: ") && !counts.endsWith(" 0 cancelled"), qPrintable(counts));
        QCOMPARE(window.findChild<QLabel*>("lblFiles")->text(), QString("Nothing written: the run was cancelled."));
    }
};

QTEST_MAIN(Uncertainty)
#include "tst_uncertainty.moc"
