#include "run/SolutionChoice.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "run/ReadInputs.h"
#include "run/ResultLabels.h"

namespace kestrava {


std::optional<double> relativeDifference(double exact, double domenico)
{
    if (domenico == 0)
        return std::nullopt;
    return (exact - domenico) / domenico;
}

ExactRun RunExactSolution(const MainWindowInputs& in, std::int32_t runMode, const std::vector<double>& profileX,
                          Frontend* ui)
{
    ExactRun run;
    const bool cocOnly = in.chkDomenico;
    run.kind = !cocOnly ? ExactRun::Kind::TwoZone
                        : (runMode == kRunCocOnlyConcentration ? ExactRun::Kind::Point : ExactRun::Kind::Area);
    try {
        const char mark = decimalMark();
        RunState rs = ReadSingleRunState(in);
        if (auto why = ExactNotApplicable(rs, !cocOnly)) {
            run.note = *why;
            return run;
        }
        ExactResults& r = run.results;
        switch (run.kind) {
        case ExactRun::Kind::Point:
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
            const ExactSolution real(ExactCocSite(rs, rs.C0Coc, cocOnly ? rs.LamdaCoc : 0.0));
            const ExactSolution virtualSource(ExactCocSite(rs, r.Cv, rs.LamdaCoc));
            for (double x : profileX) {
                const bool firstZone = cocOnly || x <= r.Le;
                run.profileX.push_back(x);
                run.profileC.push_back((firstZone ? real : virtualSource).concentration(x, 0, 0));
            }
        }
        run.computed = true;
    } catch (const RunError& e) {
        run.note = failureMessage(e);
    } catch (const RunCancelled&) {
        const ExactRun::Kind kind = run.kind;
        run = ExactRun{};  // no partial results
        run.kind = kind;
        run.cancelled = true;
        if (ui)
            ui->stopRequest().clear();  // the stop ends with the run it stopped
        run.note = "Stopped on request before the exact results were complete; Domenico's results stand.";
    }
    return run;
}

namespace {

std::string differenceText(double exact, double domenico)
{
    const auto d = relativeDifference(exact, domenico);
    if (!d)
        return "";
    return std::string(" (") + (*d >= 0 ? "+" : "") + formatFixed(100 * *d) + " %)";
}

// The numeric and plume windows name the solution their numbers come from. The plume window's
// figure and grid spacings are Domenico's grid whatever the choice: beside an exact run it
// gives both areas, each named.
void nameSolutions(Frontend& ui, const std::string& numeric, const std::string& plume)
{
    ui.setLabel("frmoutnum", "lblsolution", "Solution: " + numeric);
    ui.setLabel("frmoutarea", "lblsolution", "Solution: " + plume);
}

}  // namespace

RunOutcome RunRequestWithSolution(Session& session, const MainWindowInputs& inputs, Solution solution)
{
    const RunOutcome outcome = RunRequest(session, inputs);
    if (outcome != RunOutcome::Completed || !inputs.optrunsingle)
        return outcome;
    const std::string domenico(solutionCaption(Solution::Domenico));
    if (solution == Solution::Domenico) {
        nameSolutions(session.ui, domenico, domenico);
        return outcome;
    }
    const RunState& rs = session.state;
    Frontend& ui = session.ui;
    const ExactRun exact = RunExactSolution(inputs, rs.RunMode, {}, &ui);
    if (!exact.computed) {
        ui.showMessage({exact.note, "Exact solution", Buttons::Ok, Icon::Information});
        const std::string alone = domenico + "; the exact solution was not computed: " + exact.note;
        nameSolutions(ui, alone, alone);
        return outcome;
    }
    const ExactResults& e = exact.results;
    if (exact.kind == ExactRun::Kind::Point) {
        std::string prompt = "Exact solution: concentration at (" + formatGeneral(rs.ObsX) + "," +
                             formatGeneral(rs.ObsY) + "," + formatGeneral(rs.ObsZ) + ") ft is equal to " +
                             formatScientific(e.CObs) + " mg/L";
        if (solution == Solution::Both)
            prompt += "; Domenico: " + formatScientific(rs.CObs) + " mg/L" + differenceText(e.CObs, rs.CObs);
        ui.showMessage({prompt, "Output for COC/Benzene with No ethanol", Buttons::OkCancel, Icon::Information});
        return outcome;
    }
    // One label: the exact value alone, or Domenico's label followed by the exact value.
    const bool both = solution == Solution::Both;
    auto label = [&](const char* control, const std::string& domenicoText, const std::string& exactText, double ev,
                     double dv) {
        ui.setLabel("frmoutnum", control,
                    both ? domenicoText + " | exact " + exactText + differenceText(ev, dv) : exactText);
    };
    const bool twoZone = exact.kind == ExactRun::Kind::TwoZone;
    const std::string area = AreaLabelText(static_cast<float>(e.PlumeArea));
    label("lblarea", AreaLabelText(rs.PlumeArea), area, e.PlumeArea, rs.PlumeArea);
    // The plume window's figure is drawn from Domenico's grid: its area label gives both, each named.
    ui.setLabel("frmoutarea", "lblarea",
                AreaLabelText(rs.PlumeArea) + " | exact " + area + differenceText(e.PlumeArea, rs.PlumeArea));
    nameSolutions(ui, std::string(solutionCaption(solution)),
                  "the figure and grid spacings are Domenico's (as published); the area is given for Domenico | "
                  "exact");
    auto length = [&](double v) { return (twoZone ? formatStandard(v) : formatGeneral(v)) + " ft"; };
    label("lbllc", length(rs.PlumeLen), length(e.PlumeLen), e.PlumeLen, rs.PlumeLen);
    if (twoZone) {
        label("lblle", formatStandard(rs.Le) + " ft", formatStandard(e.Le) + " ft", e.Le, rs.Le);
        label("lblcl", formatScientific(rs.Cl) + " mg/L", formatScientific(e.Cl) + " mg/L", e.Cl, rs.Cl);
        label("lblcv", formatScientific(rs.Cv) + " mg/L", formatScientific(e.Cv) + " mg/L", e.Cv, rs.Cv);
    }
    return outcome;
}

}  // namespace kestrava
