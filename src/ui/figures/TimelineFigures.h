// The plume over time as the desktop and the report show it, in the chosen units: the rows of the
// series, the verdict's sentences and the two charts (length and area against time; mass
// discharge at the receptor against time). The model's results are in ft, sq ft, mg/L and g/day;
// lengths and areas follow the unit system, concentrations the concentration unit, and the mass
// discharge stays g/day (kg/yr beside it).
#pragma once

#include "run/PlumeOverTime.h"
#include "run/Units.h"

#include <QString>
#include <QStringList>

#include <vector>

class QChart;

namespace kestrava::ui {

// The column headings of the series, with their units.
QStringList timelineColumns(const TimelineResults& results, UnitChoice units);
// One row per step: the numbers of a completed step, the reason of one that did not complete.
std::vector<QStringList> timelineRows(const TimelineResults& results, UnitChoice units);

// The verdict with its rule, the time of the largest extent, the time after which no point stays
// above the target (a decaying source), the mass discharge at the receptor at the last completed
// time and at its highest, and the source decay rate derived from a source mass: one sentence each.
QStringList timelineFindings(const TimelineResults& results, UnitChoice units);

// New charts, for a QChartView to own; empty charts when no step completed.
QChart* timelineExtentChart(const TimelineResults& results, UnitChoice units);
QChart* timelineDischargeChart(const TimelineResults& results, UnitChoice units);

}  // namespace kestrava::ui
