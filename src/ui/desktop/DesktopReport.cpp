// The report of the last run: its result labels formatted from its record and what the windows
// draw of it, gathered for RunReport, with the profile computed again when the profile window
// shows another run's.
#include "ui/desktop/DesktopApplication.h"
#include "ui/windows/CalibrationWindow.h"
#include "ui/windows/UncertaintyWindow.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "run/ResultLabels.h"
#include "run/Units.h"
#include "ui/desktop/ReportContent.h"
#include "ui/figures/BatchResultsView.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/figures/ProfileChartView.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/ProfileWindow.h"
#include "ui/windows/BatchResultsWindow.h"
#include "ui/windows/NumericResultsWindow.h"
#include "ui/windows/PlumeOverTimeWindow.h"
#include "ui/windows/UncertaintyWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#ifndef KESTRAVA_VERSION
// Builds that do not define KESTRAVA_VERSION report the version as "unknown".
#define KESTRAVA_VERSION "unknown"
#endif

namespace kestrava::ui {

void DesktopApplication::applyUnits()
{
    // The main window's unit choice is pushed to the plume figure, the profile chart, the
    // uncertainty window and the timeline window, then the results and captions are formatted
    // again from it.
    const UnitChoice units = main_->unitChoice();
    outarea_->figure()->setUnits(units);
    outconc_->profile()->setUnits(units);
    uncertainty_->setUnits(units);
    timeline_->setUnits(units);
    // The last run's labels and batch lengths follow, formatted again from its record (a run in
    // progress shows its own when it ends).
    if (!worker_)
        showRunResults(units, lastRecordIsBatch_, false);
    // Found by object name; if the check box is absent its text is left alone.
    if (auto* trueScale = outarea_->findChild<QCheckBox*>("chktruescale"))
        trueScale->setText(QString("True &scale (the same %1 per pixel across and along the flow)")
                               .arg(units.system == UnitSystem::SI ? "metres" : "feet"));
    // The plume window's captions name the unit of the grid spacings beside them.
    for (QLabel* caption : {outarea_->findChild<QLabel*>("label1"), outarea_->findChild<QLabel*>("Label2")}) {
        if (!caption)
            continue;
        // The first call stores the caption's text in the usCaption property, and each call
        // relabels from that stored text rather than from an already relabelled one; switching to
        // SI and back to US both start from the same text.
        if (!caption->property("usCaption").isValid())
            caption->setProperty("usCaption", caption->text());
        caption->setText(QString::fromStdString(
            relabel(caption->property("usCaption").toString().toStdString(), Quantity::Length, units)));
    }
}

void DesktopApplication::rememberRunInputs()
{
    // A snapshot of the main window: later edits change the window but not lastRun_, which
    // report(), profileIsOfLastRun() and saveReport() read.
    lastRun_ = RunInputs{main_->inputs(), main_->inputsInModelUnits(), main_->runChoices(), main_->unitChoice(),
                         main_->solution()};
}

bool DesktopApplication::profileIsOfLastRun() const
{
    // True only when all four hold: a run was made, the profile window's run tag is current, a
    // profile was made, and it came from the same model-unit inputs and the same solution as that
    // run.
    return lastRun_ && outconc_->runTagIsCurrent() && profileOf_ && profileOf_->first == lastRun_->model &&
           profileOf_->second == lastRun_->solution;
}

std::optional<RunReport> DesktopApplication::report()
{
    if (!lastRun_)
        return std::nullopt;
    const RunInputs& run = *lastRun_;
    const MainWindowInputs& in = run.shown;

    ReportSource source;
    source.project.inputs = in;
    source.project.inputs.choices = run.choices;
    source.project.units = run.units.system;
    source.project.concentration = run.units.concentration;
    source.project.solution = run.solution;
    source.project.site = main_->site();  // the site as it is named now
    source.runMode = run.choices.RunMode;
    source.version = KESTRAVA_VERSION;
    source.written = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    // A single run takes its tag from the numeric results window, a batch from the batch window;
    // an empty tag falls back to the run's description and its start time.
    OutputWindow& resultsWindow = in.optrunsingle ? static_cast<OutputWindow&>(*outnum_) : *outmult_;
    source.run = resultsWindow.runTag().isEmpty() ? runDescription_ + ", run " + runStarted_ : resultsWindow.runTag();
    // Keyed "window.control", formatted from lastRecord_ in the run's units with the current
    // decimal mark.
    for (const LabelText& l : ResultLabels(lastRecord_, run.units, decimalMark()))
        source.labels[l.window + "." + l.control] = QString::fromStdString(l.text);

    // The figures as their windows draw them, each with the run it belongs to.
    std::vector<std::pair<QString, QString>> notDrawn;
    // Gives the widget to embed or null: null without a note when the viewer has no linked file,
    // null with a "not drawn" row (added after the report's results) when the viewer reports a
    // problem.
    auto drawn = [&](const QString& heading, LinkedViewer& viewer) -> QWidget* {
        if (viewer.linkedFile().empty())
            return nullptr;
        if (!viewer.problem().isEmpty()) {
            notDrawn.emplace_back(heading, "not drawn: " + viewer.problem());
            return nullptr;
        }
        return viewer.content();
    };
    // Figures belong only to a single run whose mode is not concentration-only; a batch and that
    // mode report none.
    if (in.optrunsingle && run.choices.RunMode != kRunCocOnlyConcentration) {
        source.plumeFigure = drawn("Plume figure", *outarea_->figure());
        source.plumeTag = outarea_->runTag();
        source.profileChart = drawn("Concentration along the centerline", *outconc_->profile());
        source.profileTag = outconc_->runTag();
        source.profileHasExact = !exactProfile_.samples.empty();
        // The exact solution is marked as drawn alone only when it has samples at all.
        source.profileExactAlone = source.profileHasExact && exactProfile_.alone;
    }

    if (in.optrunsingle && run.choices.RunMode != kRunCocOnlyConcentration) {
        Project site = source.project;
        // The shown inputs go through withPeriodMark with the current decimal mark before
        // reportTimeline reads them.
        site.inputs = withPeriodMark(in, decimalMark());
        try {
            source.timeline = reportTimeline(site);
            // The charts are kept in reportTimelineCharts_ so the widgets handed to the report
            // outlive this call; each report replaces the previous one's.
            reportTimelineCharts_ = std::make_unique<TimelineChartViews>(*source.timeline, run.units);
            source.timelineExtent = reportTimelineCharts_->extent();
            source.timelineDischarge = reportTimelineCharts_->discharge();
        } catch (const RunError& e) {
            // A failed timeline does not stop the report: its failure message becomes the
            // timeline's note.
            source.timelineNote = QString::fromStdString(failureMessage(e));
        }
    }

    // Calibration results and their chart are included only when the calibration window has
    // results.
    if (calibrate_->results()) {
        source.calibration = calibrate_->results();
        source.calibrationChart = calibrate_->chart();
    }
    RunReport r = buildRunReport(source);
    for (auto& row : notDrawn)
        r.results.push_back(std::move(row));
    if (!in.optrunsingle) {
        // The batch table is copied cell by cell; a missing header or item becomes an empty
        // string, so every row keeps the column count.
        if (QTableWidget* table = outmult_->results()->table()) {
            RunReport::Table t{"Results of the datasets", {}, {}, {}};
            for (int c = 0; c < table->columnCount(); ++c)
                t.columns << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
            for (int row = 0; row < table->rowCount(); ++row) {
                QStringList cells;
                for (int c = 0; c < table->columnCount(); ++c)
                    cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
                t.rows.push_back(cells);
            }
            r.tables.push_back(std::move(t));
        }
    }
    return r;
}

bool DesktopApplication::writeReport(const QString& file)
{
    auto content = report();
    if (!content)
        return false;
    // writeRunReport returns a problem text on failure; it is shown as a warning and false
    // returned.
    if (const auto problem = writeRunReport(*content, file)) {
        frontend_.showMessage({problem->toStdString(), "Save Report", Buttons::Ok, Icon::Warning});
        return false;
    }
    return true;
}

bool DesktopApplication::saveReport()
{
    // While a worker runs, false is returned without a message.
    if (worker_)
        return false;
    if (!lastRun_) {
        frontend_.showMessage({"There is nothing to report yet: press Run first.", "Save Report", Buttons::Ok,
                               Icon::Information});
        return false;
    }
    const QString suggested = QString::fromStdString(session_.file("Kestrava-report.pdf").string());
    auto file = hooks_.chooseSaveFile(main_.get(), kReportFilter, suggested);
    if (!file)
        return false;
    // A name with no suffix gets ".pdf": "site" becomes "site.pdf", while "site.txt" is refused
    // below; the check ignores case, so "SITE.PDF" passes.
    if (QFileInfo(*file).suffix().isEmpty())
        *file += ".pdf";
    if (QFileInfo(*file).suffix().toLower() != "pdf") {
        frontend_.showMessage({QString("%1: the name of a report must end in .pdf").arg(*file).toStdString(),
                               "Save Report", Buttons::Ok, Icon::Warning});
        return false;
    }
    // A single run that completed reports its own profile: computed now when the profile window
    // shows another run's (or none), and the report written once it ended.
    const RunInputs& run = *lastRun_;
    const bool figures = run.model.optrunsingle && run.choices.RunMode != kRunCocOnlyConcentration;
    // The profile is computed again only when the numeric window's tag is current and the profile
    // window shows another run's profile, or none.
    if (figures && outnum_->runTagIsCurrent() && !profileIsOfLastRun()) {
        // Single-shot, so only the next runFinished writes the report; the file name is copied
        // into the lambda because saveReport returns before the profile ends, and
        // profileIsOfLastRun is checked again then.
        connect(this, &DesktopApplication::runFinished, this, [this, file = *file] {
            if (profileIsOfLastRun())
                writeReport(file);
            else
                frontend_.showMessage({"The report was not written: the profile of the run it reports did not "
                                       "complete.", "Save Report", Buttons::Ok, Icon::Warning});
        }, Qt::SingleShotConnection);
        // Started after the connection is made, so its runFinished cannot be missed; true means
        // the report will be written later, not that it was.
        startProfile(run.model, run.solution, "Concentration vs. distance: " + describeRun(run.shown));
        return true;
    }
    return writeReport(*file);
}

}  // namespace kestrava::ui
