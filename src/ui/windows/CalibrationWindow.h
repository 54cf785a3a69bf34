// Calibrate: fits inputs of the site to its monitoring wells. The window collects the inputs to
// fit, the solution and, when the project holds no wells, a wells file; it shows each estimate
// with its 95 % interval, the RMS in log10, the centre-line rate of Buscheck & Alcantar, every well
// with its residual and a chart of the observed and modelled concentrations against distance. The
// fit is the run layer's (run/Calibration.h), on the desktop's worker; Accept writes the estimates
// into the main window's inputs, Use as Uncertainty the intervals into the uncertainty runs'
// distributions; Cancel stops a fit under way.
#pragma once

#include "run/Calibration.h"
#include "run/Units.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kestrava::ui {

class CalibrationWindow : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationWindow(QWidget* parent = nullptr);

    // The inputs ticked, in the table of inputs' order.
    std::vector<FitParameter> parameters() const;
    // Domenico's solution or the exact one.
    Solution solution() const;
    // The wells file typed or chosen; empty: the project's wells.
    QString wellsFile() const;
    void setWellsFile(const QString& file);

    void showResults(const CalibrationResults& results, UnitChoice units);
    // The last results shown, for Accept.
    const std::optional<CalibrationResults>& results() const { return results_; }
    void setRunning(bool running);
    // The chart of observed and modelled concentrations, for the report.
    QWidget* chart() const;

signals:
    void runRequested();
    void acceptRequested();
    void useAsUncertaintyRequested();
    void cancelRequested();
    void browseRequested();

private:
    std::map<FitParameter, QCheckBox*> fit_;
    QComboBox* solution_;
    QLineEdit* wells_;
    QPushButton* run_;
    QPushButton* accept_;
    QPushButton* uncertainty_;
    QPushButton* cancel_;
    QLabel* summary_;
    QTableWidget* estimates_;
    QTableWidget* wellTable_;
    QChartView* chart_;
    std::optional<CalibrationResults> results_;
};

}  // namespace kestrava::ui
