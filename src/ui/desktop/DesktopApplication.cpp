/*
 * Builds the desktop program: it owns every window, wires their requests to the run methods below
 * and runs them one at a time on a worker thread. Each request checks its inputs on the window
 * thread, captures what the run needs by value, and hands startWork a work function plus a finish
 * step. startWork marks replaced output windows out of date and runs the work on a QThread. When
 * the thread ends, it flushes the frontend, runs the finish step, tags the windows the run touched
 * with its outcome and re-enables the main window. start() is called once after construction to
 * load files and show the start window.
 */
#include "ui/desktop/DesktopApplication.h"

#include "batch/BatchRunner.h"
#include "export/ConcVsDistanceExport.h"
#include "export/PlumeGridExport.h"
#include "run/ResultLabels.h"
#include "run/RunRequest.h"
#include "run/SolutionChoice.h"
#include "run/PlumeOverTime.h"
#include "run/UncertaintyRun.h"
#include "run/Units.h"
#include "ui/windows/OutputWindow.h"
#include "ui/windows/HelpWindow.h"
#include "ui/desktop/WindowStyle.h"
#include "ui/figures/LinkedViewer.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/CocOnlyDialog.h"
#include "ui/windows/StartWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/BatchDecayDialog.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/figures/ProfileChartView.h"
#include "ui/windows/ProfileWindow.h"
#include "ui/windows/BatchResultsWindow.h"
#include "ui/windows/NumericResultsWindow.h"
#include "ui/windows/ProgressWindow.h"
#include "ui/windows/PlumeOverTimeWindow.h"
#include "ui/windows/CalibrationWindow.h"
#include "core/NumberFormat.h"
#include "core/SiteInputs.h"
#include "core/TextToNumber.h"
#include "run/Calibration.h"
#include "run/Wells.h"
#include "ui/desktop/ReportContent.h"
#include "ui/windows/UncertaintyWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QThread>

