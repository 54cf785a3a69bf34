/*
 * Reads a plume mask from a worksheet into a PlumeGrid and paints it as filled cells over distance
 * and transverse axes. readGrid takes distances, offsets and mask values from rows and columns
 * given by the plumegrid layout constants; load replaces the figure's grid and requests a repaint.
 * The painter takes the spacing from the first two distances and offsets, fits symmetric axes
 * around the grid, and picks tick steps of 1, 2 or 5 times a power of ten.
 */
#include "ui/PlumeFigureView.h"

#include "core/NumberFormat.h"
#include "export/PlumeGridLayout.h"
#include "export/Workbook.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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

// A missing cell, or one holding anything but a number, reads as 0, which the mask treats as
// unmarked.
double numberAt(const SheetCells& cells, int row, int column)
{
    auto it = cells.find({row, column});
    if (it == cells.end() || it->second.kind != FieldValue::Kind::Number)
        return 0;
    return it->second.number;
}

PlumeGrid readGrid(const SheetCells& cells)
{
    PlumeGrid grid;
    // x comes from the distance row and y from the offset column, indexed like the mask cells, so
    // x[i] and y[j] line up with marked[j][i].
    for (int i = 0; i < kColumns; ++i)
        grid.x.push_back(numberAt(cells, kDistanceRow, columnOf(i + 1)));
    for (int j = 0; j < kRows; ++j)
        grid.y.push_back(numberAt(cells, kFirstMaskRow + j, kOffsetColumn));
    grid.marked.assign(kRows, std::vector<bool>(kColumns, false));
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            const double value = numberAt(cells, kFirstMaskRow + j, columnOf(i + 1));
            // Any positive value marks the cell. target keeps the last positive value read.
            if (value > 0) {
                grid.marked[j][i] = true;
                grid.target = value;
            }
        }
    }
    return grid;
}

// Tick spacing of 1, 2 or 5 times a power of ten giving about `wanted` intervals.
double niceStep(double span, int wanted)
{
    // A zero, negative or NaN span gives a step of 1.
    if (!(span > 0))
        return 1;
    // E.g. a span of 4500 over 8 intervals: raw is 562.5 and power 100, and the first factor whose
    // multiple reaches raw is 10, giving a step of 1000.
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (raw <= factor * power)
            return factor * power;
    return 10 * power;
}

QString tickText(double value)
{
    // Values within 1e-9 of zero print as 0, so rounding in the tick loops never shows a tiny
    // nonzero label.
    return QString::fromStdString(formatGeneral(std::abs(value) < 1e-9 ? 0.0 : value));
}

}  // namespace

// Paints the grid: each column of the mask spans half a spacing either side of its distance,
// each row half a spacing either side of its offset.
class PlumeFigure : public QWidget {
public:
    explicit PlumeFigure(QWidget* parent) : QWidget(parent)
    {
        setObjectName("plumeFigure");
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }

    PlumeGrid grid;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QFontMetrics metrics(font());
        // The left margin fits a label as wide as "-0000000" plus the rotated axis title. The
        // bottom margin leaves room for the tick labels and the x title, the top margin for the
        // bold title.
        const int left = metrics.horizontalAdvance("-0000000") + metrics.height() + 12;
        const int bottom = 2 * metrics.height() + 14;
        const int top = metrics.height() + 14;
        const QRect plot(left, top, width() - left - 16, height() - top - bottom);
        // A widget that is too small, or a grid not yet loaded, paints only the white background.
        if (plot.width() < 20 || plot.height() < 20 || grid.x.empty())
            return;

        // Spacing comes from the first two entries. A single column uses a spacing of 1; a single
        // row uses 0, and marked cells then take yHalf as their half height.
        const double dx = grid.x.size() > 1 ? grid.x[1] - grid.x[0] : 1;
        const double dy = grid.y.size() > 1 ? std::abs(grid.y[0] - grid.y[1]) : 0;
        const double xMin = 0;
        const double xMax = std::max(grid.x.back() + dx / 2, 1.0);
        // The y range is symmetric about 0: the top row's offset plus half a spacing. E.g. a top
        // offset of 450 with spacing 10 gives -455 to 455. If that comes to 0, the range falls
        // back to a tenth of the x range, at least 1.
        double yHalf = grid.y.empty() ? 0 : std::abs(grid.y.front()) + dy / 2;
        if (!(yHalf > 0))
            yHalf = std::max(1.0, xMax / 10);

