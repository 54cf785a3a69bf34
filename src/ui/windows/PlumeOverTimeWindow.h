// Plume over Time: the plume length and area against time, the mass discharge at the receptor
// against time, each step's row (with the reason of a step that did not complete), and the
// verdict with its rule. The window collects the times and the receptor and shows results in the
// desktop's units (ui/TimelineFigures.h); the series is the run layer's (run/PlumeOverTime.h), on
// the desktop's worker.
#pragma once

#include "run/PlumeOverTime.h"
#include "run/Units.h"

#include <QWidget>

#include <optional>
#include <vector>

class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kestrava::ui {

class PlumeOverTimeWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlumeOverTimeWindow(QWidget* parent = nullptr);

    // The times typed (yr, comma- or space-separated; empty: the default series) and the
    // receptor distance (in the window's length unit; empty: the observation point's x).
    // Throws std::invalid_argument naming the text that is no number.
    std::vector<double> times() const;
    std::optional<double> receptor() const;

    void showResults(const TimelineResults& results, const QString& workbook);
    void setRunning(bool running);
    // Lengths in ft or m, areas in sq ft or m², concentrations in mg/L or µg/L; the results shown
    // are shown again in the new units.
    void setUnits(UnitChoice units);

signals:
    void runRequested();

private:
    QLineEdit* times_;
    QLineEdit* receptor_;
    QPushButton* run_;
    QLabel* verdict_;
    QLabel* files_;
    QTableWidget* steps_;
    QChartView* extent_;
    QChartView* discharge_;
    UnitChoice units_;
    std::optional<TimelineResults> shown_;
    QString workbook_;
};

}  // namespace kestrava::ui
