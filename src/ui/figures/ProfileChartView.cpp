/*
 * Plots a concentration profile read from a worksheet as a line with dots on a log concentration
 * axis. It adds whatever reference curve, wells, target line and Le marker the references_
 * callback supplies. Each load builds a whole new QChart from samples_ and the references and
 * passes it to replaceChart, so a change of file, units or references goes through a re-read. load
 * also stores the main line's converted points in plotted_, which valuesNear searches for the
 * pointer's tooltip. Zooming comes from the view's rectangle rubber band, from the wheel through
 * eventFilter and zoomAbout, and is undone by resetZoom.
 */
#include "ui/figures/ProfileChartView.h"

#include "ui/figures/ChartViews.h"

#include "core/NumberFormat.h"
#include "export/Workbook.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QPen>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kestrava::ui {

namespace {

// Rows 1 to kSamples of columns 1 and 2 are read as distance and concentration.
constexpr int kSamples = 101;
// How near (pixels) the pointer must come to a sample for its values to show.
constexpr double kPointerReach = 24;

// Returning empty rather than 0 lets load drop any row where either cell is missing or is not a
// number.
std::optional<double> numberAt(const SheetCells& cells, int row, int column)
{
    auto it = cells.find({row, column});
    if (it == cells.end() || it->second.kind != FieldValue::Kind::Number)
        return std::nullopt;
    return it->second.number;
}

}  // namespace

ProfileChartView::ProfileChartView(QWidget* parent)
    : LinkedViewer(parent), view_(new QChartView(this))
{
    // Mouse tracking on both the view and its viewport makes move events arrive without a button
    // held, which the tooltip needs.
    view_->setObjectName("profileChart");
    view_->setRenderHint(QPainter::Antialiasing);
    setContent(view_);
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->setRubberBand(QChartView::RectangleRubberBand);
}

// A factor above 1 zooms in. Example: a plot starting at x 50 and 400 wide, with the pointer at
// 250 and factor 2, gives a rectangle 200 wide starting at 250 - (250 - 50) / 2 = 150. The pointer
// keeps its place, and QChart::zoomIn stretches that rectangle over the plot. With no chart, or a
// factor that is zero, negative or NaN, nothing happens.
void ProfileChartView::zoomAbout(QPointF viewPosition, double factor)
{
    QChart* chart = view_->chart();
    if (!chart || !(factor > 0))
        return;
    const QRectF plot = chart->plotArea();
    const QPointF fixed = chart->mapFromScene(view_->mapToScene(viewPosition.toPoint()));
    const QSizeF size = plot.size() / factor;
    const QPointF topLeft(fixed.x() - (fixed.x() - plot.left()) / factor, fixed.y() - (fixed.y() - plot.top()) / factor);
    chart->zoomIn(QRectF(topLeft, size));
}

void ProfileChartView::setUnits(UnitChoice units)
{
    // A change re-reads the bound file, so every conversion starts from the workbook's values.
    // With no file bound, the units are only stored.
    if (units == units_)
        return;
    units_ = units;
    if (!linkedFile().empty())
        update();
}

void ProfileChartView::resetZoom()
{
    if (QChart* chart = view_->chart())
        chart->zoomReset();
}

QChart* ProfileChartView::chart() const
{
    return view_->chart();
}