        auto mapX = [&](double x) { return plot.left() + (x - xMin) / (xMax - xMin) * plot.width(); };
        auto mapY = [&](double y) { return plot.top() + (yHalf - y) / (2 * yHalf) * plot.height(); };

        // Axes, ticks and grid lines.
        painter.setBrush(Qt::NoBrush);
        const double xStep = niceStep(xMax - xMin, 8);
        const double yStep = niceStep(2 * yHalf, 6);
        for (double x = 0; x <= xMax + 1e-9; x += xStep) {
            const double xp = mapX(x);
            painter.setPen(QColor(0xDD, 0xDD, 0xDD));
            painter.drawLine(QPointF(xp, plot.top()), QPointF(xp, plot.bottom()));
            painter.setPen(Qt::black);
            painter.drawLine(QPointF(xp, plot.bottom()), QPointF(xp, plot.bottom() + 4));
            const QString text = tickText(x);
            painter.drawText(QPointF(xp - metrics.horizontalAdvance(text) / 2.0, plot.bottom() + 6 + metrics.ascent()), text);
        }
        // y ticks start at the lowest multiple of the step inside the range, so they sit
        // symmetrically about 0 with one at 0.
        for (double y = -std::floor(yHalf / yStep) * yStep; y <= yHalf + 1e-9; y += yStep) {
            const double yp = mapY(y);
            painter.setPen(QColor(0xDD, 0xDD, 0xDD));
            painter.drawLine(QPointF(plot.left(), yp), QPointF(plot.right(), yp));
            painter.setPen(Qt::black);
            painter.drawLine(QPointF(plot.left() - 4, yp), QPointF(plot.left(), yp));
            const QString text = tickText(y);
            painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(text), yp + metrics.ascent() / 2.0 - 1), text);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC0, 0x30, 0x30));
        const double cellHalfHeight = dy > 0 ? dy / 2 : yHalf;
        for (std::size_t j = 0; j < grid.marked.size(); ++j) {
            for (std::size_t i = 0; i < grid.marked[j].size(); ++i) {
                if (!grid.marked[j][i])
                    continue;
                const QRectF cell(QPointF(mapX(grid.x[i] - dx / 2), mapY(grid.y[j] + cellHalfHeight)),
                                  QPointF(mapX(grid.x[i] + dx / 2), mapY(grid.y[j] - cellHalfHeight)));
                // Each cell grows by half a pixel to the right and bottom, so neighbouring cells
                // drawn without antialiasing leave no hairline gap.
                painter.drawRect(cell.adjusted(0, 0, 0.5, 0.5));
            }
        }

        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawRect(plot);

        const QString xTitle = "Distance along the flow direction (ft)";
        painter.drawText(QPointF(plot.center().x() - metrics.horizontalAdvance(xTitle) / 2.0,
                                 height() - metrics.descent() - 4), xTitle);
        painter.save();
        painter.translate(metrics.ascent() + 2, plot.center().y());
        painter.rotate(-90);
        const QString yTitle = "Transverse distance (ft)";
        painter.drawText(QPointF(-metrics.horizontalAdvance(yTitle) / 2.0, 0), yTitle);
        painter.restore();

        // The target is formatted as a float, matching the single-precision value in the workbook.
        // A grid with no marked cell keeps target 0 and gets the other title.
        const QString title = grid.target > 0
            ? QString("COC at or above the target concentration (%1 mg/L)")
                  .arg(QString::fromStdString(formatGeneral(static_cast<float>(grid.target))))
            : QString("No cell reaches the target concentration");
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRect(0, 4, width(), metrics.height() + 4), Qt::AlignHCenter, title);
    }
};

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
    figure_->grid = readGrid(readWorksheet(file));
    figure_->update();
}

}  // namespace kestrava::ui
