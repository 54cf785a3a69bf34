// The Calibrate window: opened from the Output menu on the Keesler example, the rate fitted on the
// worker (the estimate and interval of tools/keesler_fit.py, every well with its residual, the
// chart of observed and modelled concentrations), Accept writing the estimate into the main
// window's box; a wells file with a bad row is refused naming its line, and nothing runs.
#include "UiTestSupport.h"
#include "ui/windows/CalibrationWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/desktop/DesktopApplication.h"
#include "ui/desktop/RunReport.h"
#include "ui/desktop/QtFrontend.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

using kestrava::testing::TestDesktop;

namespace {

const QString kKeesler = QString(KESTRAVA_SOURCE_DIR) + "/docs/examples/keesler.kestrava.json";

kestrava::ui::CalibrationWindow& openWindow(TestDesktop& d)
{
    d.startAndEnterMainWindow();
    [&] { QVERIFY(d.main().openProject(kKeesler)); }();
    d.main().findChild<QAction*>("mnucalibrate")->trigger();
    auto& window = d.app().calibrateWindow();
    [&] { QVERIFY(window.isVisible()); }();
    return window;
}

}  // namespace

class Calibrate : public QObject {
    Q_OBJECT
private slots:
    void keeslerRateAcceptedIntoTheInputs()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        QVERIFY(!window.findChild<QPushButton*>("cmdacceptfit")->isEnabled());
        window.findChild<QPushButton*>("cmdcalibrate")->click();
        QVERIFY(d.waitForRun());
        auto* estimates = window.findChild<QTableWidget*>("tblestimates");
        QCOMPARE(estimates->rowCount(), 1);
        QCOMPARE(estimates->item(0, 0)->text(), QString("coc_decay_rate"));
        QCOMPARE(estimates->item(0, 1)->text(), QString("4.348"));  // tools/keesler_fit.py, three zones: 4.3478
        QCOMPARE(estimates->item(0, 2)->text(), QString("1.696"));
        QCOMPARE(estimates->item(0, 4)->text(), QString("1/yr"));
        auto* wells = window.findChild<QTableWidget*>("tblwells");
        QCOMPARE(wells->rowCount(), 5);
        QCOMPARE(wells->item(0, 7)->text(), QString("source (not fitted)"));
        const QString summary = window.findChild<QLabel*>("lblcalibration")->text();
        QVERIFY2(summary.contains("Buscheck & Alcantar 1995): 6.164"), qPrintable(summary));
        auto* chart = window.findChild<QChartView*>("chtwells")->chart();
        QCOMPARE(static_cast<QScatterSeries*>(chart->series().at(0))->count(), 5);  // observed
        QCOMPARE(static_cast<QScatterSeries*>(chart->series().at(2))->count(), 5);  // model

