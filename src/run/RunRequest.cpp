#include "run/RunRequest.h"

#include "batch/BatchRunner.h"
#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "export/ConcVsDistanceExport.h"
#include "model/solutions/CheckedMath.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/Searches.h"
#include "model/plume/PointRun.h"
#include "model/plume/SourceDecay.h"
#include "run/InputCheck.h"
#include "run/PlumeSequences.h"
#include "run/ReadInputs.h"
#include "run/SourceMassRate.h"

#include <exception>
#include <optional>
#include <string>

namespace kestrava {
namespace {

float boxSingle(const MainWindowInputs& in, const char* box) { return toSingle(in[box], decimalMark()); }

double boxDouble(const MainWindowInputs& in, const char* box) { return toDouble(in[box], decimalMark()); }

// Ks and SimTime as the Run request and the profile request read them after ReadInputs.
void readSourceDecay(RunState& rs, const MainWindowInputs& in)
{
    rs.Ks = sourceDecayRateOf(in, decimalMark());
}

void readSimulationTime(RunState& rs, const MainWindowInputs& in)
{
    // Two independent tests: with neither option selected SimTime keeps its value.
    if (in.optsteady)
        rs.SimTime = 100;
    if (in.opttrans)
        rs.SimTime = boxSingle(in, "txttime");
}

// Hands every event on and keeps the rate the source decay check suggests for the box.
class SuggestionKept : public Frontend {
public:
    explicit SuggestionKept(Frontend& target) : target_(target) { followStopRequest(target); }
    void handle(const FrontendEvent& e) override
    {
        if (const auto* rate = std::get_if<event::SuggestSourceDecayRate>(&e))
            suggestion = rate->text;
        target_.handle(e);
    }
    std::optional<std::string> suggestion;

private:
    Frontend& target_;
};

RunOutcome cocOnlyConcentration(Session& session, const MainWindowInputs& in, RunRecord& record)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;
    record.model = PlumeModel::CocOnly;
    record.cocOnlyResult = CocOnlyResult::Point;

    rs.ObsX = boxSingle(in, "txtx");
    rs.ObsY = boxSingle(in, "txty");
    rs.ObsZ = boxSingle(in, "txtz");

    SuggestionKept check(ui);
    PlumeOutcome point = RunPoint(rs, check);
    record.results = std::move(point.results);
    record.results.suggested_source_decay_rate = check.suggestion;
    record.stop = std::move(point.stop);
    ui.hideProgress();
    if (!record.stop.completed())
        return RunOutcome::Stopped;

    const std::string prompt = "Concentration at (" + formatGeneral(rs.ObsX) + "," + formatGeneral(rs.ObsY) + "," +
                               formatGeneral(rs.ObsZ) + ")" + " ft is equal to " + formatScientific(rs.CObs) + " mg/L";
    ui.showMessage({prompt, "Output for COC/Benzene with No ethanol", Buttons::OkCancel, Icon::Information},
                   MessageKind::ConcentrationAtPoint,
                   {{"x", rs.ObsX}, {"y", rs.ObsY}, {"z", rs.ObsZ}, {"concentration", rs.CObs}});
    return RunOutcome::Completed;
}

RunOutcome multipleDatasets(Session& session, const MainWindowInputs& in, RunRecord& record)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;
    const BatchRequest request{in["txtrunfile"], in["txtLd"]};
    // Each dataset's results go to the record as it is taken over; the last one's stand for the
    // batch where a face shows one plume.
    auto shown = [&](PlumeModel model) {
        record.model = model;
        return BatchExecution{.threads = 0, .datasetResults = [&record](int number, const Results& results) {
                                  record.results = results;
                                  record.plume = true;
                                  record.datasets[number] = results;
                              }};
    };

