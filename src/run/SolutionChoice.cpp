/*
 * Runs the exact rectangular-source solution beside Domenico's for single runs and reports the
 * difference. RunRequestWithSolution first runs the ordinary Run request. Only after a completed
 * single-dataset run with a choice other than Domenico does it call RunExactSolution. That
 * function reads a run state of its own from the inputs and returns results, or a note saying why
 * there are none, instead of throwing. An exact point concentration is then shown in a message,
 * beside Domenico's value and the relative difference when both are chosen.
 */
#include "run/SolutionChoice.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "run/ReadInputs.h"

namespace kestrava {


std::optional<double> relativeDifference(double exact, double domenico)
{
    // A zero Domenico value gives no difference instead of an infinite or NaN ratio.
    if (domenico == 0)
        return std::nullopt;
    return (exact - domenico) / domenico;
}

std::string differenceText(double exact, double domenico, char mark)
{
    const auto d = relativeDifference(exact, domenico);
    if (!d)
        return "";
    // Example: exact 1.05 and Domenico 1.00 give d = 0.05, written as " (+" then 100 × 0.05 = 5 in
    // fixed format, then " %)". A negative d gets no "+" and keeps the minus sign from formatting.
    return std::string(" (") + (*d >= 0 ? "+" : "") + formatFixed(100 * *d, mark) + " %)";
}

ExactRun RunExactSolution(const MainWindowInputs& in, std::int32_t runMode, const std::vector<double>& profileX,
                          Frontend* ui)
{
    ExactRun run;
    const bool cocOnly = in.chkDomenico;
    // The kind is set before the try, so a failure or cancel still says which run it was. COC only
    // gives Point only for kRunCocOnlyConcentration and Area for every other mode.
    run.kind = !cocOnly ? ExactRun::Kind::TwoZone
                        : (runMode == kRunCocOnlyConcentration ? ExactRun::Kind::Point : ExactRun::Kind::Area);
    try {
        const char mark = decimalMark();
        RunState rs = ReadSingleRunState(in);
        // When the exact solution does not apply, computed stays false and the reason becomes the
        // note.
        if (auto why = ExactNotApplicable(rs, !cocOnly)) {
            run.note = *why;
            return run;
        }
        ExactResults& r = run.results;
        switch (run.kind) {
        case ExactRun::Kind::Point:
            // Only the point kind reads the observation coordinates, in the window's decimal mark
            // and in single precision.
            rs.ObsX = toSingle(in["txtx"], mark);
            rs.ObsY = toSingle(in["txty"], mark);
            rs.ObsZ = toSingle(in["txtz"], mark);
            r.CObs = ExactCocOnlyPoint(rs);
            break;
        case ExactRun::Kind::Area:
            r = ExactCocOnlyArea(rs, ui);
            break;
        case ExactRun::Kind::TwoZone:
            r = ExactTwoZone(rs, ui);
            break;
        }
        if (!profileX.empty()) {
            // With Le = 100 in two zones, x = 80 is sampled from the real source with no COC
            // decay, and x = 120 from the exact virtual source Cv with the COC rate. COC only
            // samples every x from the real source with its decay rate.
            const ExactSolution real(ExactCocSite(rs, rs.C0Coc, cocOnly ? rs.LamdaCoc : 0.0));
            const ExactSolution virtualSource(ExactCocSite(rs, r.Cv, rs.LamdaCoc));
            for (double x : profileX) {
                const bool firstZone = cocOnly || x <= r.Le;
                run.profileX.push_back(x);
                run.profileC.push_back((firstZone ? real : virtualSource).concentration(x, 0, 0));
            }
        }
        // Set last, so any throw above leaves computed false.
        run.computed = true;
    } catch (const RunError& e) {
        run.note = failureMessage(e);
    } catch (const RunCancelled&) {
        const ExactRun::Kind kind = run.kind;
        // Everything computed so far is dropped and only the kind is kept, so a cancel never
        // leaves partial results.
        run = ExactRun{};  // no partial results
        run.kind = kind;
        run.cancelled = true;
        if (ui)
            ui->stopRequest().clear();  // the stop ends with the run it stopped
        run.note = "Stopped on request before the exact results were complete; Domenico's results stand.";
    }
    return run;
}

RunOutcome RunRequestWithSolution(Session& session, const MainWindowInputs& inputs, Solution solution,
                                  SolutionRecord& record)
{
    // Reset first, so nothing from a previous call survives a failed or stopped run.
    record = SolutionRecord{};
    const RunOutcome outcome = RunRequest(session, inputs, record.run);
    // Batches and runs that did not complete keep only Domenico's record, and solution stays
    // empty.
    if (outcome != RunOutcome::Completed || !inputs.optrunsingle)
        return outcome;
    record.solution = solution;
    if (solution == Solution::Domenico)
        return outcome;
    const RunState& rs = session.state;
    Frontend& ui = session.ui;
    // No profile distances are passed. Sharing the session's front end lets its stop request
    // cancel the exact searches.
    const ExactRun& exact = record.exact.emplace(RunExactSolution(inputs, rs.RunMode, {}, &ui));
    if (!exact.computed) {
        ui.showMessage({exact.note, "Exact solution", Buttons::Ok, Icon::Information});
        return outcome;
    }
    // Only a point run gets a message here; area and two-zone results stay in the record for the
    // faces to show.
    if (exact.kind == ExactRun::Kind::Point) {
        const ExactResults& e = exact.results;
        std::string prompt = "Exact solution: concentration at (" + formatGeneral(rs.ObsX) + "," +
                             formatGeneral(rs.ObsY) + "," + formatGeneral(rs.ObsZ) + ") ft is equal to " +
                             formatScientific(e.CObs) + " mg/L";
        if (solution == Solution::Both)
            prompt += "; Domenico: " + formatScientific(rs.CObs) + " mg/L" + differenceText(e.CObs, rs.CObs);
        ui.showMessage({prompt, "Output for COC/Benzene with No ethanol", Buttons::OkCancel, Icon::Information});
    }
    return outcome;
}

RunOutcome RunRequestWithSolution(Session& session, const MainWindowInputs& inputs, Solution solution)
{
    SolutionRecord record;
    return RunRequestWithSolution(session, inputs, solution, record);
}

}  // namespace kestrava
