// The uncertainty window: distributions entered, the run on the worker, its results (against the
// default site's reference results where every realisation is that site), the realisations that
// did not complete listed with their reason, the settings kept in the project, and Cancel.
#include "UiTestSupport.h"
#include "run/ProjectFile.h"
#include "ui/windows/ProgressWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/UncertaintyWindow.h"

#include "ui/windows/PlumeAreaWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QValueAxis>
#include <QLayout>
#include <QHeaderView>
#include <QComboBox>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <tbb/global_control.h>

#include <cmath>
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

kestrava::ui::UncertaintyWindow& openWindow(TestDesktop& d, const kestrava::UncertaintySettings& settings)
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
        // 174400 sq ft = 4.0037 acres (÷ 43560).
        const QString expected[] = {"198.00", "697.00", "174400.00", "4.00"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column)
                QCOMPARE(cell(percentiles, row, column), expected[row]);
        QCOMPARE(window.findChild<QLabel*>("lblCounts")->text(),
                 QString("20 realisations: 20 completed, 0 stopped, 0 failed, 0 cancelled"));
        QCOMPARE(window.findChild<QLabel*>("lblReceptor")->text(),
                 QString("Probability that the plume reaches 600 ft: 1.00 (20 of 20 completed realisations)"));
        QCOMPARE(window.findChild<QTableWidget*>("tblNotCompleted")->rowCount(), 0);
        QCOMPARE(lines(d.folder() / "Uncertainty.csv"), 21);
        QVERIFY(std::filesystem::exists(d.folder() / "Uncertainty.xlsx"));
        auto* exceedance = window.findChild<QChartView*>("exceedanceChart")->chart();
        QCOMPARE(exceedance->series().size(), 1);
        QCOMPARE(static_cast<QLineSeries*>(exceedance->series().front())->count(), 20);
        QCOMPARE(window.findChild<QChartView*>("histogramChart")->chart()->series().size(), 1);

        // The settings as run are the project's uncertainty section, the input by its readable name.
        QVERIFY(d.main().project().uncertainty);
        settings.plan.inputs.front().name = "alpha_x";
        QCOMPARE(*d.main().project().uncertainty, settings);
    }

    // Switching the window to SI converts the distributions with the boxes (αx 13/26/52 ft is
    // 3.9624/7.9248/15.8496 m, not 13/26/52 m), the receptor distance and the results, and their
    // captions name metres; back in US units the typed numbers return. A fixed αx of 15 ft run in
    // SI is still the default site: Le 198 ft = 60.35 m, length 697 ft = 212.45 m.
    void unitsConvertDistributionsReceptorAndResults()
    {
        TestDesktop d;
        kestrava::Distribution spread;
        spread.kind = kestrava::DistributionKind::Triangular;
        spread.min = 13;
        spread.mode = 26;
        spread.max = 52;
        auto settings = settingsOf("txtalfax", spread, 20);
        settings.receptorDistance = 800;
        auto& window = openWindow(d, settings);
        auto* table = window.findChild<QTableWidget*>("tblDistributions");
        auto* receptor = window.findChild<QLineEdit*>("txtReceptor");
        QCOMPARE(receptor->text(), QString("800"));
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        QCOMPARE(cell(table, 0, 3), QString("3.9624"));
        QCOMPARE(cell(table, 0, 4), QString("7.9248"));
        QCOMPARE(cell(table, 0, 5), QString("15.8496"));
        QCOMPARE(receptor->text(), QString("243.84"));
        QVERIFY(window.findChild<QLabel*>("lblReceptorCaption")->text().startsWith("Receptor distance (m,"));
        auto* percentiles = window.findChild<QTableWidget*>("tblPercentiles");
        QCOMPARE(percentiles->verticalHeaderItem(0)->text(), QString("Le (m)"));
        QCOMPARE(percentiles->verticalHeaderItem(2)->text(), QString("Plume area (m²)"));
        // The project saved now holds them in its (SI) units; the receptor stays in feet.
        const auto kept = d.main().project().uncertainty;
        QVERIFY(kept);
        QCOMPARE(kept->plan.inputs.front().distribution.max, 52 * 0.3048);
        QCOMPARE(*kept->receptorDistance, 800.0);
        const auto typed = window.settings();
        QVERIFY(std::abs(*typed.receptorDistance - 800) < 1e-9);

        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        QCOMPARE(cell(table, 0, 3), QString("13"));
        QCOMPARE(cell(table, 0, 5), QString("52"));
        QCOMPARE(receptor->text(), QString("800"));
        QCOMPARE(*d.main().project().uncertainty, settings);

        kestrava::Distribution fixed;
        fixed.value = 15;
        auto site = settingsOf("txtalfax", fixed, 4);
        site.receptorDistance = 600;
        d.main().setUncertainty(site);
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        window.setSettings(d.main().uncertainty());
        QCOMPARE(cell(table, 0, 2), QString("4.572"));
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(cell(percentiles, 0, 2), QString("60.35"));
        QCOMPARE(cell(percentiles, 1, 2), QString("212.45"));
        QCOMPARE(window.findChild<QLabel*>("lblReceptor")->text(),
                 QString("Probability that the plume reaches 182.88 m: 1.00 (4 of 4 completed realisations)"));
    }

    // The main window's captions and the plume window's true scale name the system's units.
    void captionsNameTheUnitsOfTheSystem()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        auto* gradient = d.main().findChild<QWidget*>("fraadv")->findChild<QLabel*>("Label3");
        QVERIFY2(gradient->text().contains("(m/m)") && !gradient->text().contains("ft"), qPrintable(gradient->text()));
        const QString trueScale = d.app().plumeWindow().findChild<QCheckBox*>("chktruescale")->text();
        QVERIFY2(trueScale.contains("metres per pixel") && !trueScale.contains("feet"), qPrintable(trueScale));
        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        QVERIFY(gradient->text().contains("(ft/ft)"));
    }

    // The window reads as a consultant expects: inputs by caption and unit (following the
    // units), five rows of distributions in view, areas in acres too, whole-number counts on the
    // histogram, and Close or Escape to close it.
    void windowShowsInputsAndResultsReadably()
    {
        TestDesktop d;
        kestrava::Distribution k;
        k.kind = kestrava::DistributionKind::Uniform;
        k.min = 3000;
        k.max = 4000;
        auto& window = openWindow(d, settingsOf("txtK", k, 30));
        auto* table = window.findChild<QTableWidget*>("tblDistributions");
        auto* input = qobject_cast<QComboBox*>(table->cellWidget(0, 0));
        QVERIFY(input);
        QCOMPARE(input->currentText(), QString("Hydraulic Conductivity (ft/yr)"));
        QCOMPARE(input->currentData().toString(), QString("hydraulic_conductivity"));  // a control name read as its readable name
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.layout()->activate();
        QVERIFY2(table->viewport()->height() >= 5 * table->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString("%1 px for rows of %2 px").arg(table->viewport()->height())
                                .arg(table->verticalHeader()->defaultSectionSize())));

        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        auto* percentiles = window.findChild<QTableWidget*>("tblPercentiles");
        QCOMPARE(percentiles->verticalHeaderItem(3)->text(), QString("Plume area (acres)"));
        for (int column = 0; column < 6; ++column) {
            const double sqft = percentiles->item(2, column)->text().toDouble();
            QCOMPARE(percentiles->item(3, column)->text(), QString::number(sqft / 43560, 'f', 2));
        }
        auto* window_ = &window;
        for (int quantity = 0; quantity < 3; ++quantity) {
            window_->findChild<QComboBox*>("cboQuantity")->setCurrentIndex(quantity);
            QChart* histogram = window_->findChild<QChartView*>("histogramChart")->chart();
            auto* counts = qobject_cast<QValueAxis*>(histogram->axes(Qt::Vertical).front());
            QVERIFY(counts);
            QCOMPARE(counts->labelFormat(), QString("%d"));
            QCOMPARE(counts->tickType(), QValueAxis::TicksDynamic);
            QVERIFY(counts->tickInterval() >= 1 && std::floor(counts->tickInterval()) == counts->tickInterval());
            QVERIFY(std::floor(counts->max()) == counts->max() && counts->min() == 0);
        }

        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        QCOMPARE(input->currentText(), QString("Hydraulic Conductivity (m/d)"));

        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        d.main().findChild<QAction*>("mnuuncertainty")->trigger();
        QVERIFY(window.isVisible());
        window.findChild<QPushButton*>("cmdCloseUncertainty")->click();
        QVERIFY(!window.isVisible());
    }

    // Domains shorter than the ethanol zone: every plume is longer than its domain. Each is
    // listed with its own first reason, counted, and its length enters the percentiles as beyond
    // the domain rather than being left out.
    void plumesBeyondTheDomainAreListedAndCounted()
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
            QCOMPARE(cell(listed, row, 1), QString("beyond domain"));
            QCOMPARE(cell(listed, row, 2),
                     QString("Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again"));
        }
        QCOMPARE(cell(window.findChild<QTableWidget*>("tblPercentiles"), 1, 2), QString("> domain"));
        QVERIFY2(window.findChild<QLabel*>("lblCounts")->text().startsWith(
                     "12 realisations: 0 completed, 12 beyond the domain, 0 stopped"),
                 qPrintable(window.findChild<QLabel*>("lblCounts")->text()));
        // No area is known for a plume beyond the domain.
        QCOMPARE(cell(window.findChild<QTableWidget*>("tblPercentiles"), 2, 2), QString("–"));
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
        QVERIFY2(m.prompt.rfind("Row 1 (Longitudinal Dispersivity (ft)): the value must stay above 0", 0) == 0,
                 m.prompt.c_str());
        QVERIFY(!d.app().runInProgress());
        QVERIFY(!std::filesystem::exists(d.folder() / "Uncertainty.csv"));
    }

    // Cancel in the progress window stops the realisations not yet started: the run says so,
    // the cancelled ones are counted and nothing is written. The realisations run one after
    // another here and Cancel is pressed at the first progress report (after `step` of them), so
    // the counts are known exactly. The stop ends with the run it stopped: the next run of the
    // window computes every realisation.
    void cancelStopsTheRealisationsAndWritesNothing()
    {
        const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
        TestDesktop d;
        kestrava::Distribution k;
        k.kind = kestrava::DistributionKind::LogUniform;
        k.min = 1150;
        k.max = 11500;
        auto& window = openWindow(d, settingsOf("txtK", k, 400));
        const auto press = d.cancelAtFirstProgress();
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        QVERIFY(press->pressed);
        QVERIFY(press->cancelShown);
        QCOMPARE(press->value, 2.0);  // 400 realisations report every second one
        QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Run Cancelled"));
        QVERIFY(!std::filesystem::exists(d.folder() / "Uncertainty.csv"));
        QVERIFY(!std::filesystem::exists(d.folder() / "Uncertainty.xlsx"));
        QCOMPARE(window.findChild<QLabel*>("lblCounts")->text(),
                 QString("400 realisations: 2 completed, 0 stopped, 0 failed, 398 cancelled"));
        QCOMPARE(window.findChild<QLabel*>("lblFiles")->text(), QString("Nothing written: the run was cancelled."));

        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(window.findChild<QLabel*>("lblCounts")->text(),
                 QString("400 realisations: 400 completed, 0 stopped, 0 failed, 0 cancelled"));
        QVERIFY(std::filesystem::exists(d.folder() / "Uncertainty.csv"));
    }

    // A stop request ends with the run it stopped, whatever kind of run: after a cancelled
    // plume run the uncertainty run computes every realisation, and after a cancelled
    // uncertainty run the plume run completes.
    void aCancelDoesNotOutliveItsRun()
    {
        const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
        TestDesktop d;
        kestrava::Distribution fixed;
        fixed.value = 15;
        auto& window = openWindow(d, settingsOf("txtalfax", fixed, 20));

        d.cancelAtFirstProgress();
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Run Cancelled"));
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(window.findChild<QLabel*>("lblCounts")->text(),
                 QString("20 realisations: 20 completed, 0 stopped, 0 failed, 0 cancelled"));

        d.cancelAtFirstProgress();
        window.findChild<QPushButton*>("cmdRunUncertainty")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Run Cancelled"));
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        QCOMPARE(d.app().state().PlumeArea, 174400.0f);
    }
};

QTEST_MAIN(Uncertainty)
#include "tst_uncertainty.moc"
