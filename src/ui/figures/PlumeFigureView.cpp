/*
 * Draws the plume mask of a worksheet as filled rectangles, with distance along the flow on x and
 * transverse distance on y, and lets the pointer zoom into it and read it. PlumeFigureView reads
 * the sheet in load and converts the distances and the target from the workbook's values into the
 * chosen units. It then hands the grid to its PlumeFigure child, which does all the painting and
 * coordinate mapping; the view's other methods forward to that child. The figure keeps one
 * optional zoomed range in display units. plotRect, toWidget, toFeet and the cell lookup all
 * derive from shown(), so a change of grid, zoom, true scale or widget size moves them together.
 * Loading a grid always clears the zoom.
 */
#include "ui/figures/PlumeFigureView.h"

#include "core/NumberFormat.h"
#include "export/PlumeGridLayout.h"
#include "export/Workbook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrava::ui {

int PlumeGrid::markedCount() const
{
    int count = 0;
    for (const auto& row : marked)
        count += static_cast<int>(std::count(row.begin(), row.end(), true));
    return count;
}

namespace {

using namespace plumegrid;

// A missing cell, or one holding anything but a number, reads as 0. A gap in the distance row or
// offset column therefore becomes a distance of 0, and a gap in the mask becomes an unmarked cell.
double numberAt(const SheetCells& cells, int row, int column)
{
    auto it = cells.find({row, column});
    if (it == cells.end() || it->second.kind != FieldValue::Kind::Number)
        return 0;
    return it->second.number;
}

// Distances come from kDistanceRow at columnOf(i + 1) and offsets from kOffsetColumn starting at
// kFirstMaskRow. A cell is marked wherever its mask value is positive; zero, negative and
// non-numeric cells stay unmarked.
PlumeGrid readGrid(const SheetCells& cells)
{
    PlumeGrid grid;
    for (int i = 0; i < kColumns; ++i)
        grid.x.push_back(numberAt(cells, kDistanceRow, columnOf(i + 1)));
    for (int j = 0; j < kRows; ++j)
        grid.y.push_back(numberAt(cells, kFirstMaskRow + j, kOffsetColumn));
    grid.marked.assign(kRows, std::vector<bool>(kColumns, false));
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            const double value = numberAt(cells, kFirstMaskRow + j, columnOf(i + 1));
            if (value > 0) {
                grid.marked[j][i] = true;
                // The target is read from the marked cells themselves. If they differ, the last
                // one in row-by-row order wins. With no marked cell it stays 0, which the title
                // reads as no cell reaching the target.
                grid.target = value;
            }
        }
    }
    return grid;
}

// Tick spacing of 1, 2 or 5 times a power of ten giving about `wanted` intervals.
double niceStep(double span, int wanted)
{
    // Example: a span of 37 with 8 wanted gives raw 4.625 and power 1; factors 1 and 2 fall short,
    // so the step is 5. A zero, negative or NaN span gives 1, so the tick loops still advance.
    if (!(span > 0))
        return 1;
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (raw <= factor * power)
            return factor * power;
    return 10 * power;
}

QString tickText(double value)
{
    // Ticks are reached by repeated addition, so a zero tick can come out as a tiny residue such
    // as -1e-17. Anything within 1e-9 of zero therefore prints as plain 0.
    return QString::fromStdString(formatGeneral(std::abs(value) < 1e-9 ? 0.0 : value));
}

}  // namespace

// Paints the grid: each column of the mask spans half a spacing either side of its distance,
// each row half a spacing either side of its offset. The shown range is the whole grid or the
// part zoomed into; at true scale a foot across the flow is as long as a foot along it.
const QColor kWellColour(0x10, 0x70, 0x10);

