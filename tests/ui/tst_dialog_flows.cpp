// The flows through the option dialogs and the runs they lead to: COC Only with AREA and with
// CONCENTRATION, the COC-only dialog closed without a choice, Multiple Datasets with its
// message and decay-conditions dialog, and runs from the window on their worker thread.
// Reference numbers are the worked examples of the model: the default two-zone run gives
// Le = 198 ft and a 697 ft plume; COC only at (100,0,0) gives 1.46E+01 mg/L.
#include "UiTestSupport.h"
#include "core/NumberFormat.h"
#include "ui/figures/BatchResultsView.h"
#include "ui/desktop/DesktopApplication.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/windows/CocOnlyDialog.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/BatchDecayDialog.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/BatchResultsWindow.h"
#include "ui/windows/NumericResultsWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

using kestrava::Buttons;
using kestrava::Icon;
using kestrava::testing::TestDesktop;

namespace {

QString label(QWidget& window, const char* name)
{
    auto* l = window.findChild<QLabel*>(name);
    return l ? l->text() : QString("<no label %1>").arg(name);
}

void chooseCocOnly(TestDesktop& d, const char* button)
{
    d.control<QCheckBox>("chkDomenico")->click();
    QVERIFY(d.main().cocDialog()->isVisible());
    d.main().cocDialog()->findChild<QPushButton*>(button)->click();
    QVERIFY(!d.main().cocDialog()->isVisible());
}

void selectMultipleDatasets(TestDesktop& d)
{
    d.control<QRadioButton>("optrunfile")->click();
    QCOMPARE(QString::fromStdString(d.messages().take().title), QString("Simulation for Multiple Datasets"));
}

}  // namespace

