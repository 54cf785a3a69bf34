// The desktop's chart views: one made the same way in every window, and a chart replaced in it
// without leaking the one it showed (a QChartView does not own the chart it is given).
#pragma once

#include <QChartView>

namespace kestrava::ui {

QChartView* namedChartView(const char* objectName, int minimumHeight);

// Shows `chart` in `view` (which takes it) and deletes the chart shown before.
void replaceChart(QChartView* view, QChart* chart);

}  // namespace kestrava::ui
