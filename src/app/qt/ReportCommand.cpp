/*
 * Writes the desktop's PDF report of one project's run from the command line. It loads the
 * project, locks the application folder and runs the chosen solution and then the concentration
 * profile through a session. It adds the exact solution's centreline when that solution is chosen.
 * The figure widgets then load the workbooks that run wrote and draw off screen. Their content,
 * the result labels and the timeline fill a ReportSource, which is built into the report and
 * written as a PDF.
 */
#include "app/qt/ReportCommand.h"

#include "app/CliFrontend.h"
#include "core/RunError.h"
#include "export/ConcVsDistanceExport.h"
#include "export/PlumeGridExport.h"
#include "run/ApplicationFolder.h"
#include "run/ProjectFile.h"
#include "run/ResultLabels.h"
#include "run/RunRequest.h"
#include "run/SolutionChoice.h"
#include "run/Units.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/figures/ProfileChartView.h"
#include "ui/desktop/ReportContent.h"

#include <QApplication>
#include <QDateTime>

#include <memory>
#include <optional>
#include <ostream>

#ifndef KESTRAVA_VERSION
// This is the fallback when the build defines no version; it is shown as the report's version.
#define KESTRAVA_VERSION "unknown"
#endif

namespace kestrava {
namespace {

namespace fs = std::filesystem;

// The widgets draw into the PDF without a screen: the offscreen platform unless another was asked.
std::unique_ptr<QApplication> applicationWithoutWindows()
{
    // When a QApplication already exists, nothing is created and the existing one is used.
    // Otherwise the returned pointer keeps the new one alive until writeProjectReport returns.
    if (QCoreApplication::instance())
        return nullptr;
    // The offscreen platform is set only when the variable is unset or empty, so a platform the
    // user chose stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QApplication keeps references to argc and argv, which must outlive
    // it.
    static int argc = 1;
    static char name[] = "kestrava-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

// This gives the words that finish "the run of <project> ..." in the failure message.
const char* outcomeText(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Stopped: return "stopped";
    case RunOutcome::Cancelled: return "was cancelled";
    case RunOutcome::Failed: return "failed";
    case RunOutcome::Completed: break;
    }
    // Completed breaks out of the switch to this line, as does any value outside the listed cases.
    return "completed";
}

}  // namespace

int writeProjectReport(const ReportRequest& request, std::ostream& out, std::ostream& err)
{
    Project project;
    fs::path folder;
    try {
        project = loadProject(request.project);
        // An empty workdir means the default application folder; any other path is made absolute
        // before the folder is prepared.
        folder = request.workdir.empty() ? defaultApplicationFolder() : fs::absolute(request.workdir);
        prepareApplicationFolder(folder);
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
    // A multi-dataset project gets exit code 2, not 1, which separates it from a failed run.
    if (!project.inputs.optrunsingle) {
        err << "kestrava-cli: report: " << request.project.string()
            << " runs multiple datasets; its report is written from the desktop program after the batch\n";
        return 2;
    }
    const fs::path pdf = request.out.empty() ? folder / "Kestrava-report.pdf" : fs::absolute(request.out);
    const auto app = applicationWithoutWindows();

    RunState rs;
    CliFrontend frontend(err);
    Session session{rs, frontend, folder};
    // The lock sits in an optional so that a lock failure can be reported as exit code 1. Once
    // taken, it is held until the function returns.
    std::optional<FolderLock> lock;
    try {
        lock.emplace(folder);
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
    MainWindowInputs in = inputsInModelUnits(project.inputs, project.unitChoice(), '.');
    LoadMainWindow(session, in);
    // The run choices start from their defaults. Only a COC-only run mode stored in the project is
    // copied, and only when the Domenico option is checked.
    in.choices = RunChoices{};
    if (project.inputs.chkDomenico && project.cocOnlyRunMode)
        in.choices->RunMode = *project.cocOnlyRunMode;
    // The start time is taken before the run and goes into the report's run line; the written time
    // is taken after.
    const QString started = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");

    // The run, then its profile: every part of the report comes from this run.
    SolutionRecord record;
    RunOutcome outcome = RunRequestWithSolution(session, in, project.solution, record);
    // In the COC-only concentration mode no profile is run, and no exact curve, figures or
    // timeline are produced.
    const bool figures = rs.RunMode != kRunCocOnlyConcentration;
    if (outcome == RunOutcome::Completed && figures)
        outcome = ConcVsDistanceRequest(session, in);
    // At this point the outcome is the profile's whenever the solution run completed, so a stopped
    // profile also ends the command with 1.
    if (outcome != RunOutcome::Completed) {
        err << "kestrava-cli: report: the run of " << request.project.string() << " " << outcomeText(outcome)
            << "; no report was written\n";
        return 1;
    }
    std::vector<QPointF> exact;
    double exactLe = 0;
    // The exact centreline is computed at the same x positions as the profile, so each (x, C) pair
    // lines up with the plotted profile. The Domenico solution has no exact curve.
    if (figures && project.solution != Solution::Domenico) {
        const ExactRun run = RunExactSolution(in, rs.RunMode, std::vector<double>(rs.ProfileX.begin(), rs.ProfileX.end()));
        for (std::size_t k = 0; k < run.profileX.size(); ++k)
            exact.emplace_back(run.profileX[k], run.profileC[k]);
        exactLe = run.results.Le;
    }

    const UnitChoice units = project.unitChoice();
    ui::ReportSource source;
    source.project = project;
    source.runMode = rs.RunMode;
    source.version = KESTRAVA_VERSION;
    source.written = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    source.run = QString("kestrava-cli report of %1, run %2")
                     .arg(QString::fromStdString(fs::absolute(request.project).string()), started);
    // Each label is keyed "window.control", so a value for the same key overwrites an earlier one.
    for (const LabelText& l : ResultLabels(record, units, '.'))
        source.labels[l.window + "." + l.control] = QString::fromStdString(l.text);

    ui::PlumeFigureView plume;
    ui::ProfileChartView profile;
    if (figures) {
        plume.setUnits(units);
        plume.link(folder / std::string(kPlumeWorkbook));
        // The exact curve stands alone only when the Exact solution was chosen and produced
        // points. In that case the Le reference is taken from the exact run.
        const bool alone = project.solution == Solution::Exact && !exact.empty();
        profile.setUnits(units);
        // Shown off the screen, as the desktop shows it: a chart lays out its axes and title when
        // its view is shown (a view never shown draws them squeezed into a corner).
        profile.setAttribute(Qt::WA_DontShowOnScreen);
        profile.resize(900, 600);
        profile.show();
        // This lambda captures rs, exact, exactLe and alone by reference. All of them are declared
        // before profile, so they outlive the view that holds the lambda.
        profile.setReferenceSource([&] {
            ui::ProfileReferences references{.target = rs.CocMCL, .wells = {}, .le = std::nullopt, .exact = exact, .exactAlone = alone};
            const double le = alone ? exactLe : rs.Le;
            // The Le line is drawn only for a two-zone run with a positive Le; otherwise
            // references.le stays empty.
            if (rs.RunMode == kRunTwoZone && le > 0)
                references.le = le;
            return references;
        });
        profile.link(folder / std::string(kProfileWorkbook));
        // A figure whose view reports a problem is left out of the source rather than failing the
        // report.
        if (plume.problem().isEmpty())
            source.plumeFigure = plume.content();
        if (profile.problem().isEmpty())
            source.profileChart = profile.content();
        source.plumeTag = source.profileTag = source.run;
        source.profileHasExact = !exact.empty();
        source.profileExactAlone = alone;
    }
    std::unique_ptr<ui::TimelineChartViews> timelineCharts;
    // A timeline that cannot be built becomes a note in the report instead of an error exit.
    if (figures) {
        try {
            source.timeline = ui::reportTimeline(project);
            // The chart views are declared outside the try so they stay alive until the report has
            // been built and written.
            timelineCharts = std::make_unique<ui::TimelineChartViews>(*source.timeline, units);
            source.timelineExtent = timelineCharts->extent();
            source.timelineDischarge = timelineCharts->discharge();
        } catch (const RunError& e) {
            source.timelineNote = QString::fromStdString(failureMessage(e));
        }
    }
    const ui::RunReport report = ui::buildRunReport(source);
    // writeRunReport returns a problem text only when the PDF could not be written.
    if (const auto problem = ui::writeRunReport(report, QString::fromStdString(pdf.string()))) {
        err << "kestrava-cli: report: " << problem->toStdString() << '\n';
        return 1;
    }
    // On success, the only output is the path of the PDF, on `out`.
    out << "report = " << pdf.string() << '\n';
    return 0;
}

}  // namespace kestrava
