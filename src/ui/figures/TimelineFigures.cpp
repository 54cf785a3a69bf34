/*
 * Turns a TimelineResults into table headings, table rows, findings sentences and two Qt charts,
 * converting the model's feet, square feet and mg/L to the chosen units through fromModel while
 * mass discharge stays in g/day. The column list and each row both add the Le entry only for a
 * two-zone run, so headings and cells stay aligned. Steps that did not complete keep their time,
 * status and reason but get blank numbers, and they are left out of both charts. Both chart
 * builders return an empty chart before touching the time axis when there are no steps.
 */
#include "ui/figures/TimelineFigures.h"

#include "core/NumberFormat.h"

#include <QChart>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kestrava::ui {
namespace {

QString text(double v) { return QString::fromStdString(formatShortest(v)); }

// unitName yields a string_view, which need not end in a null character, so its size is passed
// explicitly.
QString unitOf(Quantity quantity, UnitChoice units)
{
    const std::string_view unit = unitName(quantity, units);
    return QString::fromUtf8(unit.data(), qsizetype(unit.size()));
}

// A length or an area in the chosen system: the model's feet are whole numbers, metres get two
// decimals.
QString measure(double modelValue, Quantity quantity, UnitChoice units)
{
    const double v = fromModel(modelValue, quantity, units);
    return QString::fromStdString(units.system == UnitSystem::SI ? formatFixed(v) : formatShortest(v));
}

// The parenthesis gives a larger unit. For example, 87120 sq ft in US units shows 2 acres, and in
// SI the converted square metres are divided by 10000 for hectares.
QString areaWithLargeUnit(double sqft, UnitChoice units)
{
    const QString area = measure(sqft, Quantity::Area, units) + " " + unitOf(Quantity::Area, units);
    return units.system == UnitSystem::SI
               ? area + " (" + QString::fromStdString(formatFixed(fromModel(sqft, Quantity::Area, units) / 10000)) + " ha)"
               : area + " (" + QString::fromStdString(formatFixed(sqft / 43560.0)) + " acres)";
}

// Times span months to millennia: a log axis when they span more than two decades.
QAbstractAxis* timeAxis(const TimelineResults& r)
{
    // Requires at least one step, since front and back are read. For example, times from 0.5 to
    // 100 yr give a ratio of 200 and so a base-10 log axis, while 1 to 50 yr give 50 and a linear
    // axis from 0 to 50.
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

QValueAxis* valueAxis(const QString& title, const char* format)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(format);
    return axis;
}

// Searches backward from the latest step, so the result is the last completed step, or nullptr
// when none completed.
const TimelineStep* lastCompleted(const TimelineResults& r)
{
    auto it = std::find_if(r.steps.rbegin(), r.steps.rend(),
                           [](const TimelineStep& s) { return s.status == StepStatus::Completed; });
    return it == r.steps.rend() ? nullptr : &*it;
}

// Example: 1000 g/day is shown beside 365.25 kg/yr, both in scientific notation.
QString discharge(double gramsPerDay)
{
    // g/day × 365.25 days / 1000 g = kg/yr.
    return QString::fromStdString(formatScientific(gramsPerDay)) + " g/day (" +
           QString::fromStdString(formatScientific(gramsPerDay * 365.25 / 1000)) + " kg/yr)";
}

}  // namespace

// The heading order matches the cells of timelineRows: time, status, Le (two-zone runs only),
// length, area, receptor concentration, discharge and reason.
QStringList timelineColumns(const TimelineResults& r, UnitChoice units)
{
    const QString length = unitOf(Quantity::Length, units);
    QStringList columns{"Time (yr)", "Status"};
    if (r.twoZone)
        columns << "Le (" + length + ")";
    columns << "Length (" + length + ")" << "Area (" + unitOf(Quantity::Area, units) + ")"
            << "C at receptor (" + unitOf(Quantity::Concentration, units) + ")" << "Discharge (g/day)" << "Reason";
    return columns;
}

std::vector<QStringList> timelineRows(const TimelineResults& r, UnitChoice units)
{
    std::vector<QStringList> rows;
    for (const TimelineStep& s : r.steps) {
        const bool done = s.status == StepStatus::Completed;
        // Both helpers blank every number of a step that did not complete. scientific also blanks
        // an infinite or NaN value instead of printing it.
        auto number = [&](double v, Quantity q) { return done ? measure(v, q, units) : QString(); };
        auto scientific = [&](double v) {
            return done && std::isfinite(v) ? QString::fromStdString(formatScientific(v)) : QString();
        };
        QStringList row{text(s.time), toString(s.status)};
        if (r.twoZone)
            row << number(s.ethanolZoneLength, Quantity::Length);
        row << number(s.plumeLength, Quantity::Length) << number(s.plumeArea, Quantity::Area)
            << scientific(fromModel(s.receptorConcentration, Quantity::Concentration, units))
            << scientific(s.massDischarge) << QString::fromStdString(s.reason);
        rows.push_back(row);
    }
    return rows;
}