void ProfileChartView::load(const std::filesystem::path& file)
{
    // samples_ keeps the workbook's own units; the conversion to display units happens only as
    // points are plotted.
    const SheetCells cells = readWorksheet(file);
    std::vector<QPointF> samples;
    for (int row = 1; row <= kSamples; ++row) {
        const auto x = numberAt(cells, row, 1);
        const auto c = numberAt(cells, row, 2);
        if (x && c)
            samples.emplace_back(*x, *c);
    }
    samples_ = std::move(samples);
    auto distance = [this](double feet) { return fromModel(feet, Quantity::Length, units_); };
    auto concentration = [this](double mgPerL) { return fromModel(mgPerL, Quantity::Concentration, units_); };
    const QString lengthUnit = QString::fromUtf8(unitName(Quantity::Length, units_).data());
    const QString concentrationUnit = QString::fromUtf8(unitName(Quantity::Concentration, units_).data());

    // Without a callback no references are drawn. If exactAlone is requested but the exact curve
    // is empty, the workbook's samples are drawn as usual.
    const ProfileReferences references = references_ ? references_() : ProfileReferences{};
    // The exact solution alone takes the place of the workbook's curve, with its own name.
    const bool exactAlone = references.exactAlone && !references.exact.empty();

    auto* chart = new QChart;
    chart->setTitle("COC Concentration Along the Centerline of the Plume");
    auto* line = new QLineSeries;
    line->setName(exactAlone ? "Exact solution" : "COC on the centerline (Domenico)");
    if (exactAlone)
        line->setObjectName("exactProfile");
    auto* marks = new QScatterSeries;
    line->setPen(QPen(QColor(0x00, 0x00, 0x80), 2));
    marks->setMarkerSize(5);
    marks->setColor(QColor(0xC0, 0x30, 0x30));
    marks->setBorderColor(QColor(0xC0, 0x30, 0x30));
    // lowest stays 0 until the first point, so 0 means "none yet". Every plotted point, exact
    // sample, well and target widens these three values, and they set both axes.
    double lowest = 0, highest = 0, farthest = 0;
    for (const QPointF& read : exactAlone ? references.exact : samples_) {
        if (!(read.y() > 0))
            continue;  // a log axis has no place for it; the export writes 99999 instead
        const QPointF sample(distance(read.x()), concentration(read.y()));
        line->append(sample);
        marks->append(sample);
        lowest = lowest > 0 ? std::min(lowest, sample.y()) : sample.y();
        highest = std::max(highest, sample.y());
        farthest = std::max(farthest, sample.x());
    }
    // plotted_ holds the main line's points in display units. These are the exact solution's
    // points when it stands alone, and they are what valuesNear searches.
    const QList<QPointF> plotted = line->points();
    plotted_.assign(plotted.begin(), plotted.end());
    chart->addSeries(line);
    chart->addSeries(marks);

    // The references: the exact solution as a second curve, the target as a line across the
    // chart, Le as a line from bottom to top.
    if (!exactAlone && !references.exact.empty()) {
        auto* exact = new QLineSeries;
        exact->setObjectName("exactProfile");
        exact->setName("Exact solution");
        exact->setPen(QPen(QColor(0x80, 0x00, 0x80), 2, Qt::DashLine));
        for (const QPointF& read : references.exact) {
            if (!(read.y() > 0))
                continue;  // no place on a log axis
            const QPointF sample(distance(read.x()), concentration(read.y()));
            exact->append(sample);
            lowest = lowest > 0 ? std::min(lowest, sample.y()) : sample.y();
            highest = std::max(highest, sample.y());
            farthest = std::max(farthest, sample.x());
        }
        chart->addSeries(exact);
    }
    // The wells: detects as filled circles, non-detects as open squares at their limits.
    if (!references.wells.empty()) {
        auto* detected = new QScatterSeries;
        detected->setObjectName("wellMarkers");
        detected->setName("Monitoring wells");
        detected->setMarkerSize(10);
        detected->setColor(QColor(0x10, 0x70, 0x10));
        auto* limits = new QScatterSeries;
        limits->setObjectName("wellNonDetects");
        limits->setName("Wells not detected (at the limit)");
        limits->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        limits->setMarkerSize(10);
        limits->setColor(Qt::white);
        limits->setBorderColor(QColor(0x10, 0x70, 0x10));
        for (const WellMarker& w : references.wells) {
            if (!(w.concentration > 0))
                continue;  // no place on a log axis
            // A well at a negative distance is drawn at 0, where the x axis starts.
            const QPointF at(distance(std::max(w.x, 0.0)), concentration(w.concentration));
            (w.detected ? detected : limits)->append(at);
            lowest = lowest > 0 ? std::min(lowest, at.y()) : at.y();
            highest = std::max(highest, at.y());
            farthest = std::max(farthest, at.x());
        }
        chart->addSeries(detected);
        // The "detected" series is always added, even when empty. An empty non-detect series is
        // never handed to the chart, which would have owned it, so it is deleted here.
        if (limits->count() > 0)
            chart->addSeries(limits);
        else
            delete limits;
    }
    std::vector<QLineSeries*> referenceLines;
    if (references.target > 0) {
        // Both points start at x = 0. The second is moved to the axis' maximum only after
        // applyNiceNumbers has fixed that maximum. The name prints the target rounded to single
        // precision.
        auto* target = new QLineSeries;
        target->setObjectName("targetLine");
        const double shown = concentration(references.target);
        target->setName(QString("Target concentration (%1 %2)")
                            .arg(QString::fromStdString(
                                     formatGeneral(static_cast<float>(concentration(static_cast<float>(references.target))))),
                                 concentrationUnit));
        target->setPen(QPen(QColor(0x00, 0x80, 0x00), 1.5, Qt::DashLine));
        target->append(0, shown);
        target->append(0, shown);  // moved to the axis' end once the axis is laid out
        lowest = lowest > 0 ? std::min(lowest, shown) : shown;
        highest = std::max(highest, shown);
        referenceLines.push_back(target);
    }

    auto* xAxis = new QValueAxis;
    xAxis->setTitleText("Distance from the source along the centerline (" + lengthUnit + ")");
    xAxis->setLabelFormat("%.0f");
    const bool hasLe = references.le.has_value();
    const double le = hasLe ? distance(*references.le) : 0.0;
    if (hasLe)
        farthest = std::max(farthest, le);
    // With nothing positive plotted and no Le, the axis runs from 0 to 1. applyNiceNumbers may
    // then widen the maximum to a round value.
    xAxis->setRange(0, farthest > 0 ? farthest : 1);
    xAxis->applyNiceNumbers();
    // Only the target can be in referenceLines at this point; the Le marker is added later.
    if (!referenceLines.empty())
        referenceLines.front()->replace(1, QPointF(xAxis->max(), referenceLines.front()->at(0).y()));
    auto* yAxis = new QLogValueAxis;
    yAxis->setTitleText("Concentration (" + concentrationUnit + ")");
    yAxis->setBase(10);
    yAxis->setLabelFormat("%g");
    // The log axis spans whole decades. Example: lowest 0.03 and highest 4.2 give 0.01 to 10. The
    // added 1e-12 lifts an exact power such as 10 to a top of 100. If highest is 0, nothing
    // positive was plotted and the axis keeps its default range.
    if (highest > 0) {
        const double low = std::pow(10.0, std::floor(std::log10(lowest)));
        const double high = std::pow(10.0, std::ceil(std::log10(highest) + 1e-12));
        yAxis->setRange(low, high > low ? high : low * 10);
        yAxis->setMinorTickCount(8);
    }
    // The Le marker runs the full height of the axis, so it needs the range set just above.
    if (hasLe && highest > 0) {
        auto* marker = new QLineSeries;
        marker->setObjectName("leMarker");
        marker->setName(QString("Le = %1 %2").arg(QString::fromStdString(formatGeneral(le)), lengthUnit));
        marker->setPen(QPen(QColor(0xE0, 0x80, 0x00), 1.5, Qt::DashDotLine));
        marker->append(le, yAxis->min());
        marker->append(le, yAxis->max());
        referenceLines.push_back(marker);
    }
    // Every series, the reference lines included, is attached to both axes. The main line stays
    // first in series(), which valuesNear relies on when mapping points.
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (QLineSeries* reference : referenceLines)
        chart->addSeries(reference);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // The samples' dots need no legend entry of their own.
    for (QLegendMarker* marker : chart->legend()->markers(marks))
        marker->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    replaceChart(view_, chart);
}

