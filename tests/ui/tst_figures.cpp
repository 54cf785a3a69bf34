// The figures of the output windows: the profile chart's reference lines and the values under
// the pointer, and "Export Figure..." writing PNG and SVG files.
#include "UiTestSupport.h"
#include "core/RunState.h"
#include "ui/OutputWindow.h"
#include "ui/ProfileChartView.h"
#include "ui/frmmain.h"
#include "ui/frmoutarea.h"
#include "ui/frmoutconc.h"
#include "ui/frmoutnum.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <filesystem>

using kestrava::testing::TestDesktop;
using kestrava::ui::OutputWindow;

namespace {

// The default site: a two-zone run, then the centerline profile; `solution` is the index of
// the main window's "Solution" choice (0 Domenico, 1 exact, 2 both).
void runDefaultSiteAndProfile(TestDesktop& d, int solution = 0)
{
    d.startAndEnterMainWindow();
    d.control<QComboBox>("cboSolution")->setCurrentIndex(solution);
    d.control<QPushButton>("cmdrun")->click();
    QVERIFY(d.waitForRun());
    d.main().outputMenu()->hide();
    d.main().findChild<QAction*>("mnubtc")->trigger();
    QVERIFY(d.waitForRun());
}

QLineSeries* reference(kestrava::ui::ProfileChartView& profile, const char* name)
{
    for (QAbstractSeries* series : profile.chart()->series())
        if (series->objectName() == name)
            return qobject_cast<QLineSeries*>(series);
    return nullptr;
}

QString legendText(kestrava::ui::ProfileChartView& profile, QLineSeries* series)
{
    const auto markers = profile.chart()->legend()->markers(series);
    return markers.size() == 1 && markers.front()->isVisible() ? markers.front()->label() : QString();
}

OutputWindow& window(TestDesktop& d, const QString& name)
{
    if (name == "frmoutarea")
        return d.app().plumeWindow();
    return d.app().profileWindow();
}

}  // namespace

class Figures : public QObject {
    Q_OBJECT
private slots:
    // The default site's target (0.005 mg/L) runs across the chart and Le (198 ft) stands as a
    // vertical marker, each with its legend entry.
    void profileShowsTargetAndLe()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        auto& profile = *d.app().profileWindow().profile();
        QLineSeries* target = reference(profile, "targetLine");
        QVERIFY(target);
        QCOMPARE(target->count(), 2);
        for (const QPointF& p : target->points())
            QCOMPARE(float(p.y()), 0.005f);
        QCOMPARE(target->at(0).x(), 0.0);
        QVERIFY(target->at(1).x() >= profile.samples().back().x());
        QCOMPARE(legendText(profile, target), QString("Target concentration (0.005 mg/L)"));

