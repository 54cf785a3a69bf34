/*
 * A window that collects the times and the receptor distance for a plume-over-time run and shows
 * its results. Run only emits runRequested. times() and receptor() parse the two fields when asked
 * and throw std::invalid_argument on text that is not a number, and setRunning disables Run.
 * showResults rewrites the verdict label, the step table and both charts, labelling values in ft,
 * sq ft, mg/L and g/day as the results hold them.
 */
#include "ui/frmtimeline.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"

#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace kestrava::ui {
namespace {

// Each chart view gets an object name, antialiasing and a minimum height of 240 pixels.
QChartView* chartView(const char* name)
{
    auto* view = new QChartView;
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(240);
    return view;
}

// QChartView::setChart passes the new chart to the view but only releases the old one. The old
// chart is therefore deleted here once the view no longer shows it; on the first call this is the
// view's initial chart.
void setChart(QChartView* view, QChart* chart)
{
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

// Times span months to millennia: a log axis when they span more than two decades.
QAbstractAxis* timeAxis(const TimelineResults& r)
{
    // Requires at least one step, and showResults returns before building charts when there are
    // none. For example, times from 1 to 500 yr give a ratio of 500 and a base-10 log axis, while
    // 1 to 20 yr give a linear axis from 0 to 20.
    const double first = r.steps.front().time, last = r.steps.back().time;
    if (last / first > 100) {
        auto* axis = new QLogValueAxis;
        axis->setTitleText("Time (yr)");
        axis->setLabelFormat("%g");
        axis->setBase(10);
        return axis;
    }
    auto* axis = new QValueAxis;
    axis->setTitleText("Time (yr)");
    axis->setRange(0, last);
    return axis;
}

QString text(double v) { return QString::fromStdString(formatShortest(v)); }

}  // namespace

// Qt::Window makes this a top-level window even when a parent is given.
frmtimeline::frmtimeline(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmtimeline");
    setWindowTitle("Plume over Time");

    times_ = new QLineEdit;
    times_->setObjectName("txttimes");
    times_->setPlaceholderText("a month to the domain's travel time");
    times_->setToolTip("Times in years, separated by commas, e.g. 1, 2, 5, 10");
    receptor_ = new QLineEdit;
    receptor_->setObjectName("txtreceptor");
    receptor_->setPlaceholderText("the observation point's distance");
    receptor_->setToolTip("Distance of the receptor (a well field or a stream) from the source, in the window's "
                          "length unit");
    run_ = new QPushButton("&Run");
    run_->setObjectName("cmdtimeline");
    // The button does nothing here beyond emitting runRequested. Reading the fields and running
    // belong to whatever is connected to that signal.
    connect(run_, &QPushButton::clicked, this, &frmtimeline::runRequested);

    auto* form = new QFormLayout;
    form->addRow("Times (yr):", times_);
    form->addRow("Receptor distance:", receptor_);

    verdict_ = new QLabel;
    verdict_->setObjectName("lblverdict");
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    files_ = new QLabel;
    files_->setObjectName("lbltimelinefiles");

    // Eight columns, matching the eight cells showResults sets in each row. The headings carry the
    // units the values are shown in, and edits are switched off below.
    steps_ = new QTableWidget(0, 8);
    steps_->setObjectName("tblsteps");
    steps_->setHorizontalHeaderLabels({"Time (yr)", "Status", "Le (ft)", "Length (ft)", "Area (sq ft)",
                                       "C at receptor (mg/L)", "Discharge (g/day)", "Reason"});
    steps_->horizontalHeader()->setStretchLastSection(true);
    steps_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    steps_->verticalHeader()->setVisible(false);

    extent_ = chartView("chtextent");
    discharge_ = chartView("chtdischarge");

    auto* charts = new QHBoxLayout;
    charts->addWidget(extent_, 1);
    charts->addWidget(discharge_, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(run_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(verdict_);
    layout->addLayout(charts, 2);
    layout->addWidget(steps_, 1);
    layout->addWidget(files_);
    resize(980, 720);
}

std::vector<double> frmtimeline::times() const
{
    std::vector<double> times;
    // Any run of commas, semicolons or whitespace separates times, and empty parts are dropped. So
    // "1, 2;5  10" gives 1, 2, 5 and 10, and a blank field gives an empty list. Each part is read
    // with decimalMark(); the first part that is not a number throws, naming that part.
    const QStringList parts = times_->text().split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const auto t = parseNumber(part.toStdString(), decimalMark());
        if (!t)
            throw std::invalid_argument("Times: '" + part.toStdString() + "' is no number of years");
        times.push_back(*t);
    }
    return times;
}

std::optional<double> frmtimeline::receptor() const
{
    // A blank or all-space field gives no value rather than an error. Any other text must parse as
    // one number, or the call throws.
    const std::string typed = receptor_->text().trimmed().toStdString();
    if (typed.empty())
        return std::nullopt;
    const auto x = parseNumber(typed, decimalMark());
    if (!x)
        throw std::invalid_argument("Receptor distance: '" + typed + "' is no number");
    return *x;
}

// Run stays disabled while a run is going, so no second request can be made until
// setRunning(false).
void frmtimeline::setRunning(bool running) { run_->setEnabled(!running); }

void frmtimeline::showResults(const TimelineResults& r, const QString& workbook)
{
    // The rule, the note and the derivation are HTML-escaped because the label renders this string
    // as rich text with <b> and <br>.
    QString verdict = "<b>" + QString(toString(r.verdict.trend)).toUpper() + "</b> — " +
                      QString::fromStdString(r.verdict.rule).toHtmlEscaped();
    if (r.verdict.timeOfLargestExtent)
        verdict += "<br>Largest extent: " + text(r.verdict.largestLength) + " ft at " +
                   text(*r.verdict.timeOfLargestExtent) + " yr.";
    if (r.disappearance)
        verdict += "<br>No point above the target after: " +
                   (r.disappearance->time ? text(*r.disappearance->time) + " yr" : QString("not found")) + " (" +
                   QString::fromStdString(r.disappearance->note).toHtmlEscaped() + ").";
    if (r.sourceMass)
        verdict += "<br>Source decay rate from the source mass: " +
                   QString::fromStdString(r.sourceMass->derivation).toHtmlEscaped();
    verdict_->setText(verdict);
    // An empty workbook path clears the line rather than showing "Written:" on its own.
    files_->setText(workbook.isEmpty() ? QString() : "Written: " + workbook);

    // Rows are sized before the loop so that each setItem has a valid row. The table owns the
    // items created here.
    steps_->setRowCount(static_cast<int>(r.steps.size()));
    int row = 0;
    for (const TimelineStep& s : r.steps) {
        const bool done = s.status == StepStatus::Completed;
        // A cell is blank for a step that did not complete or for a value that is not finite.
        // Passing NAN for the Le column blanks it in one-zone runs.
        auto number = [&](double v) { return new QTableWidgetItem(done && std::isfinite(v) ? text(v) : QString()); };
        steps_->setItem(row, 0, new QTableWidgetItem(text(s.time)));
        steps_->setItem(row, 1, new QTableWidgetItem(toString(s.status)));
        steps_->setItem(row, 2, number(r.twoZone ? s.ethanolZoneLength : NAN));
        steps_->setItem(row, 3, number(s.plumeLength));
        steps_->setItem(row, 4, number(s.plumeArea));
        steps_->setItem(row, 5, new QTableWidgetItem(done ? QString::fromStdString(formatScientific(s.receptorConcentration)) : QString()));
        steps_->setItem(row, 6, new QTableWidgetItem(done ? QString::fromStdString(formatScientific(s.massDischarge)) : QString()));
        steps_->setItem(row, 7, new QTableWidgetItem(QString::fromStdString(s.reason)));
        ++row;
    }

    // With no steps the table is emptied, but the charts from an earlier call stay.
    if (r.steps.empty())
        return;
    auto* extent = new QChart;
    extent->setTitle("Plume length and area against time");
    auto* length = new QLineSeries;
    length->setName("Plume length (ft)");
    auto* area = new QLineSeries;
    area->setName("Plume area (sq ft)");
    auto* discharge = new QChart;
    discharge->setTitle("Mass discharge at the receptor (" + text(r.receptor) + " ft)");
    discharge->legend()->hide();
    auto* flux = new QLineSeries;
    // Only completed steps are plotted. A step with a non-finite discharge is left out of the
    // discharge series, but its length and area are still plotted.
    for (const TimelineStep& s : r.steps) {
        if (s.status != StepStatus::Completed)
            continue;
        length->append(s.time, s.plumeLength);
        area->append(s.time, s.plumeArea);
        if (std::isfinite(s.massDischarge))
            flux->append(s.time, s.massDischarge);
    }
    extent->addSeries(length);
    extent->addSeries(area);
    QAbstractAxis* x = timeAxis(r);
    extent->addAxis(x, Qt::AlignBottom);
    auto* lengthAxis = new QValueAxis;
    lengthAxis->setTitleText("Length (ft)");
    lengthAxis->setLabelFormat("%g");
    auto* areaAxis = new QValueAxis;
    areaAxis->setTitleText("Area (sq ft)");
    areaAxis->setLabelFormat("%.3g");
    extent->addAxis(lengthAxis, Qt::AlignLeft);
    extent->addAxis(areaAxis, Qt::AlignRight);
    length->attachAxis(x);
    length->attachAxis(lengthAxis);
    area->attachAxis(x);
    area->attachAxis(areaAxis);
    lengthAxis->setMin(0);
    areaAxis->setMin(0);
    setChart(extent_, extent);

    discharge->addSeries(flux);
    // A second time axis is made because one axis cannot be added to two charts.
    QAbstractAxis* x2 = timeAxis(r);
    discharge->addAxis(x2, Qt::AlignBottom);
    auto* fluxAxis = new QValueAxis;
    fluxAxis->setTitleText("Mass discharge (g/day)");
    fluxAxis->setLabelFormat("%.3g");
    discharge->addAxis(fluxAxis, Qt::AlignLeft);
    flux->attachAxis(x2);
    flux->attachAxis(fluxAxis);
    fluxAxis->setMin(0);
    setChart(discharge_, discharge);
}

}  // namespace kestrava::ui