// The painted widget behind PlumeFigureView. The view sets its public fields directly, and each
// change is followed by update(), so the next paint uses the new values.
class PlumeFigure : public QWidget {
public:
    explicit PlumeFigure(QWidget* parent) : QWidget(parent)
    {
        setObjectName("plumeFigure");
        setAutoFillBackground(true);
        setMouseTracking(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }

    PlumeGrid grid;
    UnitChoice units;
    // Kept in ft and converted at every paint, so a change of units moves the wells without
    // setting them again.
    std::vector<std::pair<QString, QPointF>> wells;  // ft
    bool trueScale = false;
    // Empty means the whole extent. It is set only through zoomTo (zoomAbout goes through it too),
    // which keeps it inside extent() with positive width and height.
    std::optional<QRectF> zoomed;  // x from left() to right(), y from top() (lowest) to bottom()

    // A well's place: its distances in ft drawn in the figure's units.
    QPointF wellPosition(QPointF feet) const
    {
        return toWidget({fromModel(feet.x(), Quantity::Length, units), fromModel(feet.y(), Quantity::Length, units)});
    }

    // Spacings come from the first two entries only. A single column gives a spacing of 1 and a
    // single row gives 0; callers replace the 0 with half the extent's height. dy takes the
    // absolute value because offsets run top row first.
    double dx() const { return grid.x.size() > 1 ? grid.x[1] - grid.x[0] : 1; }
    double dy() const { return grid.y.size() > 1 ? std::abs(grid.y[0] - grid.y[1]) : 0; }

    // The whole grid: x from 0 to the last column's edge, y symmetric about the centerline.
    QRectF extent() const
    {
        // Example: columns at 10, 20, ..., 910 give dx 10 and xMax 915, and rows from 450 down to
        // -450 at spacing 10 give yHalf 455. xMax never falls below 1. A zero half-height (no
        // rows, or one row at offset 0) falls back to a tenth of xMax, at least 1, so the range
        // never has zero size.
        const double xMax = std::max(grid.x.empty() ? 1.0 : grid.x.back() + dx() / 2, 1.0);
        double yHalf = grid.y.empty() ? 0 : std::abs(grid.y.front()) + dy() / 2;
        if (!(yHalf > 0))
            yHalf = std::max(1.0, xMax / 10);
        return QRectF(QPointF(0, -yHalf), QPointF(xMax, yHalf));
    }
    QRectF shown() const { return zoomed ? *zoomed : extent(); }

    // The plot's frame on the widget for the shown range.
    QRectF plotRect() const
    {
        const QFontMetrics metrics(font());
        // The margins leave room on the left for a label as wide as "-0000000" plus the rotated y
        // title. Below the plot there are two text lines, for the tick labels and the x title, and
        // above it one line for the title.
        const int left = metrics.horizontalAdvance("-0000000") + metrics.height() + 12;
        const int bottom = 2 * metrics.height() + 14;
        const int top = metrics.height() + 14;
        QRectF plot(left, top, width() - left - 16, height() - top - bottom);
        // At true scale the plot shrinks along one axis and stays centred, so both axes get the
        // same distance per pixel. Example: a range of 1000 by 200 in a plot of 800 by 400 gives
        // max(1.25, 0.5) = 1.25 per pixel, and the plot becomes 800 by 160.
        if (trueScale && plot.width() > 0 && plot.height() > 0) {
            const QRectF range = shown();
            const double feetPerPixel = std::max(range.width() / plot.width(), range.height() / plot.height());
            const QSizeF size(range.width() / feetPerPixel, range.height() / feetPerPixel);
            plot = QRectF(QPointF(plot.center().x() - size.width() / 2, plot.center().y() - size.height() / 2), size);
        }
        return plot;
    }

    // Maps display-unit distances to widget pixels with y flipped: the range's bottom() (the
    // largest offset) sits at the plot's top. toFeet is the exact inverse. Both work in the
    // figure's current units, not necessarily feet.
    QPointF toWidget(QPointF feet) const
    {
        const QRectF plot = plotRect(), range = shown();
        return {plot.left() + (feet.x() - range.left()) / range.width() * plot.width(),
                plot.top() + (range.bottom() - feet.y()) / range.height() * plot.height()};
    }
    QPointF toFeet(QPointF at) const
    {
        const QRectF plot = plotRect(), range = shown();
        return {range.left() + (at.x() - plot.left()) / plot.width() * range.width(),
                range.bottom() - (at.y() - plot.top()) / plot.height() * range.height()};
    }

    // The distances of a point of the plot and whether its cell reaches the target; empty
    // outside the plot.
    QString valuesAt(QPointF at) const
    {
        // Each index is the first grid value within half a spacing of the pointer. With a single
        // row the reach is half the extent's height, so every point of the plot finds that row. A
        // point beyond the outer cells finds no index and reads as below the target.
        if (grid.x.empty() || !plotRect().contains(at))
            return {};
        const QPointF feet = toFeet(at);
        const auto column = nearest(grid.x, feet.x(), dx() / 2);
        const auto row = nearest(grid.y, feet.y(), dy() > 0 ? dy() / 2 : extent().height() / 2);
        const bool reaches = column && row && grid.marked[*row][*column];
        return QString("x = %1 %3, y = %2 %3: %4")
            .arg(QString::fromStdString(formatFixed(feet.x())), QString::fromStdString(formatFixed(feet.y())),
                 lengthUnit(), reaches ? QString("at or above the target") : QString("below the target"));
    }

    void zoomTo(QRectF range)
    {
        // normalized() accepts a rectangle given with either corner first; the rubber band passes
        // y with top above bottom. A range that misses the grid, or has no area after the cut,
        // leaves the zoom as it was but still repaints.
        range = range.normalized().intersected(extent());
        if (range.width() > 0 && range.height() > 0)
            zoomed = range;
        update();
    }

    // Zooms by `factor` (above 1: closer) keeping the point under `at` where it is.
    void zoomAbout(QPointF at, double factor)
    {
        // The fixed point keeps the same fraction of the range. Example: x from 0 to 100, pointer
        // at 40, factor 2 gives size 50 and fraction 0.4, so the new range runs from 20 to 70 and
        // 40 is still 0.4 across. Zooming out to at least the whole grid in both directions drops
        // the zoom instead.
        const QRectF range = shown();
        const QPointF fixed = toFeet(at);
        const QSizeF size(range.width() / factor, range.height() / factor);
        const double fx = (fixed.x() - range.left()) / range.width();
        const double fy = (fixed.y() - range.top()) / range.height();
        QRectF next(QPointF(fixed.x() - fx * size.width(), fixed.y() - fy * size.height()), size);
        const QRectF whole = extent();
        if (next.width() >= whole.width() && next.height() >= whole.height()) {
            zoomed.reset();
            update();
            return;
        }
        // Kept inside the grid: moved back in before it is cut.
        next.moveLeft(std::clamp(next.left(), whole.left(), std::max(whole.left(), whole.right() - next.width())));
        next.moveTop(std::clamp(next.top(), whole.top(), std::max(whole.top(), whole.bottom() - next.height())));
        zoomTo(next);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QFontMetrics metrics(font());
        const QRectF plot = plotRect();
        // A plot under 20 pixels either way, or no grid yet, leaves only the white background that
        // the constructor's palette fills.
        if (plot.width() < 20 || plot.height() < 20 || grid.x.empty())
            return;
        const QRectF range = shown();

        // Axes, ticks and grid lines.
        painter.setBrush(Qt::NoBrush);
        const double xStep = niceStep(range.width(), 8);
        const double yStep = niceStep(range.height(), 6);
        // Ticks start at the first multiple of the step at or after the range's edge. The 1e-9
        // tolerances keep a bound that lies on a multiple, but is off by rounding, from being
        // skipped. Example: a left edge of -45 with step 20 starts the ticks at -40.
        for (double x = std::ceil(range.left() / xStep - 1e-9) * xStep; x <= range.right() + 1e-9 * xStep; x += xStep) {
            const double xp = toWidget({x, 0}).x();
            painter.setPen(QColor(0xDD, 0xDD, 0xDD));
            painter.drawLine(QPointF(xp, plot.top()), QPointF(xp, plot.bottom()));
            painter.setPen(Qt::black);
            painter.drawLine(QPointF(xp, plot.bottom()), QPointF(xp, plot.bottom() + 4));
            const QString text = tickText(x);
            painter.drawText(QPointF(xp - metrics.horizontalAdvance(text) / 2.0, plot.bottom() + 6 + metrics.ascent()), text);
        }
        for (double y = std::ceil(range.top() / yStep - 1e-9) * yStep; y <= range.bottom() + 1e-9 * yStep; y += yStep) {
            const double yp = toWidget({0, y}).y();
            painter.setPen(QColor(0xDD, 0xDD, 0xDD));
            painter.drawLine(QPointF(plot.left(), yp), QPointF(plot.right(), yp));
            painter.setPen(Qt::black);
            painter.drawLine(QPointF(plot.left() - 4, yp), QPointF(plot.left(), yp));
            const QString text = tickText(y);
            painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(text), yp + metrics.ascent() / 2.0 - 1), text);
        }
        painter.save();
        painter.setClipRect(plot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC0, 0x30, 0x30));
        // Each marked cell spans half a spacing either side of its centre. Because toWidget flips
        // y, the corner at y + half lands at the top-left in pixels.
        const double cellHalfWidth = dx() / 2;
        const double cellHalfHeight = dy() > 0 ? dy() / 2 : extent().height() / 2;
        for (std::size_t j = 0; j < grid.marked.size(); ++j) {
            for (std::size_t i = 0; i < grid.marked[j].size(); ++i) {
                if (!grid.marked[j][i])
                    continue;
                const QRectF cell(toWidget({grid.x[i] - cellHalfWidth, grid.y[j] + cellHalfHeight}),
                                  toWidget({grid.x[i] + cellHalfWidth, grid.y[j] - cellHalfHeight}));
                // Widening each cell by half a pixel right and down makes neighbouring cells
                // overlap, so no seams show between them with antialiasing off.
                painter.drawRect(cell.adjusted(0, 0, 0.5, 0.5));
            }
        }
        painter.restore();

        // The wells: a filled circle with its name, wherever it lies within the plot.
        painter.save();
        painter.setClipRect(plot);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The clip hides any well outside the shown range, whether it lies outside the zoom or
        // past the grid.
        for (const auto& [name, feet] : wells) {
            const QPointF at = wellPosition(feet);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(kWellColour);
            painter.drawEllipse(at, 4.5, 4.5);
            painter.drawText(at + QPointF(6, -6), name);
        }
        painter.restore();

        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawRect(plot);

        const QString xTitle = "Distance along the flow direction (" + lengthUnit() + ")";
        painter.drawText(QPointF(plot.center().x() - metrics.horizontalAdvance(xTitle) / 2.0,
                                 height() - metrics.descent() - 4), xTitle);
        painter.save();
        painter.translate(metrics.ascent() + 2, plot.center().y());
        painter.rotate(-90);
        const QString yTitle = "Transverse distance (" + lengthUnit() + ")";
        painter.drawText(QPointF(-metrics.horizontalAdvance(yTitle) / 2.0, 0), yTitle);
        painter.restore();

        // A target of 0 means no positive mask value was read. Before printing, the target is
        // rounded to single precision, matching how PlumeGrid describes the stored value.
        QString title = grid.target > 0
            ? QString("COC at or above the target concentration (%1 %2)")
                  .arg(QString::fromStdString(formatGeneral(static_cast<float>(grid.target))),
                       QString::fromUtf8(unitName(Quantity::Concentration, units).data()))
            : QString("No cell reaches the target concentration");
        if (trueScale)
            title += ", true scale";
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRect(0, 4, width(), metrics.height() + 4), Qt::AlignHCenter, title);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Each 120 units of angle delta counts as one notch. Smaller deltas from fine-resolution
        // wheels are dropped by the integer division. Each notch scales by 1.25, and a negative
        // count zooms out.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            zoomAbout(event->position(), std::pow(1.25, steps));
        event->accept();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only a left press inside the plot starts a band. The band is created on the first such
        // press, owned by this widget, and reused after that.
        if (event->button() == Qt::LeftButton && plotRect().contains(event->position())) {
            bandOrigin_ = event->position().toPoint();
            if (!band_)
                band_ = new QRubberBand(QRubberBand::Rectangle, this);
            band_->setGeometry(QRect(bandOrigin_, QSize()));
            band_->show();
        }
        QWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (band_ && band_->isVisible())
            band_->setGeometry(QRect(bandOrigin_, event->position().toPoint()).normalized());
        const QString text = valuesAt(event->position());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
        QWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (band_ && band_->isVisible() && event->button() == Qt::LeftButton) {
            band_->hide();
            // The band is measured in pixels. Its corners become a display-unit range with y
            // reversed, which zoomTo normalizes.
            const QRect chosen = QRect(bandOrigin_, event->position().toPoint()).normalized();
            // A click is not a zoom: the band must span a few pixels each way.
            if (chosen.width() > 4 && chosen.height() > 4)
                zoomTo(QRectF(toFeet(chosen.topLeft()), toFeet(chosen.bottomRight())));
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    QString lengthUnit() const { return QString::fromUtf8(unitName(Quantity::Length, units).data()); }

    // A linear scan that returns the first index within `reach`, so on overlapping reaches the
    // lower index wins. An empty vector returns none.
    static std::optional<std::size_t> nearest(const std::vector<double>& values, double value, double reach)
    {
        for (std::size_t k = 0; k < values.size(); ++k)
            if (std::abs(values[k] - value) <= reach)
                return k;
        return std::nullopt;
    }

    QRubberBand* band_ = nullptr;
    QPoint bandOrigin_;
};