    if (rs.RunMode == kRunCocOnlyArea) {
        RunBatchCocOnly(session, request, shown(PlumeModel::CocOnly));
        ui.hideProgress();
    } else if (rs.RunMode == kRunCocOnlyConcentration) {
        ui.showMessage({"Multiple Datasets Option can be used for Estimating Area Only. Check the 'COC Only [No "
                        "Ethanol]' option and click on AREA. Press OK to continue.",
                        "Information", Buttons::Ok, Icon::Information});
        ui.hideProgress();
    }
    if (rs.RunMode == kRunTwoZone) {
        RunBatchTwoZone(session, request, shown(PlumeModel::TwoZone));
        ui.hideProgress();
    }
    return RunOutcome::Completed;
}

RunOutcome singleDataset(Session& session, const MainWindowInputs& in, RunRecord& record)
{
    RunState& rs = session.state;
    // An impossible input (a negative rate, concentration, size or dispersivity) would give a
    // result that looks computed: refused before the run reads or writes anything.
    refuseOutOfRange(in, rs.RunMode == kRunCocOnlyConcentration, decimalMark());
    ReadInputs(rs, in);
    readSourceDecay(rs, in);
    readSimulationTime(rs, in);

    if (in.chkDomenico && rs.RunMode == kRunCocOnlyConcentration)
        return cocOnlyConcentration(session, in, record);
    RunPlumeSequence(session, in.chkDomenico ? PlumeModel::CocOnly : PlumeModel::TwoZone, record);
    if (!record.stop.completed())
        return RunOutcome::Stopped;
    session.ui.openOutputMenu();
    return RunOutcome::Completed;
}

// Runs a request under the failure handler: every RunError of what it calls ends it here, and
// a stop request ends it as cancelled. A stop requested before the request starts is forgotten,
// and one that stopped it ends with it: the next request of any kind is not stopped by it.
template <class Request>
RunOutcome guarded(Session& session, Request&& request, RunRecord& record)
{
    const RunState before = session.state;
    session.ui.stopRequest().clear();
    auto failed = [&](const RunError& error) {
        ReportFailure(session, error);
        record.stop = {.kind = StopKind::Failed, .error_number = error.number(), .text = session.state.ErrMsg};
        return RunOutcome::Failed;
    };
    try {
        return request();
    } catch (const RunCancelled&) {
        EndCancelledRun(session, before);
        record.stop = {.kind = StopKind::Cancelled};
        session.ui.stopRequest().clear();
        return RunOutcome::Cancelled;
    } catch (const RunError& error) {
        return failed(error);
    } catch (const std::bad_alloc&) {
        return failed(RunError(7, "Out of memory"));
    } catch (const std::exception& e) {
        return failed(RunError(51, std::string("Internal error: ") + e.what()));
    }
}

RunOutcome concVsDistance(Session& session, const MainWindowInputs& in, RunRecord& record)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;

    rs.DomainLen = boxDouble(in, "txtLd");
    if (!in.optrunsingle) {
        ui.showMessage({"This output is only provided for single dataset option", " Not Available", Buttons::Ok,
                        Icon::Information});
        return RunOutcome::Stopped;
    }
    refuseOutOfRange(in, false, decimalMark());
    readSimulationTime(rs, in);
    ReadInputs(rs, in);
    readSourceDecay(rs, in);

    if (in.chkDomenico) {
        record.model = PlumeModel::CocOnly;
        SuggestionKept check(ui);
        CheckSourceDecay(rs, check);
        record.results.suggested_source_decay_rate = check.suggestion;
        record.results.source_decay_bound = rs.KsMax;
        if (rs.Ks > rs.KsMax)
            return RunOutcome::Stopped;
        // The profile length comes from a source that does not decay; the samples use Ks.
        const Decay coc = CocDecay(rs);
        if (!FindLength(rs, ui, rs.RCoc, rs.SimTime, coc, rs.C0Coc, rs.CocMCL, 0).found())
            return RunOutcome::Stopped;
        // The zero-order profile stops at the plume length.
        const double end = IsFirstOrder(coc) ? 1.1 * rs.PlumeLen : rs.PlumeLen;
        ExportConcVsDistance(session, rs.SimTime, rs.C0Coc, rs.C0Coc, Rate(coc), end, end);
        rs.PlumeLen = 0;
        return RunOutcome::Completed;
    }
    if (rs.PlumeLen == 0) {
        ui.showMessage({"Run the model first before Using this option!", "Error", Buttons::Ok, Icon::Error});
        return RunOutcome::Stopped;
    }
    ExportConcVsDistance(session, rs.SimTime, rs.C0Coc, rs.Cv, 0, rs.PlumeLen, rs.Le);
    return RunOutcome::Completed;
}

}  // namespace

