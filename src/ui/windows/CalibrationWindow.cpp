/*
 * Builds the calibration window and turns a fit's results into a summary, two tables and a
 * log-scale chart. The constructor makes one checkbox per fit parameter, a solution box whose item
 * data holds the Solution value, a wells-file box, and the Fit, Cancel, Accept and Use as
 * Uncertainty buttons, each of which only emits a signal. The owner reads parameters(), solution()
 * and wellsFile() when it handles those signals, calls setRunning around a fit, and passes the
 * outcome to showResults. showResults keeps a copy in results_, which setRunning later checks for
 * convergence. Values are converted from model units to the chosen UnitChoice only for display.
 */
#include "ui/windows/CalibrationWindow.h"

#include "ui/figures/ChartViews.h"

#include "core/NumberFormat.h"
#include "core/SiteInputs.h"
#include "core/TextToNumber.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLogValueAxis>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrava::ui {
namespace {

// About four significant digits, with the window's decimal mark.
QString text(double v)
{
    // NaN and infinities show as "n/a" and never reach the formatter.
    if (!std::isfinite(v))
        return "n/a";
    // A candidate text passes when parsing it back with the window's decimal mark lands within
    // 0.05 % of v. For 1234.5678 the allowance is about 0.62, so "1235" passes. For v = 0 the
    // allowance is zero, so only an exact read-back passes.
    return QString::fromStdString(formatShortest(v, [&](const std::string& t) {
        const std::optional<double> back = parseNumber(t, decimalMark());
        return back && std::fabs(*back - v) <= 5e-4 * std::fabs(v);
    }));
}

QString scientific(double v) { return QString::fromStdString(formatScientific(v)); }

// The table is read-only and has no row numbers; it starts with no rows, and showResults sets the
// row count.
QTableWidget* table(const char* name, const QStringList& headings)
{
    auto* t = new QTableWidget(0, static_cast<int>(headings.size()));
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headings);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    return t;
}

}  // namespace

CalibrationWindow::CalibrationWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmcalibrate");
    setWindowTitle("Calibrate against Monitoring Wells");

    auto* inputs = new QHBoxLayout;
    // Caption and tooltip come from the site input of the same name. A parameter with no such
    // input gets the source-zone scale texts instead.
    for (FitParameter p : fitParameters()) {
        const SiteInput* input = findSiteInputByName(fitParameterName(p));
        auto* box = new QCheckBox(input ? QString::fromUtf8(input->caption.data(), static_cast<int>(input->caption.size()))
                                        : QString("Source Zones' Scale"));
        box->setObjectName("chkfit_" + QString::fromUtf8(fitParameterName(p).data()));
        box->setToolTip(input ? QString::fromUtf8(input->help.data(), static_cast<int>(input->help.size()))
                              : QString("A factor on every source zone's concentration (with no zones, on the "
                                        "source concentration)"));
        // At start only the COC decay rate is ticked.
        box->setChecked(p == FitParameter::CocDecayRate);
        inputs->addWidget(box);
        // parameters() looks each box up with at(), which throws for a missing key, so every
        // parameter of fitParameters() must get a box here.
        fit_[p] = box;
    }
    solution_ = new QComboBox;
    solution_->setObjectName("cbocalibratesolution");
    // Each item carries its Solution as an int, which solution() casts back, so the reading does
    // not depend on the items' order.
    solution_->addItem("Domenico (as published)", static_cast<int>(Solution::Domenico));
    solution_->addItem("Exact (numerically integrated)", static_cast<int>(Solution::Exact));
    wells_ = new QLineEdit;
    wells_->setObjectName("txtwellsfile");
    wells_->setPlaceholderText("the project's wells");
    wells_->setToolTip("A wells file (CSV: well, x, y, z, time, concentration, optional detection_limit) in the "
                       "window's units; empty: the wells saved in the project");
    auto* browse = new QPushButton("&Browse...");
    browse->setObjectName("cmdbrowsewells");
    connect(browse, &QPushButton::clicked, this, &CalibrationWindow::browseRequested);
    auto* wellsRow = new QHBoxLayout;
    wellsRow->addWidget(wells_, 1);
    wellsRow->addWidget(browse);

    run_ = new QPushButton("&Fit");
    run_->setObjectName("cmdcalibrate");
    connect(run_, &QPushButton::clicked, this, &CalibrationWindow::runRequested);
    accept_ = new QPushButton("&Accept into the Inputs");
    accept_->setObjectName("cmdacceptfit");
    // Accept, Use as Uncertainty and Cancel start disabled, because nothing has been fitted and
    // nothing is running.
    accept_->setEnabled(false);
    connect(accept_, &QPushButton::clicked, this, &CalibrationWindow::acceptRequested);
    uncertainty_ = new QPushButton("Use as &Uncertainty");
    uncertainty_->setObjectName("cmdfituncertainty");
    uncertainty_->setToolTip("The 95 % intervals become the uncertainty runs' distributions: log-normal with the "
                             "interval's ends as the 2.5 and 97.5 percentiles");
    uncertainty_->setEnabled(false);
    connect(uncertainty_, &QPushButton::clicked, this, &CalibrationWindow::useAsUncertaintyRequested);
    cancel_ = new QPushButton("&Cancel");
    cancel_->setObjectName("cmdcancelfit");
    cancel_->setEnabled(false);
    connect(cancel_, &QPushButton::clicked, this, &CalibrationWindow::cancelRequested);

    auto* form = new QFormLayout;
    form->addRow("Fit:", inputs);
    form->addRow("Solution:", solution_);
    form->addRow("Wells:", wellsRow);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    buttons->addWidget(accept_);
    buttons->addWidget(uncertainty_);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);

    summary_ = new QLabel;
    summary_->setObjectName("lblcalibration");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    estimates_ = table("tblestimates", {"Input", "Estimate", "95 % lower", "95 % upper", "Unit", "Start"});
    wellTable_ = table("tblwells", {"Well", "x", "y", "z", "Time (yr)", "Observed", "Model", "Residual (log10)"});
    chart_ = namedChartView("chtwells", 240);

    auto* middle = new QHBoxLayout;
    middle->addWidget(chart_, 1);
    middle->addWidget(wellTable_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(summary_);
    layout->addWidget(estimates_);
    layout->addLayout(middle, 1);
    resize(1040, 720);
}

