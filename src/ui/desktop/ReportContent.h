// What a report of one run says, gathered the same way whoever asks: the desktop (the run's
// result labels formatted from its record, and its windows' figures) and `kestrava-cli report`
// (the same labels, and figures drawn off screen). The inputs come as the user typed them, in the project's units.
#pragma once

#include "run/PlumeOverTime.h"
#include "run/Calibration.h"
#include "run/ProjectFile.h"
#include "ui/desktop/RunReport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kestrava::ui {

struct ReportSource {
    Project project;  // inputs as shown (window's decimal mark), their units, solution and site
    std::int32_t runMode = 0;
    QString version;
    QString written;
    QString run;  // the run the results belong to
    // The run's result labels (run/ResultLabels) in the report's units, by window and control
    // ("frmoutnum.lblle").
    std::map<std::string, QString> labels;
    // The figures as their windows draw them (none: not drawn), each with the run it belongs to.
    QWidget* plumeFigure = nullptr;
    QString plumeTag;
    QWidget* profileChart = nullptr;
    QString profileTag;
    bool profileHasExact = false;  // the chart also draws the exact solution's centreline
    bool profileExactAlone = false;
    // The plume over time of the reported site (ui/TimelineFigures.h): its series, or why it was
    // not computed; none of either: no such section. Its charts as drawn (none: not drawn).
    std::optional<TimelineResults> timeline;
    QString timelineNote;
    QWidget* timelineExtent = nullptr;
    QWidget* timelineDischarge = nullptr;
    // The last calibration against the wells (values in the model's units) and its chart; none:
    // the report has no calibration section.
    std::optional<CalibrationResults> calibration;
    QWidget* calibrationChart = nullptr;
};

// The plume over time a report shows: the default series (a month to the domain's travel time)
// of the project's inputs (texts with '.' as the decimal mark), the receptor at the observation
// point's distance; RunError when it cannot run.
TimelineResults reportTimeline(const Project& project);

// The charts of a series drawn off screen, for a report to paint.
class TimelineChartViews {
public:
    TimelineChartViews(const TimelineResults& results, UnitChoice units);
    ~TimelineChartViews();
    QWidget* extent() const;
    QWidget* discharge() const;

private:
    std::unique_ptr<QWidget> extent_;
    std::unique_ptr<QWidget> discharge_;
};

// The report: title and site, options, the inputs the run reads with their units, the results
// with their captions, the figures with captions naming their solution, and the assumptions
// and limitations, and after a calibration its section: the wells, the fitted values with their
// intervals and method, the RMS and the centre-line rate. The page size follows the default locale.
RunReport buildRunReport(const ReportSource& source);

// Whether a run of these inputs reads the box (a COC-only run reads no ethanol box, a steady
// state without source decay no time, a batch only the domain length and its file).
bool readByTheRun(const std::string& box, const MainWindowInputs& in, std::int32_t runMode);

}  // namespace kestrava::ui