RunOutcome RunRequest(Session& session, const MainWindowInputs& inputs, RunRecord& record)
{
    record = RunRecord{};
    // Before the guard: a cancelled run keeps the choices, as it keeps the window's texts.
    ApplyRunChoices(session.state, inputs);
    return guarded(
        session,
        [&] {
            session.state.DomainLen = boxDouble(inputs, "txtLd");
            session.ui.showProgress();
            return inputs.optrunsingle ? singleDataset(session, inputs, record)
                                       : multipleDatasets(session, inputs, record);
        },
        record);
}

RunOutcome RunRequest(Session& session, const MainWindowInputs& inputs)
{
    RunRecord record;
    return RunRequest(session, inputs, record);
}

RunOutcome ConcVsDistanceRequest(Session& session, const MainWindowInputs& inputs, RunRecord& record)
{
    record = RunRecord{};
    ApplyRunChoices(session.state, inputs);
    return guarded(session, [&] { return concVsDistance(session, inputs, record); }, record);
}

RunOutcome ConcVsDistanceRequest(Session& session, const MainWindowInputs& inputs)
{
    RunRecord record;
    return ConcVsDistanceRequest(session, inputs, record);
}

void ReportFailure(Session& session, const RunError& error)
{
    // Files and workbooks the run had open were closed while the failure unwound the stack.
    session.state.ErrMsg = failureMessage(error);
    session.ui.setBusy(false);
    session.ui.hideProgress();
    session.ui.showMessage({session.state.ErrMsg, "Error", Buttons::Ok, Icon::Warning});
}

void EndCancelledRun(Session& session, const RunState& before)
{
    // Files and workbooks the run was writing were discarded while the stop unwound the stack.
    session.state = before;
    session.ui.setBusy(false);
    session.ui.hideSimulationNumber();
    session.ui.hideProgress();
}

void LoadMainWindow(Session& session, const MainWindowInputs& inputs)
{
    RunState& rs = session.state;
    try {
        rs.LamdaEth = boxSingle(inputs, "txtEthlamda");
        rs.EthOrder = 1;
        rs.LamdaCoc = boxSingle(inputs, "txtCOCLamda");
        rs.CocOrder = 1.0f;
        rs.Ks = 0;
        rs.RunMode = kRunTwoZone;
        EnsureConcVsDistanceWorkbook(session.appFolder);
    } catch (const RunError& error) {
        rs.ErrMsg = failureMessage(error);
        session.ui.showMessage({rs.ErrMsg, "Error", Buttons::Ok, Icon::Warning});
    }
}

void LoadMainWindowFiles(Session& session)
{
    try {
        EnsureConcVsDistanceWorkbook(session.appFolder);
    } catch (const RunError& error) {
        session.ui.showMessage({failureMessage(error), "Error", Buttons::Ok, Icon::Warning});
    }
}

float CalculateVelocity(const MainWindowInputs& inputs)
{
    const float k = boxSingle(inputs, "txtK");
    const float i = boxSingle(inputs, "txtgrad");
    const float n = boxSingle(inputs, "txtn");
    return checked::div(checked::mul(k, i), n);
}

}  // namespace kestrava