// The figure is the view's child, so Qt deletes it with the view. setContent makes it the drawn
// content, on which the viewer catches double-clicks.
PlumeFigureView::PlumeFigureView(QWidget* parent)
    : LinkedViewer(parent), figure_(new PlumeFigure(this))
{
    setContent(figure_);
}

const PlumeGrid& PlumeFigureView::grid() const
{
    return figure_->grid;
}

void PlumeFigureView::load(const std::filesystem::path& file)
{
    // The grid is read and converted in a local first, so the figure's current grid is replaced
    // only after the sheet has been read.
    PlumeGrid grid = readGrid(readWorksheet(file));
    const UnitChoice units = figure_->units;
    for (double& x : grid.x)
        x = fromModel(x, Quantity::Length, units);
    for (double& y : grid.y)
        y = fromModel(y, Quantity::Length, units);
    grid.target = fromModel(grid.target, Quantity::Concentration, units);
    figure_->grid = std::move(grid);
    figure_->zoomed.reset();  // a new grid is shown whole
    figure_->update();
}

void PlumeFigureView::setUnits(UnitChoice units)
{
    // A change of units re-reads the file through LinkedViewer::update instead of converting the
    // held grid. Values therefore always start from the workbook's numbers, and conversions never
    // stack on each other. Without a bound file the units are only stored for the next load.
    if (units == figure_->units)
        return;
    figure_->units = units;
    if (!linkedFile().empty())
        update();
}

