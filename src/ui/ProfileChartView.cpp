/*
 * Reads a centerline profile from the first two columns of a worksheet and draws it as a line with
 * point markers, on a linear distance axis and a base-10 logarithmic concentration axis. Each load
 * builds a new chart, swaps it into the view and deletes the previous chart, so nothing from an
 * earlier file remains.
 */
#include "ui/ProfileChartView.h"

#include "export/Workbook.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kestrava::ui {

namespace {

constexpr int kSamples = 101;

// Unlike the plume grid's reader, a missing or non-numeric cell gives no value, so a row lacking
// either number is dropped instead of being plotted at 0.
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
    view_->setObjectName("profileChart");
    view_->setRenderHint(QPainter::Antialiasing);
    setContent(view_);
}

QChart* ProfileChartView::chart() const
{
    return view_->chart();
}

void ProfileChartView::load(const std::filesystem::path& file)
{
    const SheetCells cells = readWorksheet(file);
    std::vector<QPointF> samples;
    for (int row = 1; row <= kSamples; ++row) {
        const auto x = numberAt(cells, row, 1);
        const auto c = numberAt(cells, row, 2);
        if (x && c)
            samples.emplace_back(*x, *c);
    }
    samples_ = std::move(samples);

    auto* chart = new QChart;
    chart->setTitle("COC Concentration Along the Centerline of the Plume");
    chart->legend()->hide();
    auto* line = new QLineSeries;
    auto* marks = new QScatterSeries;
    line->setPen(QPen(QColor(0x00, 0x00, 0x80), 2));
    marks->setMarkerSize(5);
    marks->setColor(QColor(0xC0, 0x30, 0x30));
    marks->setBorderColor(QColor(0xC0, 0x30, 0x30));
    // lowest starts at 0, meaning none found yet, so the first positive sample sets it.
    double lowest = 0, highest = 0, farthest = 0;
    for (const QPointF& sample : samples_) {
        if (!(sample.y() > 0))
            continue;  // a log axis has no place for it; the export writes 99999 instead
        line->append(sample);
        marks->append(sample);
        lowest = lowest > 0 ? std::min(lowest, sample.y()) : sample.y();
        highest = std::max(highest, sample.y());
        farthest = std::max(farthest, sample.x());
    }
    chart->addSeries(line);
    chart->addSeries(marks);

    auto* xAxis = new QValueAxis;
    xAxis->setTitleText("Distance from the source along the centerline (ft)");
    xAxis->setLabelFormat("%.0f");
    xAxis->setRange(0, farthest > 0 ? farthest : 1);
    xAxis->applyNiceNumbers();
    auto* yAxis = new QLogValueAxis;
    yAxis->setTitleText("Concentration (mg/L)");
    yAxis->setBase(10);
    yAxis->setLabelFormat("%g");
    // With no positive sample, the log axis keeps its default range.
    if (highest > 0) {
        // The axis spans whole decades around the data: e.g. 0.003 to 45 gives 0.001 to 100. The
        // 1e-12 moves an exact power up a decade, so a highest value of 10 gives a top of 100.
        const double low = std::pow(10.0, std::floor(std::log10(lowest)));
        const double high = std::pow(10.0, std::ceil(std::log10(highest) + 1e-12));
        yAxis->setRange(low, high > low ? high : low * 10);
        yAxis->setMinorTickCount(8);
    }
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (auto* series : {static_cast<QXYSeries*>(line), static_cast<QXYSeries*>(marks)}) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // The old chart is deleted only after the view holds the new one.
    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;
}

}  // namespace kestrava::ui