namespace kestrava::ui {

namespace {

// The project's wells for the figures (ft, mg/L): none when it has none or its section cannot be
// read (the Calibrate window names what is wrong with it).
std::vector<Well> wellsOf(const MainWindow& main)
{
    // Any exception while reading the project's wells gives an empty list, so the figures show no
    // wells instead of the error reaching the user.
    try {
        return projectWells(main.project(), main.projectFile().toStdString());
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<WellMarker> wellMarkers(const std::vector<Well>& wells)
{
    std::vector<WellMarker> markers;
    // An undetected well is placed at its detection limit, or at 0 when it has none, with the
    // detected flag false so the marker records which of the two values it carries.
    for (const Well& w : wells)
        markers.push_back({QString::fromStdString(w.name), w.x, w.y,
                           w.detected() ? *w.concentration : w.detectionLimit.value_or(0.0), w.detected()});
    return markers;
}

// Name and position only, as used by the plume figure's setWells.
std::vector<std::pair<QString, QPointF>> wellPlaces(const std::vector<Well>& wells)
{
    std::vector<std::pair<QString, QPointF>> places;
    for (const Well& w : wells)
        places.emplace_back(QString::fromStdString(w.name), QPointF(w.x, w.y));
    return places;
}

// Lets the progress window paint between the start-up steps.
void letWindowsPaint()
{
    // Input events are excluded, so clicks made during start-up are not acted on by these event
    // passes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

DesktopApplication::DesktopApplication(std::filesystem::path folder, DesktopHooks hooks)
    : hooks_(std::move(hooks))
    , frontend_(hooks_)
    , session_{state_, frontend_, std::move(folder)}
{
    // Missing hooks are filled with the desktop ones before any window is built, since the windows
    // and the lambdas below call through hooks_.
    hooks_.fillMissingWithDesktop();

    progress_ = std::make_unique<ProgressWindow>();
    main_ = std::make_unique<MainWindow>(session_, hooks_);
    outarea_ = std::make_unique<PlumeAreaWindow>(frontend_, appFolder());
    outnum_ = std::make_unique<NumericResultsWindow>(frontend_, appFolder());
    outconc_ = std::make_unique<ProfileWindow>(frontend_, appFolder());
    outmult_ = std::make_unique<BatchResultsWindow>(frontend_, appFolder());
    // The batch results window's link points at the results workbook's path in the application
    // folder.
    outmult_->setLinkTarget(session_.file(kResultsWorkbook));
    about_ = std::make_unique<AboutWindow>(frontend_, hooks_);
    help_ = std::make_unique<HelpWindow>();
    startup_ = std::make_unique<StartWindow>();
    uncertainty_ = std::make_unique<UncertaintyWindow>();
    timeline_ = std::make_unique<PlumeOverTimeWindow>();
    calibrate_ = std::make_unique<CalibrationWindow>();

    frontend_.setMainWindow(main_.get());
    frontend_.setProgressWindow(progress_.get());
    // Registered so that frontend calls naming a window (labels, viewers, showing) can find it.
    // The main and progress windows are set separately above.
    for (QWidget* w : std::initializer_list<QWidget*>{outarea_.get(), outnum_.get(), outconc_.get(), outmult_.get(),
                                                      about_.get(), help_.get(), startup_.get(), main_->cocDialog(),
                                                      main_->decayDialog()})
        frontend_.addWindow(w);
    for (auto* viewer : {outarea_->viewer(), outnum_->viewer(), outconc_->viewer(), outmult_->viewer()})
    {
        // Each viewer opens linked files through the hooks. When opening fails, the user gets a
        // message built for that file.
        viewer->setFileOpener([this](const QString& file) { return hooks_.openFile(file); });
        connect(viewer, &LinkedViewer::openFailed, this, [this](const QString& file) {
            frontend_.showMessage({noApplicationMessage(file), "Open File", Buttons::Ok, Icon::Information});
        });
    }

    for (OutputWindow* w : {static_cast<OutputWindow*>(outarea_.get()), static_cast<OutputWindow*>(outnum_.get()),
                            static_cast<OutputWindow*>(outconc_.get()), static_cast<OutputWindow*>(outmult_.get())})
        w->setCloseAnywayAsker([this](QWidget* parent, const Message& refusal) {
            return hooks_.messages->ask(refusal, "Close anyway", parent);
        });
    // Every output window's save dialog goes through the hooks' save-file chooser with the window
    // as parent.
    for (OutputWindow* w : outputWindows())
        w->setSaveFileChooser([this](QWidget* parent, const QString& filter, const QString& suggested) {
            return hooks_.chooseSaveFile(parent, filter, suggested);
        });
    // The profile's reference lines: the target of the run, Le when a two-zone run found one, and
    // the exact solution's curve when the profile request asked for it (alone, with its own Le,
    // when the choice is the exact solution).
    outconc_->profile()->setReferenceSource([this] {
        // Called each time the profile chart wants its references and built fresh from state_ and
        // exactProfile_, so a later run's target or exact curve is picked up without
        // re-registering.
        ProfileReferences references{.target = state_.CocMCL, .wells = {}, .le = std::nullopt, .exact = exactProfile_.samples,
                                     .exactAlone = exactProfile_.alone};
        // Le comes from the exact solution only when its curve is shown alone and has samples;
        // otherwise it comes from state_. For example, exact shown alone with Le 120 in two-zone
        // mode draws a line at 120. An Le of 0, or any mode other than two-zone, draws none.
        const double le = references.exactAlone && !references.exact.empty() ? exactProfile_.le : state_.Le;
        if (state_.RunMode == kRunTwoZone && le > 0)
            references.le = le;
        const std::vector<Well> wells = wellsOf(*main_);
        references.wells = wellMarkers(wells);
        // The plume figure's wells are refreshed here too, from the same read of the project, so
        // both figures show the same wells.
        outarea_->figure()->setWells(wellPlaces(wells));
        return references;
    });
    connect(main_.get(), &MainWindow::runRequested, this, &DesktopApplication::runRequest);
    connect(main_.get(), &MainWindow::reportRequested, this, &DesktopApplication::saveReport);
    connect(main_.get(), &MainWindow::profileRequested, this, &DesktopApplication::profileRequest);
    connect(main_.get(), &MainWindow::outputWindowRequested, this, &DesktopApplication::showOutputWindow);
    connect(main_.get(), &MainWindow::plumeWindowRequested, this, &DesktopApplication::showPlumeWindow);
    connect(main_.get(), &MainWindow::uncertaintyWindowRequested, this, [this] {
        // Settings are reloaded from the project only when no run is going, so a running
        // uncertainty run's window keeps the values it was started with.
        if (!worker_)
            uncertainty_->setSettings(main_->uncertainty());
        uncertainty_->show();
        uncertainty_->raise();
        uncertainty_->activateWindow();
    });
    connect(uncertainty_.get(), &UncertaintyWindow::runRequested, this, &DesktopApplication::uncertaintyRequest);
    connect(main_.get(), &MainWindow::timelineWindowRequested, this, [this] {
        timeline_->show();
        timeline_->raise();
        timeline_->activateWindow();
    });
    connect(timeline_.get(), &PlumeOverTimeWindow::runRequested, this, &DesktopApplication::timelineRequest);
    connect(main_.get(), &MainWindow::calibrateWindowRequested, this, [this] {
        calibrate_->show();
        calibrate_->raise();
        calibrate_->activateWindow();
    });
    connect(calibrate_.get(), &CalibrationWindow::runRequested, this, &DesktopApplication::calibrateRequest);
    connect(calibrate_.get(), &CalibrationWindow::acceptRequested, this, &DesktopApplication::acceptCalibration);
    connect(calibrate_.get(), &CalibrationWindow::useAsUncertaintyRequested, this,
            &DesktopApplication::calibrationAsUncertainty);
    // Cancel in the calibration window sets the same stop request as the progress window's Cancel.
    // The run sees it through request.stop.
    connect(calibrate_.get(), &CalibrationWindow::cancelRequested, this, [this] { frontend_.stopRequest().request(); });
    connect(calibrate_.get(), &CalibrationWindow::browseRequested, this, [this] {
        if (const auto file = hooks_.chooseFile(calibrate_.get(), "Wells files (*.csv);;All files (*)"))
            calibrate_->setWellsFile(*file);
    });
    connect(main_.get(), &MainWindow::helpRequested, this, &DesktopApplication::showHelp);
    connect(main_.get(), &MainWindow::aboutRequested, this, &DesktopApplication::showAbout);
    connect(main_.get(), &MainWindow::exitRequested, this, &DesktopApplication::exitRequested);
    connect(progress_.get(), &ProgressWindow::cancelRequested, this, [this] { frontend_.stopRequest().request(); });
    connect(main_.get(), &MainWindow::unitsChanged, this, &DesktopApplication::applyUnits);
    connect(main_.get(), &MainWindow::concentrationUnitChanged, this, &DesktopApplication::applyUnits);
    connect(startup_.get(), &StartWindow::closedBeforeNext, this, &DesktopApplication::exitRequested);
    // The main window is first shown after the start window's Next. Closing the start window
    // before that quits.
    connect(startup_.get(), &StartWindow::nextPressed, this, [this] {
        main_->show();
        main_->raise();
        main_->activateWindow();
        main_->applyInitialFocus();
    });
}

DesktopApplication::~DesktopApplication()
{
    // wait(10) returns false while the thread still runs. Processing events between waits lets the
    // worker's calls queued to the window thread, which it waits on, complete, so the thread can
    // reach its end.
    if (worker_) {
        // A run still going holds the windows; let it finish before they go.
        while (!worker_->wait(10))
            QCoreApplication::processEvents();
    }
}

void DesktopApplication::start()
{
    // A missing or unreadable icon file gives a null icon, and the platform's default icon is
    // kept.
    const QIcon icon(QString::fromStdString(session_.file(kApplicationIcon).string()));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    // Every window appears centred on the screen (the main window's size comes from its frames).
    main_->adjustSize();
    for (QWidget* window : std::initializer_list<QWidget*>{progress_.get(), main_.get(), outarea_.get(), outnum_.get(),
                                                           outconc_.get(), outmult_.get(), about_.get(), help_.get(),
                                                           startup_.get(), main_->cocDialog(), main_->decayDialog()}) {
        // Polishing applies the style first, so each window's size is settled before it is
        // centred.
        window->ensurePolished();
        centreOnScreen(window);
    }

    // 1. The progress window, captioned for loading.
    progress_->hideSimulationNumber();
    progress_->setWindowTitle(kLoadingCaption);
    // A maximum of 4 matches the four setValue steps below. The last one comes after the window is
    // hidden again.
    progress_->setMaximum(4);
    progress_->setValue(0);
    progress_->show();
    letWindowsPaint();
    // 2. Steady State on the main window, whose load runs first.
    main_->selectSteadyState();
    // 3. The default batch file.
    main_->setRunFile(QString::fromStdString(session_.file("input.csv").string()));
    // 4. - 7. The viewers' links.
    outarea_->viewer()->link(session_.file(kPlumeWorkbook));
    progress_->setValue(1);
    letWindowsPaint();
    outconc_->viewer()->link(session_.file(kProfileWorkbook));
    progress_->setValue(2);
    letWindowsPaint();
    progress_->setValue(3);  // the main window's Open icon opens whatever txtrunfile names
    letWindowsPaint();
    outnum_->viewer()->link(session_.file(kConceptualModel));
    // 8. Loading is over: the caption every run shows from now on.
    progress_->hide();
    progress_->setWindowTitle(kRunningCaption);
    // 9. - 11. Help file and pictures.
    help_->setHelpFile(session_.file(kHelpFile));
    about_->loadPictures(appFolder());
    startup_->loadPicture(session_.file(kStartupPicture));
    // 12.
    progress_->setValue(4);

    startup_->show();
    startup_->raise();
    startup_->activateWindow();
}

void DesktopApplication::startWork(std::function<RunOutcome()> work, const QString& description,
                                   Replaces replaces, std::function<void()> finish)
{
    // Only one run at a time: a request made while worker_ is set is dropped without a message.
    if (worker_)
        return;
    main_->setRunning(true);
    runDescription_ = description;
    runStarted_ = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    // The frontend's per-run bookkeeping starts afresh here, before any work can report to it.
    frontend_.startRun(replaces == Replaces::Batch);
    // A stop request belongs to the run it was made in: each request starts without one, and
    // the one that stopped it ends with it (below), whatever kind of run it was.
    frontend_.stopRequest().clear();
    // Cancel is offered for the whole run. After this, only windows with a current tag whose kind
    // the run replaces are marked Out of date, so an older Incomplete or Out of date tag is not
    // wrapped again. For example, a profile request marks only the profile window, a batch only
    // the batch window, and Replaces::Nothing none.
    progress_->setCancellable(true);
    // Whatever the windows show now belongs to an earlier run (a profile request replaces only
    // the profile window).
    for (OutputWindow* w : outputWindows())
        if (!w->runTag().isEmpty() && w->runTagIsCurrent() &&
            (replaces == Replaces::AllOutputs || (replaces == Replaces::Profile && w == outconc_.get()) ||
             (replaces == Replaces::Batch && w == outmult_.get())))
            w->setRunTag("Out of date: " + w->runTag() + ". A new run started " + runStarted_ + ".", false);
    // outcome_ is written on the worker thread and read only in the finished handler. Exceptions
    // the request does not handle itself become Failed with their text shown.
    worker_ = QThread::create([this, work = std::move(work)] {
        try {
            outcome_ = work();
        } catch (const std::exception& error) {
            // The requests report every RunError themselves; anything else still reaches the user.
            outcome_ = RunOutcome::Failed;
            frontend_.hideProgress();
            frontend_.showMessage({error.what(), "Error", Buttons::Ok, Icon::Warning});
        }
    });
    // The context object is this, so the handler is queued to the window thread and runs after the
    // thread has ended.
    connect(worker_, &QThread::finished, this, [this, finish = std::move(finish)] {
        // Flushed first, so the finish step and the tagging see everything the run sent towards
        // the windows.
        frontend_.flushPending();
        if (finish)
            finish();
        // deleteLater, because this handler is running from the thread's own signal. Clearing
        // worker_ is what lets the next request start.
        worker_->deleteLater();
        worker_ = nullptr;
        progress_->setCancellable(false);
        frontend_.stopRequest().clear();  // Cancel is no longer offered: nothing can set it again
        // Tagged before endRun, while the set of windows touched in this run is still held by the
        // frontend.
        tagOutputWindows(outcome_);
        frontend_.endRun();
        main_->setRunning(false);
        if (outcome_ == RunOutcome::Cancelled)
            frontend_.showMessage({"The run was cancelled. The files of the application folder are as they were "
                                   "before the run.",
                                   "Run Cancelled", Buttons::Ok, Icon::Information});
        emit runFinished();
    });
    worker_->start();
}

std::vector<OutputWindow*> DesktopApplication::outputWindows() const
{
    return {outarea_.get(), outnum_.get(), outconc_.get(), outmult_.get()};
}

// Only windows the run wrote to are retagged; the others keep their tag, possibly the Out of date
// one from startWork. Completed, or any outcome not named here, gives the plain description marked
// current. Failed, Cancelled and Stopped give a prefixed text marked not current.
void DesktopApplication::tagOutputWindows(RunOutcome outcome)
{
    const std::set<std::string> touched = frontend_.takeTouchedWindows();
    const QString run = runDescription_ + ", run " + runStarted_;
    for (OutputWindow* w : outputWindows()) {
        if (!touched.contains(w->objectName().toStdString()))
            continue;
        if (outcome == RunOutcome::Failed)
            w->setRunTag("Incomplete: " + run + " ended on an error before all its results were written; values "
                         "shown may belong to an earlier run.", false);
        else if (outcome == RunOutcome::Cancelled)
            w->setRunTag("Cancelled: " + run + " was cancelled before its results were complete; the files are as "
                         "before that run, values shown may be partly from it.", false);
        else if (outcome == RunOutcome::Stopped)
            w->setRunTag("Incomplete: " + run + " stopped before all its results were written; values shown may "
                         "belong to an earlier run.", false);
        else
            w->setRunTag(run, true);
    }
}

// Builds the run's description from the inputs as the window shows them, each value followed by
// its unit name in the current unit choice. A transient COC-only plume-area run reads "COC only,
// plume area, transient <time> <unit>; velocity …, COC source …, target …".
QString DesktopApplication::describeRun(const MainWindowInputs& in) const
{
    const UnitChoice u = main_->unitChoice();
    auto value = [&](const char* box) {
        return QString::fromStdString(in[box]) + " " + QString::fromUtf8(unitName(boxQuantity(box), u).data());
    };
    // A batch run is described only by its run file, whatever the other boxes hold.
    if (!in.optrunsingle)
        return "Multiple datasets from " + QString::fromStdString(in["txtrunfile"]);
    // Point or area is read from the main window's current run choices, not from the inputs.
    const bool atPoint = main_->runChoices().RunMode == kRunCocOnlyConcentration;
    QString mode = in.chkDomenico ? (atPoint ? "COC only, concentration at a point" : "COC only, plume area")
                                  : "Single dataset, ethanol two-zone";
    mode += in.opttrans ? ", transient " + value("txttime") : QString(", steady state");
    mode += "; velocity " + value("txtvel") + ", COC source " + value("txtCOCConc") + ", target " + value("txtCOCMCL");
    if (in.ChkDecaySr)
        mode += ", source decay " + value("txtDecaySrCOC");
    return mode;
}

void DesktopApplication::runRequest()
{
    if (worker_ || !main_->checkBeforeRun())
        return;
    rememberRunInputs();
    const MainWindowInputs shown = main_->inputs();
    // lastRecord_ is emptied before the worker fills it, so the finish step never labels results
    // from an earlier run.
    lastRecord_ = {};
    lastRecordIsBatch_ = !shown.optrunsingle;
    // Inputs in model units and the solution are captured by value at request time; later edits in
    // the window do not reach the run. The finish step likewise captures the units and batch flag,
    // so results are labelled as the run was requested.
    startWork([this, inputs = main_->inputsInModelUnits(), solution = main_->solution()] {
        return RunRequestWithSolution(session_, inputs, solution, lastRecord_);
    }, describeRun(shown), shown.optrunsingle ? Replaces::AllOutputs : Replaces::Batch,
              [this, units = main_->unitChoice(), batch = !shown.optrunsingle] { showRunResults(units, batch); });
}

void DesktopApplication::showRunResults(UnitChoice units, bool batch, bool justRun)
{
    const char mark = decimalMark();
    const RunRecord& run = lastRecord_.run;
    if (batch) {
        // The table keeps the lengths it has when no dataset was recorded.
        if (run.datasets.empty())
            return;
        // For a batch, each recorded dataset's Le and plume length are formatted as the numeric
        // window's labels would show them, keyed by dataset number.
        std::map<int, std::pair<QString, QString>> lengths;
        for (const auto& [dataset, results] : run.datasets) {
            const std::vector<LabelText> labels = PlumeLabels(results, run.model, units, mark);
            lengths[dataset] = {QString::fromStdString(LabelOf(labels, "frmoutnum", "lblle")),
                                QString::fromStdString(LabelOf(labels, "frmoutnum", "lbllc"))};
        }
        outmult_->setDatasetLengths(std::move(lengths));
        return;
    }
    // Each label text goes to the QLabel of that name in its registered window. Texts whose window
    // or label is not found are skipped.
    for (const LabelText& l : ResultLabels(lastRecord_, units, mark)) {
        QWidget* window = frontend_.window(l.window);
        auto* label = window ? window->findChild<QLabel*>(QString::fromStdString(l.control)) : nullptr;
        if (!label)
            continue;
        label->setText(QString::fromStdString(l.text));
        label->adjustSize();
        // Only a fresh run marks windows touched, so showing results again without a run leaves
        // their run tags as they are.
        if (justRun)
            frontend_.markTouched(l.window);
    }
}

void DesktopApplication::profileRequest()
{
    // The input check is made only for a single-dataset profile. A batch profile starts without
    // it.
    if (worker_ || (main_->inputs().optrunsingle && !main_->checkBeforeRun()))
        return;
    startProfile(main_->inputsInModelUnits(), main_->solution(),
                 "Concentration vs. distance: " + describeRun(main_->inputs()));
}

void DesktopApplication::startProfile(const MainWindowInputs& model, Solution solution, const QString& description)
{
    // The exact curve is computed by the worker after Domenico's profile and drawn once it ended;
    // until then the chart shows Domenico's profile alone, never an earlier request's exact curve.
    exactProfile_ = {};
    // Cleared up front and set only when this profile completes, so profileOf_ never names inputs
    // other than those of the profile shown.
    profileOf_.reset();
    // Shared by the worker and the finish step. The worker fills it, and it is moved into
    // exactProfile_ only after the thread ended, so the chart never reads it while it is being
    // written.
    auto exact = std::make_shared<ExactProfile>();
    exact->alone = solution == Solution::Exact;
    startWork(
        [this, inputs = model, solution, exact] {
            const RunOutcome outcome = ConcVsDistanceRequest(session_, inputs);
            // The exact solution is computed only for a completed single-dataset profile when the
            // choice is not Domenico. Otherwise the Domenico profile's outcome is returned as it
            // is.
            if (solution == Solution::Domenico || outcome != RunOutcome::Completed || !inputs.optrunsingle)
                return outcome;
            // The distances the Domenico profile just left in state_.ProfileX, so both curves are
            // sampled at the same x values.
            const std::vector<double> distances(state_.ProfileX.begin(), state_.ProfileX.end());
            const ExactRun run = RunExactSolution(inputs, state_.RunMode, distances);
            if (!run.computed) {
                // Zero order (no exact solution) or a failure: said, and Domenico's curve stays alone.
                frontend_.showMessage({run.note, "Exact solution", Buttons::Ok, Icon::Information});
                return outcome;
            }
            for (std::size_t k = 0; k < run.profileX.size(); ++k)
                exact->samples.emplace_back(run.profileX[k], run.profileC[k]);
            exact->le = run.results.Le;
            return outcome;
        },
        description, Replaces::Profile,
        [this, exact, model, solution] {
            if (outcome_ == RunOutcome::Completed)
                profileOf_.emplace(model, solution);
            // With no samples (Domenico chosen, exact not computed, or a failed profile),
            // exactProfile_ stays empty as reset above and the viewer is not refreshed.
            if (!exact->samples.empty()) {
                exactProfile_ = std::move(*exact);
                outconc_->refreshViewer();
            }
        });
}

void DesktopApplication::uncertaintyRequest()
{
    if (worker_)
        return;
    UncertaintySettings settings;
    // Invalid values in the window stop the request with their message before anything is stored
    // in the project.
    try {
        settings = uncertainty_->settings();
    } catch (const std::invalid_argument& e) {
        frontend_.showMessage({e.what(), "Uncertainty", Buttons::Ok, Icon::Warning});
        return;
    }
    // Stored even when the check below then stops the run.
    main_->setUncertainty(settings);  // kept in the project, saved with it
    if (!main_->checkBeforeRun())
        return;
    const Project project = main_->project();
    const bool twoZone = !project.inputs.chkDomenico;
    auto results = std::make_shared<UncertaintyResults>();
    auto written = std::make_shared<QString>();
    uncertainty_->setRunning(true);
    startWork(
        [this, project, results, written] {
            const int runs = project.uncertainty->plan.runs;
            // step keeps progress updates to about 200. For example, 1000 runs gives step 5,
            // updating at 5, 10, …, 1000. Under 400 runs step is 1, so every realisation updates.
            const int step = std::max(1, runs / 200);
            frontend_.setProgressMaximum(runs);
            frontend_.setProgressValue(0);
            frontend_.showProgress();
            UncertaintyHooks hooks;
            hooks.progress = [this, step, runs](int done, int) {
                if (done % step == 0 || done == runs)
                    frontend_.setProgressValue(done);
            };
            // Polled by the run, so Cancel in the progress window ends it between realisations.
            hooks.stopRequested = [this] { return frontend_.stopRequest().requested(); };
            // Written as the realisations come; a cancelled or failed run leaves both files as
            // they were.
            UncertaintyRunResult run;
            try {
                run = RunUncertaintyInto(project, session_.appFolder, hooks);
            } catch (const RunError& e) {
                frontend_.hideProgress();
                frontend_.showMessage({failureMessage(e), "Uncertainty", Buttons::Ok, Icon::Warning});
                return RunOutcome::Failed;
            }
            // Progress is hidden on every return after the run, failed or not.
            frontend_.hideProgress();
            *results = std::move(run.results);
            // Results are kept even for a cancelled run. The finish step shows them whenever at
            // least one realisation ran, naming no files when written is empty.
            if (run.cancelled)
                return RunOutcome::Cancelled;
            // The written files are named only for a completed run.
            const auto csv = session_.file(kUncertaintyCsv);
            const auto workbook = session_.file(kUncertaintyWorkbook);
            *written = QString::fromStdString(csv.string() + ", " + workbook.string());
            return RunOutcome::Completed;
        },
        QString("Uncertainty: %1 realisations").arg(settings.plan.runs), Replaces::Nothing,
        [this, results, written, twoZone, receptor = settings.receptorDistance] {
            uncertainty_->setRunning(false);
            // runs stays 0 when the run failed before any realisation, and nothing is shown then.
            if (results->runs > 0)
                uncertainty_->showResults(*results, twoZone, receptor, *written);
        });
}

void DesktopApplication::timelineRequest()
{
    if (worker_)
        return;
    if (!main_->checkBeforeRun())
        return;
    const Project project = main_->project();
    TimelineRequest request;
    // Times and the optional receptor are read before the run; the receptor is converted from the
    // project's units to model units. A parse error stops the request with its message.
    try {
        request.times = timeline_->times();
        if (const auto receptor = timeline_->receptor())
            request.receptor = toModel(*receptor, Quantity::Length, project.unitChoice());
    } catch (const std::invalid_argument& e) {
        frontend_.showMessage({e.what(), "Plume over Time", Buttons::Ok, Icon::Warning});
        return;
    }
    // Stays empty unless the timeline was computed. The finish step shows results only when it
    // holds a value.
    auto results = std::make_shared<std::optional<TimelineResults>>();
    auto written = std::make_shared<QString>();
    timeline_->setRunning(true);
    startWork(
        [this, project, request, results, written] {
            TimelineHooks hooks;
            hooks.stopRequested = [this] { return frontend_.stopRequest().requested(); };
            try {
                *results = RunPlumeTimeline(project, request, hooks);
                const auto workbook = session_.file("PlumeOverTime.xlsx");
                // Inside the same try, so a RunError while writing the workbook returns Failed
                // with *results already set. The finish step then shows the results with no file
                // named.
                WriteTimelineWorkbook(workbook, **results);
                *written = QString::fromStdString(workbook.string());
            } catch (const RunError& e) {
                frontend_.showMessage({failureMessage(e), "Plume over Time", Buttons::Ok, Icon::Warning});
                return RunOutcome::Failed;
            }
            return RunOutcome::Completed;
        },
        "Plume over time", Replaces::Nothing,
        [this, results, written] {
            timeline_->setRunning(false);
            if (*results)
                timeline_->showResults(**results, *written);
        });
}

void DesktopApplication::calibrateRequest()
{
    if (worker_)
        return;
    const Project project = main_->project();
    CalibrationRequest request;
    request.parameters = calibrate_->parameters();
    request.solution = calibrate_->solution();
    // The calibration checks the frontend's stop request directly, the same one both Cancel
    // buttons set.
    request.stop = &frontend_.stopRequest();
    try {
        // An empty wells-file box leaves request.wells as default-constructed. A read error stops
        // the request before any run starts.
        if (!calibrate_->wellsFile().isEmpty())
            request.wells = readWellsFile(calibrate_->wellsFile().toStdString(), project.unitChoice());
    } catch (const RunError& e) {
        frontend_.showMessage({failureMessage(e), "Calibrate", Buttons::Ok, Icon::Warning});
        return;
    }
    auto results = std::make_shared<std::optional<CalibrationResults>>();
    calibrate_->setRunning(true);
    startWork(
        [this, project, request, results] {
            // RunCancelled is caught first, so a cancel ends as Cancelled without a failure
            // message.
            try {
                *results = RunCalibration(project, request, main_->projectFile().toStdString());
            } catch (const RunCancelled&) {
                return RunOutcome::Cancelled;
            } catch (const RunError& e) {
                frontend_.showMessage({failureMessage(e), "Calibrate", Buttons::Ok, Icon::Warning});
                return RunOutcome::Failed;
            }
            return RunOutcome::Completed;
        },
        "Calibration", Replaces::Nothing,
        [this, results, units = project.unitChoice()] {
            // Units were captured at request time, so results are shown in the units the
            // calibration was started with.
            if (*results)
                calibrate_->showResults(**results, units);
            calibrate_->setRunning(false);
        });
}

// The estimates into the main window's boxes, in its units and with its decimal mark.
void DesktopApplication::acceptCalibration()
{
    const auto& results = calibrate_->results();
    // Only a converged fit is applied; otherwise the boxes are left alone.
    if (!results || !results->fit.converged)
        return;
    for (const FittedParameter& e : results->fit.estimates) {
        // The source-zones scale edits the typed texts rather than model values. For example,
        // factor 2 with txtCOCConc "10" writes "20" with the window's decimal mark, and every zone
        // is scaled by the same factor.
        if (e.parameter == FitParameter::SourceZonesScale) {
            // Every zone's concentration and the source concentration's box, as typed times the factor.
            MainWindowInputs typed = main_->inputs();
            const char mark = decimalMark();
            typed.sourceZones = scaledSourceZones(typed.sourceZones, e.value, mark);
            typed.set("txtCOCConc", boxText(static_cast<float>(toSingle(typed["txtCOCConc"], mark) * e.value),
                                            Quantity::None, {}, mark));
            main_->setInputs(typed);
            continue;
        }
        // Every other parameter goes to the box its site input names, converted into the window's
        // units and formatted with its decimal mark.
        const SiteInput* input = findSiteInputByName(fitParameterName(e.parameter));
        main_->setControlText(QString::fromUtf8(input->control.data(), static_cast<int>(input->control.size())),
                              QString::fromStdString(boxText(static_cast<float>(e.value),
                                                             fitParameterQuantity(e.parameter), main_->unitChoice(),
                                                             decimalMark())));
    }
}

// The intervals as the uncertainty runs' distributions, kept in the project as the uncertainty
// window's own settings are, and shown there.
void DesktopApplication::calibrationAsUncertainty()
{
    const auto& results = calibrate_->results();
    // Ignored while a run is going, as the uncertainty window's Show handler also does not replace
    // its settings then.
    if (!results || !results->fit.converged || worker_)
        return;
    try {
        // Converting the fit can throw; the message is shown and the project's uncertainty
        // settings are left as they were.
        main_->setUncertainty(uncertaintyFromCalibration(main_->project(), results->fit));
    } catch (const std::exception& e) {
        frontend_.showMessage({e.what(), "Calibrate", Buttons::Ok, Icon::Warning});
        return;
    }
    uncertainty_->setSettings(main_->uncertainty());
    uncertainty_->show();
    uncertainty_->raise();
}

void DesktopApplication::showOutputWindow(const QString& name)
{
    frontend_.bringForward(name.toStdString());
}

void DesktopApplication::showPlumeWindow()
{
    // Wells are re-read from the project each time the window is shown, so edited wells appear
    // without a new run.
    outarea_->figure()->setWells(wellPlaces(wellsOf(*main_)));
    outarea_->refreshViewer();
    frontend_.bringForward("frmoutarea");
}

void DesktopApplication::showHelp()
{
    // showContents returns false when the help file cannot be shown, and the message names the
    // path it looked for.
    if (!help_->showContents())
        frontend_.showMessage({"The help file " + help_->helpFile().string() + " was not found.",
                               std::string(kApplicationTitle), Buttons::Ok, Icon::Warning});
}

void DesktopApplication::showAbout()
{
    about_->showAbout(appFolder());
}

}  // namespace kestrava::ui