std::vector<FitParameter> CalibrationWindow::parameters() const
{
    std::vector<FitParameter> chosen;
    // The result follows fitParameters()' order, not the order in which the boxes were ticked.
    for (FitParameter p : fitParameters())
        if (fit_.at(p)->isChecked())
            chosen.push_back(p);
    return chosen;
}

Solution CalibrationWindow::solution() const { return static_cast<Solution>(solution_->currentData().toInt()); }

// Spaces are trimmed, so a box holding only spaces reads as empty, which means the project's
// wells.
QString CalibrationWindow::wellsFile() const { return wells_->text().trimmed(); }

QWidget* CalibrationWindow::chart() const { return chart_; }

void CalibrationWindow::setWellsFile(const QString& file) { wells_->setText(file); }

void CalibrationWindow::setRunning(bool running)
{
    // Accept needs three things: no fit running, results shown and a converged fit. Before any
    // results, results_ is empty, so Accept stays off. Use as Uncertainty copies Accept's state.
    run_->setEnabled(!running);
    cancel_->setEnabled(running);
    accept_->setEnabled(!running && results_ && results_->fit.converged);
    uncertainty_->setEnabled(accept_->isEnabled());
}

void CalibrationWindow::showResults(const CalibrationResults& results, UnitChoice units)
{
    // The copy serves results() for Accept and setRunning's convergence test.
    results_ = results;
    const WellCalibration& f = results.fit;
    QString summary = QString("%1 wells fitted with %2; 95 % intervals by %3; RMS %4 in log10.")
                          .arg(f.fittedWells)
                          .arg(QString::fromUtf8(solutionCaption(results.solution).data()))
                          .arg(QString::fromUtf8(intervalMethodName(f.intervalMethod).data()))
                          .arg(text(f.rmsLog10));
    // The summary gets either the centre-line rate and the number of wells it used, or the note
    // saying why it was not computed.
    summary += f.centreline.computed
                   ? QString(" Centre-line rate (Buscheck & Alcantar 1995): %1 1/yr from %2 wells.")
                         .arg(text(f.centreline.rate))
                         .arg(f.centreline.wells)
                   : QString(" Centre-line rate (Buscheck & Alcantar 1995): not computed: %1.")
                         .arg(QString::fromStdString(f.centreline.note));
    if (!f.converged)
        summary += " The fit did not converge: " + QString::fromStdString(f.solverReport);
    summary_->setText(summary);

    // The table is sized to the estimates first; each setItem then replaces the item of the
    // previous result in that cell.
    estimates_->setRowCount(static_cast<int>(f.estimates.size()));
    int row = 0;
    for (const FittedParameter& e : f.estimates) {
        const Quantity q = fitParameterQuantity(e.parameter);
        // Converts a model value to the display units and formats it. A value at its bound gets a
        // mark in front, e.g. a lower end at its bound reads "<= 0.01".
        auto shown = [&](double v, bool atBound, const char* mark) {
            return new QTableWidgetItem((atBound ? QString(mark) : QString()) + text(fromModel(v, q, units)));
        };
        estimates_->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(fitParameterName(e.parameter).data())));
        estimates_->setItem(row, 1, shown(e.value, false, ""));
        estimates_->setItem(row, 2, shown(e.lower, e.lowerAtBound, "<= "));
        estimates_->setItem(row, 3, shown(e.upper, e.upperAtBound, ">= "));
        estimates_->setItem(row, 4, new QTableWidgetItem(QString::fromUtf8(unitName(q, units).data())));
        estimates_->setItem(row, 5, shown(e.start, false, ""));
        ++row;
    }

    // Lengths get about four significant digits, concentrations scientific notation.
    const auto length = [&](double ft) { return text(fromModel(ft, Quantity::Length, units)); };
    const auto conc = [&](double mgL) { return scientific(fromModel(mgL, Quantity::Concentration, units)); };
    wellTable_->setRowCount(static_cast<int>(f.wells.size()));
    row = 0;
    auto* observed = new QScatterSeries;
    observed->setName("Observed");
    auto* nonDetects = new QScatterSeries;
    nonDetects->setName("Detection limit (not detected)");
    nonDetects->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    auto* modelled = new QScatterSeries;
    modelled->setName("Model");
    modelled->setMarkerSize(7);
    // low starts at infinity and high at zero, so the first positive finite concentration sets
    // both. far keeps the largest x seen.
    double low = INFINITY, high = 0, far = 0;
    for (const FittedWell& w : f.wells) {
        const Well& well = w.well;
        // A non-detect is shown and plotted at its detection limit. The table marks it with "< ",
        // and the chart puts it in the rectangle series.
        const double seen = well.detected() ? *well.concentration : *well.detectionLimit;
        wellTable_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(well.name)));
        wellTable_->setItem(row, 1, new QTableWidgetItem(length(well.x)));
        wellTable_->setItem(row, 2, new QTableWidgetItem(length(well.y)));
        wellTable_->setItem(row, 3, new QTableWidgetItem(length(well.z)));
        // A well without a time of its own shows "run's" instead.
        wellTable_->setItem(row, 4, new QTableWidgetItem(well.time ? text(*well.time) : QString("run's")));
        wellTable_->setItem(row, 5, new QTableWidgetItem((well.detected() ? QString() : QString("< ")) + conc(seen)));
        wellTable_->setItem(row, 6, new QTableWidgetItem(conc(w.modelled)));
        // Wells not fitted, shown as the source, have no residual to show.
        wellTable_->setItem(row, 7, new QTableWidgetItem(w.fitted ? text(w.residual) : QString("source (not fitted)")));
        ++row;
        // The chart's distance from the source is the well's x in display units.
        const double x = fromModel(well.x, Quantity::Length, units);
        (well.detected() ? observed : nonDetects)->append(x, fromModel(seen, Quantity::Concentration, units));
        // A logarithmic axis cannot place zero, negative or non-finite values, so such modelled
        // points are left off the chart.
        if (std::isfinite(w.modelled) && w.modelled > 0)
            modelled->append(x, fromModel(w.modelled, Quantity::Concentration, units));
        // Both the observed and the modelled value widen the y range, but only when finite and
        // positive.
        for (double c : {seen, w.modelled})
            if (std::isfinite(c) && c > 0) {
                low = std::min(low, fromModel(c, Quantity::Concentration, units));
                high = std::max(high, fromModel(c, Quantity::Concentration, units));
            }
        far = std::max(far, x);
    }
    auto* chart = new QChart;
    chart->setTitle("Wells: observed and modelled concentration");
    for (QScatterSeries* s : {observed, nonDetects, modelled})
        chart->addSeries(s);
    auto* xAxis = new QValueAxis;
    xAxis->setTitleText(QString("Distance from the source (%1)").arg(QString::fromUtf8(unitName(Quantity::Length, units).data())));
    // The x axis runs 5 % past the farthest well, e.g. 200 becomes 210. With no well beyond 0 it
    // spans 0 to 1.
    xAxis->setRange(0, far > 0 ? far * 1.05 : 1);
    auto* yAxis = new QLogValueAxis;
    yAxis->setTitleText(QString("Concentration (%1)").arg(QString::fromUtf8(unitName(Quantity::Concentration, units).data())));
    yAxis->setLabelFormat("%.0e");
    // The y range gets a factor of 2 of padding on each side, e.g. 1e-3 to 10 becomes 5e-4 to 20.
    // With no positive value the axis keeps its own range.
    if (high > 0)
        yAxis->setRange(low / 2, high * 2);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // Each series is attached to the axes only after both the series and the axes are in the
    // chart, which is what QChart needs for the attachment to take.
    for (QScatterSeries* s : {observed, nonDetects, modelled}) {
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
    }
    replaceChart(chart_, chart);
    // Accept here follows only convergence.
    accept_->setEnabled(f.converged);
}

}  // namespace kestrava::ui