class DialogFlows : public QObject {
    Q_OBJECT
private slots:
    void defaultRunFillsTheOutputWindowsAndOpensTheOutputMenu()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        QSignalSpy progressSteps(d.app().progressWindow().bar(), &QProgressBar::valueChanged);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.app().runInProgress());
        QVERIFY(!d.main().centralWidget()->isEnabled());  // input waits for the run
        QVERIFY(d.waitForRun());
        QVERIFY(d.main().centralWidget()->isEnabled());

        QCOMPARE(d.app().progressWindow().windowTitle(), QString("Program is Running ......."));
        // Progress reaches the window queued and coalesced: the bar moves forward only.
        QVERIFY2(progressSteps.size() >= 1, "the bar advances with the area columns");
        for (qsizetype i = 1; i < progressSteps.size(); ++i)
            QVERIFY(progressSteps[i][0].toInt() >= progressSteps[i - 1][0].toInt());
        QVERIFY(!d.app().progressWindow().isVisible());
        QVERIFY(d.main().outputMenu()->isVisible());
        d.main().outputMenu()->hide();

        QCOMPARE(label(d.app().numericWindow(), "lblle"), QString("198.00 ft"));
        QCOMPARE(label(d.app().numericWindow(), "lbllc"), QString("697.00 ft"));
        QVERIFY(label(d.app().numericWindow(), "lblarea").endsWith(" acre"));
        QCOMPARE(label(d.app().plumeWindow(), "lblarea"), label(d.app().numericWindow(), "lblarea"));

        // The plume figure is what OutArea-1.xlsx holds: cells marked, distances out to 1.05 x 697 ft.
        const auto& grid = d.app().plumeWindow().figure()->grid();
        QVERIFY(grid.markedCount() > 0);
        QCOMPARE(int(grid.x.size()), 91);
        QVERIFY(grid.x.back() > 697.0 && grid.x.back() < 1.05 * 697.0 + 10);
        QCOMPARE(float(grid.target), 0.005f);
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // "Solution: both": Domenico's results first, the exact ones after them.
    void bothSolutionsShowTheExactResultsBesideDomenicos()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QComboBox>("cboSolution")->setCurrentIndex(2);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        QVERIFY(label(d.app().numericWindow(), "lblle").startsWith("198.00 ft | exact "));
        QVERIFY(label(d.app().numericWindow(), "lbllc").startsWith("697.00 ft | exact "));
        QVERIFY(label(d.app().numericWindow(), "lblarea").contains(" acre | exact "));
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // A desktop whose locale writes a decimal comma: the default numbers are shown and read with
    // it, and the results come out the same.
    void decimalCommaLocaleRunsTheDefaults()
    {
        kestrava::setDecimalMark(',');
        struct Restore {
            ~Restore() { kestrava::setDecimalMark('.'); }
        } restore;
        TestDesktop d;
        d.startAndEnterMainWindow();
        QCOMPARE(d.control<QLineEdit>("txtvel")->text(), QString("91,25"));
        QCOMPARE(d.control<QLineEdit>("txtCOCMCL")->text(), QString("0,005"));
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.messages().pending(), std::size_t(0));
        QCOMPARE(d.app().state().Le, 198.0);
        QCOMPARE(d.app().state().PlumeLen, 697.0);
        QCOMPARE(label(d.app().plumeWindow(), "lblgrx"), QString("8,13 ft"));
        d.main().outputMenu()->hide();
    }

    void cocOnlyAreaRunsTheOneZonePlume()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        chooseCocOnly(d, "cmdfrmCOCArea");
        QCOMPARE(d.main().runChoices().RunMode, kestrava::kRunCocOnlyArea);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.app().state().RunMode, kestrava::kRunCocOnlyArea);  // applied by the run
        QCOMPARE(label(d.app().numericWindow(), "lblle"), QString("0 ft"));
        QVERIFY(d.main().outputMenu()->isVisible());
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // The point message holds the run as a modal box would: while it is up, the run has not
    // ended and input stays disabled.
    void cocOnlyConcentrationShowsThePointMessage()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        chooseCocOnly(d, "cmdfrmCOCconc");
        QCOMPARE(d.main().runChoices().RunMode, kestrava::kRunCocOnlyConcentration);
        QVERIFY(d.app().state() == kestrava::RunState{});  // the window does not write the run state
        bool inputDisabledWhileShown = false;
        d.messages().whileShown = [&](const kestrava::Message&) {
            inputDisabledWhileShown = d.app().runInProgress() && !d.control("cmdrun")->isEnabled();
        };
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        const kestrava::Message message = d.messages().take();
        QCOMPARE(QString::fromStdString(message.prompt), QString("Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L"));
        QCOMPARE(QString::fromStdString(message.title), QString("Output for COC/Benzene with No ethanol"));
        QVERIFY(message.buttons == Buttons::OkCancel);
        QVERIFY(message.icon == Icon::Information);
        QVERIFY(inputDisabledWhileShown);
        QVERIFY(!d.main().outputMenu()->isVisible());
    }

    // Source Zones...: the table's zones define the source (its boxes show the outer width and
    // the inner concentration, read-only), the run uses them, the project keeps them, a switch to
    // SI converts them; a fault is named in the dialog, which stays open; Clear gives the boxes back.
    void sourceZonesFromTheWindow()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        chooseCocOnly(d, "cmdfrmCOCArea");
        d.control<QPushButton>("cmdzones")->click();
        auto* dialog = d.main().findChild<QDialog*>("frmzones");
        QVERIFY(dialog && dialog->isVisible());
        auto* table = dialog->findChild<QTableWidget*>("tblzones");
        const QStringList cells{"14", "13.68", "74", "2.508", "130", "0.057"};
        for (int k = 0; k < cells.size(); ++k)
            table->setItem(k / 2, k % 2, new QTableWidgetItem(cells[k]));
        table->setItem(3, 0, new QTableWidgetItem("100"));  // narrower than the zone inside it
        table->setItem(3, 1, new QTableWidgetItem("0.01"));
        dialog->accept();
        QVERIFY(dialog->isVisible());
        QVERIFY2(dialog->findChild<QLabel*>("lblzonesproblem")->text().contains("zone 4's width (100) must be greater"),
                 qPrintable(dialog->findChild<QLabel*>("lblzonesproblem")->text()));
        delete table->takeItem(3, 0);
        delete table->takeItem(3, 1);
        dialog->accept();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(d.control<QLineEdit>("txtYs")->text(), QString("130"));
        QCOMPARE(d.control<QLineEdit>("txtCOCConc")->text(), QString("13.68"));
        QVERIFY(d.control<QLineEdit>("txtYs")->isReadOnly());
        QCOMPARE(d.main().project().inputs.sourceZones.size(), std::size_t(3));

        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.app().state().PlumeLen, 346.0);  // the command line's three-zone example
        QCOMPARE(d.app().state().Zones.size(), std::size_t(3));
        QCOMPARE(d.messages().pending(), std::size_t(0));

        d.main().setUnits(kestrava::UnitSystem::SI);
        QCOMPARE(QString::fromStdString(d.main().inputs().sourceZones[0].width), QString("4.2672"));
        QCOMPARE(d.control<QLineEdit>("txtYs")->text(), QString("39.624"));
        d.main().setUnits(kestrava::UnitSystem::US);
        QCOMPARE(QString::fromStdString(d.main().inputs().sourceZones[2].width), QString("130"));

        d.control<QPushButton>("cmdzones")->click();
        dialog->findChild<QPushButton*>("cmdclearzones")->click();
        dialog->accept();
        QVERIFY(d.main().inputs().sourceZones.empty());
        QVERIFY(!d.control<QLineEdit>("txtYs")->isReadOnly());
    }

    void cocDialogClosedWithoutChoiceKeepsRunMode()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QCheckBox>("chkDomenico")->click();
        QVERIFY(d.main().cocDialog()->isVisible());
        d.main().cocDialog()->close();
        QVERIFY(!d.main().cocDialog()->isVisible());
        QCOMPARE(d.main().runChoices().RunMode, kestrava::kRunTwoZone);
    }

    void concentrationChoiceRefusesABatch()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        chooseCocOnly(d, "cmdfrmCOCconc");
        selectMultipleDatasets(d);
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        const kestrava::Message message = d.messages().take();
        QCOMPARE(QString::fromStdString(message.title), QString("Information"));
        QVERIFY(message.prompt.starts_with("Multiple Datasets Option can be used for Estimating Area Only."));
        QVERIFY(!d.app().batchWindow().isVisible());
    }

    // The dialog loads with first order for both, whatever the main window showed; OK takes the
    // choice; hidden, it keeps it; closed by its close box, it loads afresh.
    void decayConditionsForABatch()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QRadioButton>("optdecay_0")->click();
        QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(0));
        selectMultipleDatasets(d);
        auto& dialog = *d.main().decayDialog();
        QVERIFY(dialog.isVisible());
        QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(1));
        QCOMPARE(d.main().runChoices().CocOrder, 1.0f);

        dialog.findChild<QRadioButton*>("OptMultDEth_0")->click();
        QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(1));  // only OK sets the flags
        dialog.findChild<QPushButton*>("CmdMultDone")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(0));
        QCOMPARE(d.main().runChoices().CocOrder, 1.0f);
        QCOMPARE(d.main().focusWidget(), d.control("cmdrunbrowse"));

        d.control<QRadioButton>("optrunsingle")->click();
        selectMultipleDatasets(d);
        QVERIFY(dialog.findChild<QRadioButton*>("OptMultDEth_0")->isChecked());

        dialog.close();
        d.control<QRadioButton>("optrunsingle")->click();
        selectMultipleDatasets(d);
        QVERIFY(dialog.findChild<QRadioButton*>("OptMultDEth_1")->isChecked());
        QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(1));
    }

    // The default input.csv from the window: records in the results window read back from
    // OutMult.xlsx, the simulation number shown up to the last dataset, then hidden.
    void batchFromTheWindow()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        selectMultipleDatasets(d);
        d.main().decayDialog()->findChild<QPushButton*>("CmdMultDone")->click();
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());

        QVERIFY(d.app().batchWindow().isVisible());
        QTableWidget* table = d.app().batchWindow().results()->table();
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->item(0, 0)->text(), QString("Default site"));
        QCOMPARE(table->item(1, 0)->text(), QString("Service station, Route 9 (sand)"));
        for (int row = 0; row < table->rowCount(); ++row)
            QVERIFY2(!table->item(row, 3)->text().isEmpty(), "every dataset has a status");

        auto& progress = d.app().progressWindow();
        QVERIFY(!progress.isVisible());
        QVERIFY(!progress.findChild<QLabel*>("lblsim")->isVisible());
        QCOMPARE(progress.findChild<QLabel*>("lblsimno")->text(), QString("5"));
        QVERIFY(!d.main().outputMenu()->isVisible());
        // The default file runs without a message: its decaying source stays below the admissible rate.
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // A hundred datasets from the window (the shipped datasets again and again, each named by its
    // number): every one reaches the results window in order, and the progress window counts them all.
    void hundredDatasetsFromTheWindow()
    {
        TestDesktop d;
        {
            std::ifstream shipped(d.folder() / "input.csv");
            std::string header, line;
            std::getline(shipped, header);
            std::vector<std::string> rows;
            while (std::getline(shipped, line)) {
                if (line.empty())
                    continue;
                // The fields after the label (a quoted label may hold commas).
                const std::size_t labelEnd = line.front() == '"' ? line.find('"', 1) + 1 : line.find(',');
                rows.push_back(line.substr(labelEnd));
            }
            QVERIFY(!rows.empty());
            std::ofstream hundred(d.folder() / "input.csv", std::ios::trunc);
            hundred << "100" << header.substr(header.find(',')) << "\n";
            for (int n = 1; n <= 100; ++n)
                hundred << "\"Dataset " << n << "\"" << rows[std::size_t(n - 1) % rows.size()] << "\n";
        }
        d.startAndEnterMainWindow();
        selectMultipleDatasets(d);
        d.main().decayDialog()->findChild<QPushButton*>("CmdMultDone")->click();
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());

        QTableWidget* table = d.app().batchWindow().results()->table();
        QCOMPARE(table->rowCount(), 100);
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(table->item(row, 0)->text(), QString("Dataset %1").arg(row + 1));
        QCOMPARE(d.app().progressWindow().findChild<QLabel*>("lblsimno")->text(), QString("100"));
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }
};

QTEST_MAIN(DialogFlows)
#include "tst_dialog_flows.moc"