QString ProfileChartView::valuesNear(QPoint viewPosition) const
{
    QChart* chart = view_->chart();
    if (!chart || chart->series().isEmpty() || plotted_.empty())
        return {};
    // The pointer and the plotted points are compared in chart coordinates, each point mapped
    // through the main line's axes. The closest point within kPointerReach pixels wins, and on a
    // tie the later point does.
    const QPointF onChart = chart->mapFromScene(view_->mapToScene(viewPosition));
    QAbstractSeries* line = chart->series().front();
    const QPointF* nearest = nullptr;
    double nearestDistance = kPointerReach;
    for (const QPointF& sample : plotted_) {
        const double distance = QLineF(chart->mapToPosition(sample, line), onChart).length();
        if (distance <= nearestDistance) {
            nearestDistance = distance;
            nearest = &sample;
        }
    }
    if (!nearest)
        return {};
    return QString("x = %1 %2, C = %3 %4")
        .arg(QString::fromStdString(formatFixed(nearest->x())), QString::fromUtf8(unitName(Quantity::Length, units_).data()),
             QString::fromStdString(formatScientific(nearest->y())),
             QString::fromUtf8(unitName(Quantity::Concentration, units_).data()));
}

bool ProfileChartView::eventFilter(QObject* watched, QEvent* event)
{
    // Wheel events on the viewport are consumed, so the view does not scroll; each notch of 120 is
    // one step of 1.25. Mouse moves update the tooltip and then go on to
    // LinkedViewer::eventFilter.
    if (watched == view_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (const int steps = wheel->angleDelta().y() / 120; steps != 0)
            zoomAbout(wheel->position(), std::pow(1.25, steps));
        return true;
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QString text = valuesNear(move->position().toPoint());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(move->globalPosition().toPoint(), text, view_->viewport());
    }
    return LinkedViewer::eventFilter(watched, event);
}

}  // namespace kestrava::ui
