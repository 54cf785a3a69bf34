// The desktop program: the run state, the Qt front end and every window, created once and kept
// for the life of the program. start() is the start-up window's load; runs and profile requests
// work on a thread of their own while the windows stay responsive and input is disabled.
#pragma once

#include "core/RunState.h"
#include "core/Session.h"
#include "run/RunRequest.h"
#include "run/SolutionChoice.h"
#include "run/Solution.h"
#include "run/Units.h"
#include "ui/desktop/DesktopHooks.h"
#include "ui/desktop/QtFrontend.h"
#include "ui/desktop/RunReport.h"

#include <QObject>
#include <QPointF>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace kestrava::ui {

class OutputWindow;
class AboutWindow;
class StartWindow;
class MainWindow;
class PlumeAreaWindow;
class ProfileWindow;
class BatchResultsWindow;
class NumericResultsWindow;
class ProgressWindow;
class PlumeOverTimeWindow;
class CalibrationWindow;
class TimelineChartViews;
class UncertaintyWindow;
class HelpWindow;

inline constexpr const char* kConceptualModel = "Conceptual-Model.html";

class DesktopApplication : public QObject {
    Q_OBJECT
public:
    explicit DesktopApplication(std::filesystem::path appFolder, DesktopHooks hooks = DesktopHooks::desktop());
    ~DesktopApplication() override;

    // The start-up window's load, in its twelve steps behind the "Loading" progress window;
    // then the start-up window is shown.
    void start();

    void runRequest();
    void profileRequest();
    // The uncertainty window's Run: the main window's inputs with the window's distributions
    // (kept in the project), every realisation on the worker, the results in the window and,
    // unless cancelled, Uncertainty.csv and Uncertainty.xlsx in the application folder.
    void uncertaintyRequest();
    bool runInProgress() const { return worker_ != nullptr; }

    // File > Save Report...: asks where, then writes the report of the last run. A profile that
    // is missing or belongs to other inputs than that run is computed again first, on the
    // worker, and the report written when it ends (true: started). False after Cancel and when
    // nothing was written (the user has been told why).
    bool saveReport();
    // The report of the last run as the windows show it; nothing before the first run.
    std::optional<RunReport> report();
    // Whether the profile window shows the centreline of the last run (with its solution).
    bool profileIsOfLastRun() const;

    RunState& state() { return state_; }
    Session& session() { return session_; }
    QtFrontend& frontend() { return frontend_; }
    DesktopHooks& hooks() { return hooks_; }
    const std::filesystem::path& appFolder() const { return session_.appFolder; }

    MainWindow& mainWindow() const { return *main_; }
    ProgressWindow& progressWindow() const { return *progress_; }
    StartWindow& startupWindow() const { return *startup_; }
    PlumeAreaWindow& plumeWindow() const { return *outarea_; }
    NumericResultsWindow& numericWindow() const { return *outnum_; }
    ProfileWindow& profileWindow() const { return *outconc_; }
    BatchResultsWindow& batchWindow() const { return *outmult_; }
    AboutWindow& aboutWindow() const { return *about_; }
    HelpWindow& helpWindow() const { return *help_; }
    UncertaintyWindow& uncertaintyWindow() const { return *uncertainty_; }
    PlumeOverTimeWindow& timelineWindow() const { return *timeline_; }
    CalibrationWindow& calibrateWindow() const { return *calibrate_; }

signals:
    void runFinished();
    // The main window was closed or Exit chosen: the program ends.
    void exitRequested();

private:
    // Which output windows a request replaces (they are marked out of date when it starts).
    // A batch replaces the batch window alone: it leaves the single-site windows alone.
    enum class Replaces { AllOutputs, Profile, Batch, Nothing };
    // `work` returns how the request ended. `finish`, when given, runs on the window's thread once
    // the worker has ended.
    void startWork(std::function<RunOutcome()> work, const QString& description, Replaces replaces,
                   std::function<void()> finish = {});
    void tagOutputWindows(RunOutcome outcome);
    QString describeRun(const MainWindowInputs& in) const;
    std::vector<OutputWindow*> outputWindows() const;
    void showOutputWindow(const QString& name);
    void showPlumeWindow();
    void timelineRequest();
    void calibrateRequest();
    void acceptCalibration();
    void calibrationAsUncertainty();
    void showHelp();
    void showAbout();

    // The inputs of the last run as the window showed them, for the report, and as the run
    // read them (feet and years, with the run choices).
    struct RunInputs {
        MainWindowInputs shown;
        MainWindowInputs model;
        RunChoices choices;
        UnitChoice units;
        Solution solution = Solution::Domenico;
    };
    // A profile request of these inputs (feet and years).
    void startProfile(const MainWindowInputs& model, Solution solution, const QString& description);
    bool writeReport(const QString& file);
    void rememberRunInputs();
    // The window's units for the result labels and both figures.
    void applyUnits();

    RunState state_;
    DesktopHooks hooks_;
    QtFrontend frontend_;
    Session session_;

    std::unique_ptr<ProgressWindow> progress_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<PlumeAreaWindow> outarea_;
    std::unique_ptr<NumericResultsWindow> outnum_;
    std::unique_ptr<ProfileWindow> outconc_;
    std::unique_ptr<BatchResultsWindow> outmult_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<HelpWindow> help_;
    std::unique_ptr<StartWindow> startup_;
    std::unique_ptr<UncertaintyWindow> uncertainty_;
    std::unique_ptr<PlumeOverTimeWindow> timeline_;
    std::unique_ptr<CalibrationWindow> calibrate_;
    std::unique_ptr<TimelineChartViews> reportTimelineCharts_;  // the last report's charts of the plume over time

    // The exact solution's centreline of the last profile request (no samples: not asked for or
    // not applicable) and its Le (two zones), drawn alone when the choice was the exact solution;
    // read and written on the window's thread only.
    struct ExactProfile {
        std::vector<QPointF> samples;
        double le = 0;
        bool alone = false;
    };
    ExactProfile exactProfile_;

    QThread* worker_ = nullptr;
    RunOutcome outcome_ = RunOutcome::Completed;  // written by the worker, read after it finished
    QString runDescription_;
    QString runStarted_;
    std::optional<RunInputs> lastRun_;
    // What the last Run computed (written by the worker, read once it has ended): the result
    // labels, the batch table's lengths and the report are formatted from it.
    SolutionRecord lastRecord_;
    bool lastRecordIsBatch_ = false;
    // The run's results into the output windows, in `units`: a single run's labels, a batch's
    // lengths per dataset into the batch table. Shown when the run ends (`justRun`: the windows
    // it labels are the run's) and again in the new units when the window's units change.
    void showRunResults(UnitChoice units, bool batch, bool justRun = true);
    // The inputs (model units) and solution of the profile the profile window shows.
    std::optional<std::pair<MainWindowInputs, Solution>> profileOf_;
};

}  // namespace kestrava::ui