QStringList timelineFindings(const TimelineResults& r, UnitChoice units)
{
    const QString length = unitOf(Quantity::Length, units);
    QStringList findings;
    findings << "Verdict: " + QString(toString(r.verdict.trend)).toUpper() + ". Rule: " +
                    QString::fromStdString(r.verdict.rule);
    // The area clause needs a completed step whose time equals the verdict's time exactly. When
    // none matches, the sentence ends after the time.
    if (r.verdict.timeOfLargestExtent) {
        auto largest = std::find_if(r.steps.begin(), r.steps.end(), [&](const TimelineStep& s) {
            return s.status == StepStatus::Completed && s.time == *r.verdict.timeOfLargestExtent;
        });
        QString sentence = "Largest extent: " + measure(r.verdict.largestLength, Quantity::Length, units) + " " +
                           length + " at " + text(*r.verdict.timeOfLargestExtent) + " yr";
        if (largest != r.steps.end())
            sentence += ", covering " + areaWithLargeUnit(largest->plumeArea, units);
        findings << sentence + ".";
    }
    // When no time was found, the sentence reads "not found" but still carries the note.
    if (r.disappearance)
        findings << "No point above the target after: " +
                        (r.disappearance->time ? text(*r.disappearance->time) + " yr" : QString("not found")) + " (" +
                        QString::fromStdString(r.disappearance->note) + ").";
    const QString receptor = measure(r.receptor, Quantity::Length, units) + " " + length;
    // This branch needs a completed step whose discharge is finite at the latest completed time.
    // highest starts at that step and is replaced only by a completed step with a strictly larger
    // discharge, so a step equal to the latest does not replace it, and a NaN never wins the
    // comparison.
    if (const TimelineStep* last = lastCompleted(r); last && std::isfinite(last->massDischarge)) {
        const TimelineStep* highest = last;
        for (const TimelineStep& s : r.steps)
            if (s.status == StepStatus::Completed && s.massDischarge > highest->massDischarge)
                highest = &s;
        findings << "Mass discharge across the receptor's plane at " + receptor + ": " +
                        discharge(last->massDischarge) + " at " + text(last->time) + " yr; at most " +
                        discharge(highest->massDischarge) + " at " + text(highest->time) + " yr.";
    } else {
        findings << "Mass discharge across the receptor's plane at " + receptor + ": no step completed.";
    }
    if (r.sourceMass)
        findings << "Source decay rate from the source mass: " + QString::fromStdString(r.sourceMass->derivation) + ".";
    return findings;
}

QChart* timelineExtentChart(const TimelineResults& r, UnitChoice units)
{
    auto* chart = new QChart;
    chart->setTitle("Plume length and area against time");
    // An empty result returns here, before timeAxis reads the first and last step.
    if (r.steps.empty())
        return chart;
    const QString lengthUnit = unitOf(Quantity::Length, units), areaUnit = unitOf(Quantity::Area, units);
    auto* length = new QLineSeries;
    length->setName("Plume length (" + lengthUnit + ")");
    auto* area = new QLineSeries;
    area->setName("Plume area (" + areaUnit + ")");
    for (const TimelineStep& s : r.steps) {
        if (s.status != StepStatus::Completed)
            continue;
        length->append(s.time, fromModel(s.plumeLength, Quantity::Length, units));
        area->append(s.time, fromModel(s.plumeArea, Quantity::Area, units));
    }
    // Series and axes are added to the chart before attachAxis, which needs both in the same
    // chart. From then on the chart owns them.
    chart->addSeries(length);
    chart->addSeries(area);
    QAbstractAxis* x = timeAxis(r);
    chart->addAxis(x, Qt::AlignBottom);
    QValueAxis* lengthAxis = valueAxis("Length (" + lengthUnit + ")", "%g");
    QValueAxis* areaAxis = valueAxis("Area (" + areaUnit + ")", "%.3g");
    chart->addAxis(lengthAxis, Qt::AlignLeft);
    chart->addAxis(areaAxis, Qt::AlignRight);
    length->attachAxis(x);
    length->attachAxis(lengthAxis);
    area->attachAxis(x);
    area->attachAxis(areaAxis);
    // Set after the series are attached, so that each vertical axis starts at zero.
    lengthAxis->setMin(0);
    areaAxis->setMin(0);
    return chart;
}

QChart* timelineDischargeChart(const TimelineResults& r, UnitChoice units)
{
    auto* chart = new QChart;
    chart->setTitle("Mass discharge at the receptor (" + measure(r.receptor, Quantity::Length, units) + " " +
                    unitOf(Quantity::Length, units) + ")");
    // There is only one series, so the legend is hidden and the receptor's distance goes into the
    // title instead.
    chart->legend()->hide();
    if (r.steps.empty())
        return chart;
    auto* flux = new QLineSeries;
    flux->setName("Mass discharge (g/day)");
    for (const TimelineStep& s : r.steps)
        if (s.status == StepStatus::Completed && std::isfinite(s.massDischarge))
            flux->append(s.time, s.massDischarge);
    chart->addSeries(flux);
    QAbstractAxis* x = timeAxis(r);
    chart->addAxis(x, Qt::AlignBottom);
    QValueAxis* fluxAxis = valueAxis("Mass discharge (g/day)", "%.3g");
    chart->addAxis(fluxAxis, Qt::AlignLeft);
    flux->attachAxis(x);
    flux->attachAxis(fluxAxis);
    fluxAxis->setMin(0);
    return chart;
}

}  // namespace kestrava::ui