        window.findChild<QPushButton*>("cmdacceptfit")->click();
        const double accepted = d.control<QLineEdit>("txtCOCLamda")->text().toDouble();
        QVERIFY2(std::abs(accepted / 4.3478 - 1) < 1e-3, qPrintable(d.control<QLineEdit>("txtCOCLamda")->text()));
    }

    // Use as Uncertainty: the rate's interval becomes its log-normal distribution in the project's
    // uncertainty section (2.5 and 97.5 percentiles at the interval's ends, tools/keesler_fit.py's
    // 1.696 and 11.148 /yr), which the Uncertainty window then shows.
    void intervalsBecomeTheUncertaintyRunsDistributions()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        auto* use = window.findChild<QPushButton*>("cmdfituncertainty");
        QVERIFY(use->isVisible());
        QVERIFY(!use->isEnabled());
        window.findChild<QPushButton*>("cmdcalibrate")->click();
        QVERIFY(d.waitForRun());
        QVERIFY(use->isEnabled());
        use->click();
        const std::optional<kestrava::UncertaintySettings> settings = d.main().uncertainty();
        QVERIFY(settings.has_value());
        const kestrava::UncertainInput* rate = nullptr;
        for (const kestrava::UncertainInput& u : settings->plan.inputs)
            if (u.name == "txtCOCLamda")
                rate = &u;
        QVERIFY(rate != nullptr);
        QCOMPARE(rate->distribution.kind, kestrava::DistributionKind::LogNormal);
        QVERIFY2(std::abs(rate->distribution.quantile(0.025) / 1.696 - 1) < 1e-3,
                 qPrintable(QString::number(rate->distribution.quantile(0.025))));
        QVERIFY2(std::abs(rate->distribution.quantile(0.975) / 11.148 - 1) < 1e-3,
                 qPrintable(QString::number(rate->distribution.quantile(0.975))));
    }

    // Cancel is shown beside Fit, offered only while a fit runs, and sets the desktop's stop
    // request, which the fit asks between evaluations (WellFitStop in the model's tests).
    void cancelAsksTheRunningFitToStop()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        auto* cancel = window.findChild<QPushButton*>("cmdcancelfit");
        QVERIFY(cancel->isVisible());
        QVERIFY(!cancel->isEnabled());
        window.setRunning(true);
        QVERIFY(cancel->isEnabled());
        QVERIFY(!window.findChild<QPushButton*>("cmdcalibrate")->isEnabled());
        cancel->click();
        QVERIFY(d.app().frontend().stopRequest().requested());
        d.app().frontend().stopRequest().clear();
        window.setRunning(false);
        QVERIFY(!cancel->isEnabled());
    }

    // After a fit the report has its calibration: the estimate with its interval and method (the
    // figures of tools/keesler_fit.py), every well with its residual, the RMS, the centre-line
    // rate by Buscheck & Alcantar, and the window's chart.
    void theReportHasTheCalibrationSection()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        const kestrava::Message run = d.messages().take();  // the COC-only run's concentration at its point
        QVERIFY2(QString::fromStdString(run.prompt).contains("Concentration at (288,0,0) ft"), run.prompt.c_str());
        window.findChild<QPushButton*>("cmdcalibrate")->click();
        QVERIFY(d.waitForRun());
        const std::optional<kestrava::ui::RunReport> report = d.app().report();
        QVERIFY(report.has_value());
        auto table = [&](const QString& heading) -> const kestrava::ui::RunReport::Table* {
            for (const auto& t : report->tables)
                if (t.heading == heading)
                    return &t;
            return nullptr;
        };
        const auto* estimates = table("Calibration against the monitoring wells: estimates");
        QVERIFY(estimates);
        QCOMPARE(estimates->rows.size(), std::size_t{1});
        QCOMPARE(estimates->rows[0], (QStringList{"coc_decay_rate", "4.348", "1.696", "11.15", "1/yr", "4.62"}));
        const auto* wells = table("Calibration against the monitoring wells: wells");
        QVERIFY(wells);
        QCOMPARE(wells->rows.size(), std::size_t{5});
        QCOMPARE(wells->rows[0].front(), QString("MW-0"));
        QCOMPARE(wells->rows[0].back(), QString("source (not fitted)"));
        QCOMPARE(wells->rows[4][5], QString("0.001"));  // MW-288's observed concentration
        const auto& section = report->closing.front();
        QCOMPARE(section.heading, QString("Calibration against the monitoring wells"));
        const QString text = section.paragraphs.join(' ');
        for (const char* expected : {"4 wells beyond the source", "95 % intervals by covariance",
                                     "RMS of the log10 residuals 0.6193",
                                     "Buscheck & Alcantar (1995): 6.164 1/yr from 5 wells"})
            QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY(std::any_of(report->figures.begin(), report->figures.end(), [](const auto& f) {
            return f.heading == "Calibration against the monitoring wells" && f.widget != nullptr;
        }));
    }

    void aBadWellsFileIsRefusedByItsLine()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        const auto file = d.folder() / "bad-wells.csv";
        std::ofstream(file) << "well,x,y,z,time,concentration\nMW-1,32,0,0,6,5\nMW-2,64,0,0,0,1\n";
        window.findChild<QLineEdit*>("txtwellsfile")->setText(QString::fromStdString(file.string()));
        window.findChild<QPushButton*>("cmdcalibrate")->click();
        const kestrava::Message m = d.messages().take();
        QVERIFY2(QString::fromStdString(m.prompt).contains("line 3 (well MW-2), column time"), m.prompt.c_str());
        QCOMPARE(window.findChild<QTableWidget*>("tblestimates")->rowCount(), 0);
    }
};

QTEST_MAIN(Calibrate)
#include "tst_calibrate.moc"