        QLineSeries* le = reference(profile, "leMarker");
        QVERIFY(le);
        QCOMPARE(le->count(), 2);
        QCOMPARE(le->at(0).x(), 198.0);
        QCOMPARE(le->at(1).x(), 198.0);
        QVERIFY(le->at(0).y() < 0.005 && le->at(1).y() > profile.samples().front().y());
        QCOMPARE(legendText(profile, le), QString("Le = 198 ft"));
    }

    void exactCurveFollowsTheSolutionChoice_data()
    {
        QTest::addColumn<int>("solution");
        QTest::addColumn<bool>("exactDrawn");
        QTest::addColumn<bool>("domenicoDrawn");
        QTest::newRow("Domenico alone") << 0 << false << true;
        QTest::newRow("exact alone") << 1 << true << false;
        QTest::newRow("both") << 2 << true << true;
    }

    // With the exact solution asked for, its centreline is a curve of all 101 samples at the
    // workbook's distances, beside Domenico's (both) or in its place with the exact Le (exact).
    // Its first sample, 0.0697 ft from the source of the two-zone run's first zone (no
    // biodegradation), is 99.99993308132197 mg/L by the 30-digit mpmath value of
    // tests/model/data/exact-reference.json.
    void exactCurveFollowsTheSolutionChoice()
    {
        QFETCH(int, solution);
        QFETCH(bool, exactDrawn);
        QFETCH(bool, domenicoDrawn);
        TestDesktop d;
        runDefaultSiteAndProfile(d, solution);
        auto& profile = *d.app().profileWindow().profile();
        QLineSeries* exact = reference(profile, "exactProfile");
        QCOMPARE(exact != nullptr, exactDrawn);
        bool domenicoFound = false;
        for (QAbstractSeries* series : profile.chart()->series())
            domenicoFound = domenicoFound || series->name() == "COC on the centerline";
        QCOMPARE(domenicoFound, domenicoDrawn);
        QLineSeries* le = reference(profile, "leMarker");
        QVERIFY(le);
        if (!exactDrawn) {
            QCOMPARE(legendText(profile, le), QString("Le = 198 ft"));
            return;
        }
        QCOMPARE(legendText(profile, exact), QString("Exact solution"));
        QCOMPARE(exact->count(), 101);
        const auto& domenico = profile.samples();
        for (int k = 0; k < 101; ++k)
            QCOMPARE(exact->at(k).x(), domenico[k].x());
        QVERIFY2(std::fabs(exact->at(0).y() / 99.99993308132197 - 1) < 1e-8, qPrintable(QString::number(exact->at(0).y(), 'g', 17)));
        // Exact alone: Le is the exact run's (the first foot where the exact ethanol falls to its
        // threshold), as the numeric window shows it; beside Domenico's curve it stays Domenico's.
        const std::string lengthLabel = d.app().numericWindow().findChild<QLabel*>("lblle")->text().toStdString();
        if (domenicoDrawn) {
            QCOMPARE(legendText(profile, le), QString("Le = 198 ft"));
        } else {
            QVERIFY(legendText(profile, le) != QString("Le = 198 ft"));
            QVERIFY2(lengthLabel.rfind(legendText(profile, le).mid(5).chopped(3).toStdString() + ".00 ft", 0) == 0,
                     lengthLabel.c_str());
        }
    }

    // Zero-order decay has no exact solution: the profile request says so and draws Domenico's
    // curve alone.
    void exactCurveIsRefusedForZeroOrder()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QComboBox>("cboSolution")->setCurrentIndex(2);
        d.control<QRadioButton>("optdecay_0")->click();
        const kestrava::Message refusal{"The exact solution exists for first-order decay only; zero-order decay is "
                                        "run with Domenico's solution alone.",
                                        "Exact solution", kestrava::Buttons::Ok, kestrava::Icon::Information};
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.messages().take(), refusal);
        d.main().outputMenu()->hide();
        d.main().findChild<QAction*>("mnubtc")->trigger();
        QVERIFY(d.waitForRun());
        QCOMPARE(d.messages().take(), refusal);
        auto& profile = *d.app().profileWindow().profile();
        QVERIFY(!reference(profile, "exactProfile"));
        QCOMPARE(profile.chart()->series().front()->name(), QString("COC on the centerline"));
    }

    // A profile of a COC-only run has no Le: the marker of an earlier two-zone run is not kept.
    void profileWithoutTwoZoneRunHasNoLe()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        d.app().state().RunMode = kestrava::kRunCocOnlyArea;
        d.app().frontend().refreshViewer("frmoutconc");
        auto& profile = *d.app().profileWindow().profile();
        QVERIFY(!reference(profile, "leMarker"));
        QVERIFY(reference(profile, "targetLine"));
    }

    // Hovering over a sample shows its distance and concentration; far from every sample, nothing.
    void pointerShowsTheNearestSample()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        auto& window = d.app().profileWindow();
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& profile = *window.profile();
        auto* view = qobject_cast<QChartView*>(profile.content());
        QVERIFY(view);
        QChart* chart = profile.chart();
        // Sample 50 of the default profile: its own values, written as the windows write numbers.
        const QPointF sample = profile.samples()[50];
        QVERIFY(sample.y() > 0);
        const QPointF onChart = chart->mapToPosition(sample, chart->series().front());
        const QPoint at = view->mapFromScene(chart->mapToScene(onChart)) + QPoint(2, -1);
        const QString text = profile.valuesNear(at);
        QVERIFY2(text.startsWith("x = ") && text.endsWith(" mg/L"), qPrintable(text));
        const QStringList parts = text.mid(4).chopped(5).split(" ft, C = ");
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].toDouble(), std::round(sample.x() * 100) / 100);
        QVERIFY(std::abs(parts[1].toDouble() / sample.y() - 1) < 0.006);  // three significant digits
        QCOMPARE(profile.valuesNear(QPoint(1, 1)), QString());
    }

    void exportWritesTheFigure_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");  // a text of the figure, kept as text in an SVG
        const QString plumeAxis = "Distance along the flow direction (ft)";
        const QString profileAxis = "Distance from the source along the centerline (ft)";
        QTest::newRow("plume figure, PNG") << "frmoutarea" << "plume.png" << plumeAxis;
        QTest::newRow("plume figure, SVG") << "frmoutarea" << "plume.svg" << plumeAxis;
        QTest::newRow("profile chart, PNG") << "frmoutconc" << "profile.PNG" << profileAxis;
        QTest::newRow("profile chart, SVG") << "frmoutconc" << "profile.svg" << profileAxis;
    }

    // "Export Figure..." in each window writes the chosen file: a PNG that loads with something
    // drawn on it, an SVG that parses as XML with an <svg> root.
    void exportWritesTheFigure()
    {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QString, caption);
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        const QString path = QString::fromStdString((d.folder() / file.toStdString()).string());
        d.nextSaveFile = path;
        OutputWindow& w = ::window(d, window);
        auto* button = w.findChild<QPushButton*>("cmdexport");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("&Export Figure..."));
        button->click();
        QCOMPARE(d.messages().pending(), std::size_t(0));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        if (file.endsWith(".svg")) {
            const QByteArray svg = written.readAll();
            QVERIFY(svg.contains(caption.toUtf8()));  // vectors and text, not a picture of them
            QVERIFY(!svg.contains("<image"));
            QXmlStreamReader xml(svg);
            QVERIFY(xml.readNextStartElement());
            QCOMPARE(xml.name().toString(), QString("svg"));
            int elements = 0;
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement)
                    ++elements;
            }
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            QVERIFY(elements > 10);  // the axes, the text, the cells or the curves
        } else {
            const QImage image = QImage::fromData(written.readAll());
            QVERIFY(!image.isNull());
            QVERIFY(image.width() > 100 && image.height() > 100);
            int dark = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    dark += qGray(image.pixel(x, y)) < 128;
            QVERIFY(dark > 100);  // the figure is drawn, not a blank image
        }
    }

    // Cancel writes nothing and says nothing; a name of another kind is refused by name and no
    // file is written.
    void exportCancelAndWrongKind()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        OutputWindow& w = d.app().plumeWindow();
        d.nextSaveFile = std::nullopt;
        QVERIFY(!w.exportFigure());
        QCOMPARE(d.messages().pending(), std::size_t(0));

        const std::filesystem::path wrong = d.folder() / "plume.jpg";
        d.nextSaveFile = QString::fromStdString(wrong.string());
        QVERIFY(!w.exportFigure());
        const kestrava::Message m = d.messages().take();
        QCOMPARE(QString::fromStdString(m.title), QString("Export Figure"));
        QCOMPARE(QString::fromStdString(m.prompt), QString::fromStdString(wrong.string()) +
                                                       ": the name must end in .png or .svg");
        QVERIFY(!std::filesystem::exists(wrong));

        // No suffix: a PNG.
        d.nextSaveFile = QString::fromStdString((d.folder() / "plume").string());
        QVERIFY(w.exportFigure());
        QVERIFY(!QImage(QString::fromStdString((d.folder() / "plume.png").string())).isNull());
    }
};

QTEST_MAIN(Figures)
#include "tst_figures.moc"
