// The Calibrate window: opened from the Output menu on the Keesler example, the rate fitted on the
// worker (the estimate and interval of tools/keesler_fit.py, every well with its residual, the
// chart of observed and modelled concentrations), Accept writing the estimate into the main
// window's box; a wells file with a bad row is refused naming its line, and nothing runs.
#include "UiTestSupport.h"
#include "ui/frmcalibrate.h"
#include "ui/frmmain.h"
#include "ui/DesktopApplication.h"
#include "ui/QtFrontend.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

using kestrava::testing::TestDesktop;

namespace {

const QString kKeesler = QString(KESTRAVA_SOURCE_DIR) + "/docs/examples/keesler.kestrava.json";

kestrava::ui::frmcalibrate& openWindow(TestDesktop& d)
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
