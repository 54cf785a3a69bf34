/*
 * Creates chart views with common settings, and swaps the chart a view shows while deleting the
 * previous one.
 */
#include "ui/figures/ChartViews.h"

namespace kestrava::ui {

QChartView* namedChartView(const char* objectName, int minimumHeight)
{
    auto* view = new QChartView;
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(minimumHeight);
    return view;
}

void replaceChart(QChartView* view, QChart* chart)
{
    // The old chart is taken before setChart and deleted only after the view shows the new one, so
    // the view never holds a deleted chart.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

}  // namespace kestrava::ui
