// The Plume over Time window: opened from the Output menu, the series run on the worker for the
// times typed, each step's row, the verdict with its rule, both charts drawn from the completed
// steps, the workbook written; a bad time is refused by name and nothing runs.
#include "UiTestSupport.h"
#include "ui/windows/PlumeOverTimeWindow.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

using kestrava::testing::TestDesktop;

namespace {

kestrava::ui::PlumeOverTimeWindow& openWindow(TestDesktop& d)
{
    d.startAndEnterMainWindow();
    d.main().findChild<QAction*>("mnutimeline")->trigger();
    auto& window = d.app().timelineWindow();
    [&] { QVERIFY(window.isVisible()); }();
    return window;
}

}  // namespace

class Timeline : public QObject {
    Q_OBJECT
private slots:
    // The default two-zone site at 1, 2, 5 and 10 yr: the lengths of the window's own runs at those
    // times (297, 454, 677 and 697 ft), expanding by more than the 10 ft spacing from 5 to 10 yr.
    void seriesOfTheDefaultSite()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        window.findChild<QLineEdit*>("txttimes")->setText("1, 2, 5, 10");
        window.findChild<QPushButton*>("cmdtimeline")->click();
        QVERIFY(d.waitForRun());
        auto* steps = window.findChild<QTableWidget*>("tblsteps");
        QCOMPARE(steps->rowCount(), 4);
        const char* lengths[] = {"297", "454", "677", "697"};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(steps->item(row, 1)->text(), QString("completed"));
            QCOMPARE(steps->item(row, 3)->text(), QString(lengths[row]));
        }
        const QString verdict = window.findChild<QLabel*>("lblverdict")->text();
        QVERIFY2(verdict.contains("EXPANDING") && verdict.contains("grid spacing"), qPrintable(verdict));
        auto* extent = window.findChild<QChartView*>("chtextent")->chart();
        QCOMPARE(extent->series().size(), 2);
        QCOMPARE(static_cast<QLineSeries*>(extent->series().front())->count(), 4);
        auto* discharge = window.findChild<QChartView*>("chtdischarge")->chart();
        QCOMPARE(static_cast<QLineSeries*>(discharge->series().front())->count(), 4);
        QVERIFY(std::filesystem::exists(d.folder() / "PlumeOverTime.xlsx"));
    }

    // In SI units the rows, the findings and the charts give metres and square metres (the
    // area also in hectares); the mass discharge stays in g/day. Switching back shows feet again.
    void seriesInTheWindowsUnits()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        d.main().findChild<QAction*>("mnuunitssi")->trigger();
        window.findChild<QLineEdit*>("txttimes")->setText("1, 10");
        window.findChild<QPushButton*>("cmdtimeline")->click();
        QVERIFY(d.waitForRun());
        auto* steps = window.findChild<QTableWidget*>("tblsteps");
        auto header = [&](int column) { return steps->horizontalHeaderItem(column)->text(); };
        QCOMPARE(header(2), QString("Le (m)"));
        QCOMPARE(header(3), QString("Length (m)"));
        QCOMPARE(header(4), QString("Area (m²)"));
        QCOMPARE(header(6), QString("Discharge (g/day)"));
        QCOMPARE(steps->item(1, 3)->text(), QString("212.45"));  // 697 ft
        QCOMPARE(steps->item(1, 4)->text(), QString("16202.29"));  // 174400 sq ft
        const QString findings = window.findChild<QLabel*>("lblverdict")->text();
        QVERIFY2(findings.contains("212.45 m at 10 yr") && findings.contains(" ha)") && findings.contains("g/day"),
                 qPrintable(findings));
        auto* extent = window.findChild<QChartView*>("chtextent")->chart();
        QCOMPARE(extent->series().front()->name(), QString("Plume length (m)"));
        QCOMPARE(static_cast<QLineSeries*>(extent->series().front())->at(1).y(), 697 * 0.3048);

        d.main().findChild<QAction*>("mnuunitsus")->trigger();
        QCOMPARE(header(3), QString("Length (ft)"));
        QCOMPARE(steps->item(1, 3)->text(), QString("697"));
    }

    void aTimeThatIsNoNumberIsRefused()
    {
        TestDesktop d;
        auto& window = openWindow(d);
        window.findChild<QLineEdit*>("txttimes")->setText("1, two");
        window.findChild<QPushButton*>("cmdtimeline")->click();
        const kestrava::Message m = d.messages().take();
        QVERIFY2(QString::fromStdString(m.prompt).contains("'two'"), m.prompt.c_str());
        QVERIFY(!std::filesystem::exists(d.folder() / "PlumeOverTime.xlsx"));
    }
};

QTEST_MAIN(Timeline)
#include "tst_timeline.moc"
