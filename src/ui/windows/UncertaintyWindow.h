// Uncertainty: distributions for inputs of the main window, how many realisations to draw and
// how, and the results of the last uncertainty run (percentiles of Le, plume length and area,
// the probability of reaching the receptor, every realisation that did not complete with its
// reason, histograms and exceedance curves). The window only collects the settings and shows
// results; the run is the run layer's (run/UncertaintyRun.h), on the desktop's worker.
#pragma once

#include "model/uncertainty/Uncertainty.h"
#include "run/ProjectFile.h"
#include "run/Units.h"

#include <QWidget>

#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace kestrava::ui {

class UncertaintyWindow : public QWidget {
    Q_OBJECT
public:
    explicit UncertaintyWindow(QWidget* parent = nullptr);

    // Shows a project's settings (none: no distribution yet, 1000 Monte Carlo realisations, seed 1).
    void setSettings(const std::optional<UncertaintySettings>& settings);
    // The settings as entered, numbers with the desktop's decimal mark. Throws
    // std::invalid_argument naming the row, the field and what is wrong.
    UncertaintySettings settings() const;

    // The results of a run; `files` names the CSV file and workbook written (empty when a
    // cancelled run wrote nothing).
    void showResults(const UncertaintyResults& results, bool twoZone, std::optional<double> receptorDistance,
                     const QString& files);

    void setRunning(bool running);

    // The main window's units: the inputs' captions name them, and the distributions, the
    // receptor distance and the results are shown and typed in them (the texts of the table
    // converted from the units they were in).
    void setUnits(UnitChoice units);
    UnitChoice units() const { return units_; }

signals:
    void runRequested();

protected:
    // Escape closes the window, as its Close button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addRow(const UncertainInput& input);
    // "Longitudinal Dispersivity (ft)" for txtalfax in the window's units.
    QString inputCaption(const std::string& box) const;
    void showCharts();
    void relabel();
    void showPercentiles();

    QTableWidget* distributions_;
    QSpinBox* runs_;
    QLineEdit* seed_;
    QRadioButton* monteCarlo_;
    QRadioButton* latinHypercube_;
    QLineEdit* receptor_;
    QLabel* receptorCaption_;
    QComboBox* solution_;
    QPushButton* run_;

    QLabel* counts_;
    QLabel* receptorResult_;
    QLabel* files_;
    QTableWidget* percentiles_;
    QTableWidget* notCompleted_;
    QComboBox* quantity_;
    QChartView* histogram_;
    QChartView* exceedance_;

    UncertaintyResults results_;
    bool twoZone_ = true;
    std::optional<double> receptorDistance_;  // ft
    UnitChoice units_;
};

}  // namespace kestrava::ui
