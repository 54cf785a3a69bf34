#include "run/SolutionChoice.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "run/ReadInputs.h"

namespace kestrava {

std::optional<Solution> parseSolution(std::string_view text)
{
    if (text == "domenico")
        return Solution::Domenico;
    if (text == "exact")
        return Solution::Exact;
    if (text == "both")
        return Solution::Both;
    return std::nullopt;
}

std::string_view toString(Solution solution)
{
    switch (solution) {
    case Solution::Domenico: return "domenico";
    case Solution::Exact: return "exact";
    case Solution::Both: break;
    }
    return "both";
}

std::optional<double> relativeDifference(double exact, double domenico)
{
    if (domenico == 0)
        return std::nullopt;
    return (exact - domenico) / domenico;
}

ExactRun RunExactSolution(const MainWindowInputs& in, std::int32_t runMode, const std::vector<double>& profileX)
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
            r = ExactCocOnlyArea(rs);
            break;
        case ExactRun::Kind::TwoZone:
            r = ExactTwoZone(rs);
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
    }
    return run;
}

}  // namespace kestrava