void PlumeFigureView::setWells(std::vector<std::pair<QString, QPointF>> wellsInFeet)
{
    figure_->wells = std::move(wellsInFeet);
    figure_->update();
}

// The positions depend on the current zoom, true scale and widget size, so they hold only until
// the next change to any of these.
std::vector<QPointF> PlumeFigureView::wellMarkerPositions() const
{
    std::vector<QPointF> positions;
    for (const auto& [name, feet] : figure_->wells)
        positions.push_back(figure_->wellPosition(feet));
    return positions;
}

// The zoomed range is kept; only the plot frame changes shape.
void PlumeFigureView::setTrueScale(bool on)
{
    figure_->trueScale = on;
    figure_->update();
}

bool PlumeFigureView::trueScale() const
{
    return figure_->trueScale;
}

QRectF PlumeFigureView::shownRange() const
{
    return figure_->shown();
}

QRectF PlumeFigureView::plotRect() const
{
    return figure_->plotRect();
}

QPointF PlumeFigureView::positionOf(QPointF feet) const
{
    return figure_->toWidget(feet);
}

void PlumeFigureView::zoomTo(const QRectF& feet)
{
    figure_->zoomTo(feet);
}

void PlumeFigureView::zoomAbout(QPointF at, double factor)
{
    figure_->zoomAbout(at, factor);
}

void PlumeFigureView::resetZoom()
{
    figure_->zoomed.reset();
    figure_->update();
}

QString PlumeFigureView::valuesAt(QPointF at) const
{
    return figure_->valuesAt(at);
}

}  // namespace kestrava::ui
