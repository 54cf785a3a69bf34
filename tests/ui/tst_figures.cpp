// The figures of the output windows: the profile chart's reference lines and the values under
// the pointer, and "Export Figure..." writing PNG and SVG files.
#include "UiTestSupport.h"
#include "core/RunState.h"
#include "ui/windows/OutputWindow.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/figures/ProfileChartView.h"
#include "run/ProjectFile.h"
#include "run/Wells.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/ProfileWindow.h"
#include "ui/windows/NumericResultsWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include <QScatterSeries>
#include <QLabel>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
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

// A window shown at a size where its figure lays out as on a desktop, for pointer and zoom tests.
bool shownAtWorkingSize(QWidget& window)
{
    window.resize(900, 700);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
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

// One notch of the wheel (positive: away from the user, closer) at a point of `target`.
void wheel(QWidget* target, QPointF at, int notches)
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A rectangle dragged with the left button from `from` to `to`.
void drag(QWidget* target, QPoint from, QPoint to)
{
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QValueAxis* distanceAxis(kestrava::ui::ProfileChartView& profile)
{
    return qobject_cast<QValueAxis*>(profile.chart()->axes(Qt::Horizontal).value(0));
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
            domenicoFound = domenicoFound || series->name() == "COC on the centerline (Domenico)";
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
        QCOMPARE(profile.chart()->series().front()->name(), QString("COC on the centerline (Domenico)"));
    }

    // A profile of a COC-only run has no Le: the marker of an earlier two-zone run is not kept.
    void profileWithoutTwoZoneRunHasNoLe()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        d.app().state().RunMode = kestrava::kRunCocOnlyArea;
        d.app().frontend().refreshViewer(kestrava::OutputView::Profile);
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
        QVERIFY(shownAtWorkingSize(window));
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

    // The wheel zooms the profile about the pointer (the distance under it stays under it), a
    // dragged rectangle zooms into its distances, "Reset Zoom" shows the whole profile again.
    void profileZoomsAndResets()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        auto& window = d.app().profileWindow();
        QVERIFY(shownAtWorkingSize(window));
        auto& profile = *window.profile();
        auto* view = qobject_cast<QChartView*>(profile.content());
        QChart* chart = profile.chart();
        QValueAxis* x = distanceAxis(profile);
        QVERIFY(x);
        const double whole = x->max() - x->min();
        const QRectF plot = chart->plotArea();
        const QPointF inPlot(plot.left() + plot.width() * 0.25, plot.center().y());
        const QPoint at = view->mapFromScene(chart->mapToScene(inPlot));
        const double under = chart->mapToValue(inPlot, chart->series().front()).x();

        wheel(view->viewport(), at, 1);
        QVERIFY(std::abs((x->max() - x->min()) - whole / 1.25) < whole * 1e-6);
        // The distance under the pointer stays within a few pixels (the pointer's place is a whole
        // pixel, and the axis labels of the new range may move the plot's edge a little); a zoom
        // about the plot's centre would move it by about 30 pixels.
        QVERIFY(std::abs(chart->mapToValue(inPlot, chart->series().front()).x() - under) < 4 * whole / plot.width());

        window.findChild<QPushButton*>("cmdzoomreset")->click();
        QCOMPARE(x->max() - x->min(), whole);

        // The rectangle from a quarter to a half of the plot's width.
        const QPointF from(plot.left() + plot.width() * 0.25, plot.top() + plot.height() * 0.25);
        const QPointF to(plot.left() + plot.width() * 0.5, plot.top() + plot.height() * 0.75);
        const double left = chart->mapToValue(from, chart->series().front()).x();
        const double right = chart->mapToValue(to, chart->series().front()).x();
        drag(view->viewport(), view->mapFromScene(chart->mapToScene(from)), view->mapFromScene(chart->mapToScene(to)));
        QVERIFY2(std::abs(x->min() - left) < whole * 0.01 && std::abs(x->max() - right) < whole * 0.01,
                 qPrintable(QString("%1..%2, expected %3..%4").arg(x->min()).arg(x->max()).arg(left).arg(right)));
        window.findChild<QPushButton*>("cmdzoomreset")->click();
        QCOMPARE(x->max() - x->min(), whole);
    }

    // The plume figure: the pointer tells a cell that reaches the target from one that does
    // not; the wheel and a dragged rectangle zoom; Reset Zoom shows the whole grid; at true
    // scale a foot is as long across the flow as along it.
    // The project's wells as markers: on the profile at their distances and concentrations (the
    // non-detect at its limit, apart), on the plume figure at their places, drawn in the wells'
    // colour there.
    void wellsAreMarkedOnTheProfileAndThePlume()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        kestrava::Project project;  // the default site
        kestrava::setProjectWells(project, kestrava::parseWellsCsv("well,x,y,z,time,concentration,detection_limit\n"
                                                                   "MW-1,50,0,0,5,20,\nMW-2,150,10,0,5,2,\n"
                                                                   "MW-3,300,-20,0,5,,0.001\n",
                                                                   kestrava::UnitSystem::US, "wells.csv"));
        const auto file = d.folder() / "wells.kestrava.json";
        kestrava::saveProject(project, file);
        QVERIFY(d.main().openProject(QString::fromStdString(file.string())));
        d.control<QPushButton>("cmdrun")->click();
        QVERIFY(d.waitForRun());
        d.main().outputMenu()->hide();
        d.main().findChild<QAction*>("mnubtc")->trigger();
        QVERIFY(d.waitForRun());

        auto& profile = *d.app().profileWindow().profile();
        auto scatter = [&](const char* name) -> QScatterSeries* {
            for (QAbstractSeries* series : profile.chart()->series())
                if (series->objectName() == name)
                    return qobject_cast<QScatterSeries*>(series);
            return nullptr;
        };
        auto* detected = scatter("wellMarkers");
        auto* limits = scatter("wellNonDetects");
        QVERIFY(detected && limits);
        QCOMPARE(detected->points(), (QList<QPointF>{{50, 20}, {150, 2}}));
        QCOMPARE(limits->points(), (QList<QPointF>{{300, 0.001}}));

        d.main().findChild<QAction*>("mnuplume")->trigger();
        auto& window = d.app().plumeWindow();
        QVERIFY(shownAtWorkingSize(window));
        auto& figure = *window.figure();
        const std::vector<QPointF> markers = figure.wellMarkerPositions();
        QCOMPARE(markers.size(), std::size_t{3});
        const QImage drawn = figure.content()->grab().toImage();
        const QPointF feet[] = {{50, 0}, {150, 10}, {300, -20}};
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(markers[i], figure.positionOf(feet[i]));
            if (!figure.plotRect().contains(markers[i]))
                continue;
            QCOMPARE(drawn.pixelColor(markers[i].toPoint()), QColor(0x10, 0x70, 0x10));
        }
        QVERIFY(figure.plotRect().contains(markers[0]));  // at least the first is drawn and checked
    }

    void plumeFigurePointerZoomAndTrueScale()
    {
        TestDesktop d;
        runDefaultSiteAndProfile(d);
        d.main().findChild<QAction*>("mnuplume")->trigger();
        auto& window = d.app().plumeWindow();
        QVERIFY(shownAtWorkingSize(window));
        auto& figure = *window.figure();
        QWidget* canvas = figure.content();
        const auto& grid = figure.grid();
        QVERIFY(grid.markedCount() > 0);
        const QRectF whole = figure.shownRange();
        QCOMPARE(whole.left(), 0.0);
        QCOMPARE(whole.top(), -whole.bottom());

        // The centerline at the plume's middle column is marked; the grid's outer rows are not.
        const std::size_t middle = grid.x.size() / 2;
        const std::size_t centre = grid.y.size() / 2;
        QVERIFY(grid.marked[centre][middle] && !grid.marked[0][middle]);
        const QString inside = figure.valuesAt(figure.positionOf({grid.x[middle], grid.y[centre]}));
        QVERIFY2(inside.endsWith(": at or above the target"), qPrintable(inside));
        QVERIFY(inside.startsWith("x = " + QString::number(grid.x[middle], 'f', 2).left(3)));
        const QString outside = figure.valuesAt(figure.positionOf({grid.x[middle], grid.y[0]}));
        QVERIFY2(outside.endsWith(": below the target"), qPrintable(outside));
        QCOMPARE(figure.valuesAt(QPointF(1, 1)), QString());

        const QPointF at = figure.positionOf({grid.x[middle], grid.y[centre]});
        wheel(canvas, at, 2);
        QVERIFY(std::abs(figure.shownRange().width() - whole.width() / 1.5625) < 1e-6 * whole.width());
        QVERIFY((figure.positionOf({grid.x[middle], grid.y[centre]}) - at).manhattanLength() < 1e-6);
        window.findChild<QPushButton*>("cmdzoomreset")->click();
        QCOMPARE(figure.shownRange(), whole);

        const QPoint from = figure.positionOf({100, 50}).toPoint();
        const QPoint to = figure.positionOf({300, -50}).toPoint();
        drag(canvas, from, to);
        const QRectF zoomed = figure.shownRange();
        const double pixel = whole.width() / figure.plotRect().width();  // a pixel's feet, before the zoom
        QVERIFY2(std::abs(zoomed.left() - 100) < 2 * pixel && std::abs(zoomed.right() - 300) < 2 * pixel,
                 qPrintable(QString("%1..%2").arg(zoomed.left()).arg(zoomed.right())));
        QVERIFY(std::abs(zoomed.top() + 50) < 2 * whole.height() / figure.plotRect().height());
        window.findChild<QPushButton*>("cmdzoomreset")->click();

        const QRectF free = figure.plotRect();
        window.findChild<QCheckBox*>("chktruescale")->setChecked(true);
        QVERIFY(figure.trueScale());
        const QRectF plot = figure.plotRect();
        const double alongFeetPerPixel = whole.width() / plot.width();
        const double acrossFeetPerPixel = whole.height() / plot.height();
        QVERIFY2(std::abs(alongFeetPerPixel / acrossFeetPerPixel - 1) < 1e-9,
                 qPrintable(QString("%1 vs %2 ft per pixel").arg(alongFeetPerPixel).arg(acrossFeetPerPixel)));
        // The frame keeps its centre and fills the free frame one way.
        QVERIFY((plot.center() - free.center()).manhattanLength() < 1e-9);
        QVERIFY(std::abs(plot.width() - free.width()) < 1e-9 || std::abs(plot.height() - free.height()) < 1e-9);
        QVERIFY(plot.width() < free.width() - 1 || plot.height() < free.height() - 1);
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
