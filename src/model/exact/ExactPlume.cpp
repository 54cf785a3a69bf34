#include "model/exact/ExactPlume.h"

#include "model/solutions/CheckedMath.h"
#include "model/plume/ColumnCount.h"

#include <cmath>

namespace kestrava {
namespace {

using checked::div;
using checked::mul;

// The smallest n in [lo, hi] with reached(n), given that reached is monotone (false ... true) and
// reached(hi) holds.
template <class Reached>
long long firstReached(long long lo, long long hi, Reached&& reached)
{
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (reached(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

// The first x = 1, 2, ..., last with reached(x), or 0. Past the first 4096 ft, every 4096 ft, the
// feet walked go to the front end as progress (maximum: end) and its stop request is heard, as in
// Domenico's length searches; the walk runs on the calling thread.
template <class Reached>
double walkFootByFoot(long long last, double end, Reached&& reached, Frontend* ui)
{
    constexpr long long kAlone = 4096;
    constexpr long long kBlock = 4096;
    bool shown = false;
    double found = 0;
    for (long long x = 1; x <= last; ++x) {
        if (ui && x > kAlone && (x - 1) % kBlock == 0) {
            if (!shown)
                ui->setProgressMaximum(end);
            shown = true;
            ui->setProgressValue(static_cast<double>(x - 1));
            ui->stopRequest().throwIfRequested();
        }
        if (reached(x)) {
            found = static_cast<double>(x);
            break;
        }
    }
    if (shown)
        ui->hideProgress();
    return found;
}

// The first whole foot on the centre line, by galloping (1, 2, 4, ...) and bisection where the
// concentration cannot increase with distance, foot by foot otherwise.
double firstCrossing(const ExactSolution& s, double end, double target, bool monotone, Frontend* ui)
{
    if (!(1 <= end))
        return 0;
    const long long last = static_cast<long long>(std::floor(std::min(end, 9.0e15)));
    auto reached = [&](long long x) { return s.concentration(static_cast<double>(x), 0, 0) <= target; };
    if (!monotone) {
        checkLengthScanDomain(end);  // foot by foot, as Domenico's length search
        return walkFootByFoot(last, end, reached, ui);
    }
    long long passed = 0;  // the farthest foot known to be above the target
    for (long long x = 1;; x *= 2) {
        const long long probe = std::min(x, last);
        if (reached(probe))
            return static_cast<double>(firstReached(passed + 1, probe, reached));
        passed = probe;
        if (probe == last)
            return 0;
    }
}

bool centerlineMonotone(const ExactSite& s) { return s.lambda >= s.Ks; }

// The cells of columns first..last at or above mcl, on the plume grid: per column the rows above
// mcl form an unbroken run from the centre line, found by bisection. A column costs a few dozen
// evaluations, so each is a task of its own on the cores.
long long countColumns(const ExactSolution& s, const RunState& rs, const PlumeGrid& grid, int first, int last,
                       float mcl, Frontend& ui)
{
    struct NoScratch {};
    const auto nRows = static_cast<long long>(grid.Y.size());
    auto column = [&](int i, NoScratch&) -> long long {
        const double x = ColumnDistance(rs.ColSp, i);
        auto below = [&](long long j) { return s.concentration(x, grid.Y[static_cast<std::size_t>(j)], 0) < mcl; };
        if (below(0))
            return 0;
        if (!below(nRows - 1))
            return nRows;
        return firstReached(1, nRows - 1, below);
    };
    return CountColumns<NoScratch>(ui, first, last, nRows, ColumnWork{.columnsPerTask = 1, .cellsCountedAlone = 0},
                                   [&](int, int) { return column; });
}

// Both halves of the plume, in double precision.
double areaOf(const RunState& rs, long long cells) { return 2.0 * static_cast<double>(cells) * rs.ColSp * rs.RowSp; }

// Domenico's plot-width rule with the exact solution: three times the first multiple of 10 ft
// (up to bound) at which the COC at x = v·t/R is at or below the target, else 40 × bound.
double plotWidth(const ExactSolution& s, const RunState& rs, float target, double bound)
{
    const double x = div(mul(rs.SimTime, rs.Vel), rs.RCoc);
    const long long steps = static_cast<long long>(std::floor(bound / 10));
    if (steps < 1)
        return 2 * (20 * bound);
    auto reached = [&](long long k) { return s.concentration(x, 10.0 * static_cast<double>(k), 0) <= target; };
    if (!reached(steps))
        return 2 * (20 * bound);
    return 30.0 * 10.0 * static_cast<double>(firstReached(1, steps, reached));
}

// The plume grid over PlumeLen with the exact plot width (PlotWidth).
PlumeGrid layGrid(RunState& rs, const ExactSolution& plume)
{
    return LayPlumeGrid(
        rs,
        [&] {
            rs.PlotWidth = plotWidth(plume, rs, rs.CocMCL, rs.PlumeLen);
            return rs.PlotWidth;
        },
        rs.PlumeLen);
}

}  // namespace

std::optional<std::string> ExactNotApplicable(const RunState& rs, bool twoZone)
{
    if (!rs.cocFirstOrder() || (twoZone && !rs.ethFirstOrder()))
        return std::string("The exact solution exists for first-order decay only; zero-order decay is run with "
                           "Domenico's solution alone.");
    return std::nullopt;
}

ExactSite ExactCocSite(const RunState& rs, double C0, double lambda)
{
    return {div(rs.Vel, rs.RCoc), rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, lambda, rs.Ys, rs.Zs, C0, rs.Ks,
            ZoneSpreadsOf(rs.Zones)};
}

ExactSite ExactEthanolSite(const RunState& rs)
{
    // The ethanol source never decays.
    return {div(rs.Vel, rs.REth), rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, rs.LamdaEth, rs.Ys, rs.Zs, rs.C0Eth, 0};
}

double ExactFirstCrossing(const ExactSolution& solution, double end, double target, Frontend* ui)
{
    return firstCrossing(solution, end, target, centerlineMonotone(solution.site()), ui);
}

double ExactCocOnlyPoint(const RunState& rs)
{
    return ExactSolution(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc)).concentration(rs.ObsX, rs.ObsY, rs.ObsZ);
}

LengthSearch ExactPlumeSolution::ethanolZone(RunState& rs, Frontend& ui)
{
    rs.Le = ExactFirstCrossing(ExactSolution(ExactEthanolSite(rs), work_), rs.DomainLen, rs.EthTh, &ui);
    return {rs.Le};
}

LengthSearch ExactPlumeSolution::secondZone(RunState& rs, Frontend& ui)
{
    const ExactSolution firstZone(ExactCocSite(rs, rs.C0Coc, 0), work_);
    rs.Cl = firstZone.concentration(rs.Le, 0, 0);
    const double unit = ExactSolution(ExactCocSite(rs, 1, rs.LamdaCoc), work_).concentration(rs.Le, 0, 0);
    rs.Cv = div(rs.Cl, unit);
    const ExactSolution secondZone(ExactCocSite(rs, rs.Cv, rs.LamdaCoc), work_);
    rs.PlumeLen = ExactFirstCrossing(secondZone, rs.DomainLen, rs.CocMCL, &ui);
    return {rs.PlumeLen};
}

LengthSearch ExactPlumeSolution::cocOnlyLength(RunState& rs, Frontend& ui)
{
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc), work_);
    rs.PlumeLen = ExactFirstCrossing(coc, rs.DomainLen, rs.CocMCL, &ui);
    return {rs.PlumeLen};
}

double ExactPlumeSolution::twoZoneArea(RunState& rs, Frontend& ui)
{
    const ExactSolution firstZone(ExactCocSite(rs, rs.C0Coc, 0), work_);
    const ExactSolution secondZone(ExactCocSite(rs, rs.Cv, rs.LamdaCoc), work_);
    const PlumeGrid grid = layGrid(rs, secondZone);
    auto zone = [&](const ExactSolution& s) {
        return [&](int first, int last) { return countColumns(s, rs, grid, first, last, rs.CocMCL, ui); };
    };
    const long long cells = CountTwoZoneCells(rs, ui, grid.nCols, zone(firstZone), zone(secondZone));
    ui.hideProgress();
    return areaOf(rs, cells);
}

double ExactPlumeSolution::cocOnlyArea(RunState& rs, Frontend& ui)
{
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc), work_);
    const PlumeGrid grid = layGrid(rs, coc);
    const long long cells = CountCocOnlyCells(
        ui, grid.nCols, [&](int first, int last) { return countColumns(coc, rs, grid, first, last, rs.CocMCL, ui); });
    ui.hideProgress();
    return areaOf(rs, cells);
}

ExactOutcome RunExactPlume(const RunState& rs, PlumeModel model, Frontend* ui, const ExactWorkLimit* work)
{
    // The run's own state: Domenico's results of the same run stay as they are.
    RunState state = rs;
    state.Le = state.Cl = state.Cv = state.PlumeLen = state.PlotWidth = 0;
    state.PlumeArea = 0;
    SilentFrontend silent;
    ExactPlumeSolution exact(work);
    const PlumeOutcome run = RunPlume(state, ui ? *ui : silent, PlumePolicy{model, RefusedRate::Stop, 0}, exact);
    ExactOutcome out;
    out.stop = run.stop;
    out.results = {state.Le, state.Cl, state.Cv, state.PlumeLen, state.PlotWidth, run.results.plume_area.value_or(0), 0};
    return out;
}

ExactResults ExactCocOnlyArea(const RunState& rs, Frontend* ui, const ExactWorkLimit* work)
{
    return RunExactPlume(rs, PlumeModel::CocOnly, ui, work).results;
}

ExactResults ExactTwoZone(const RunState& rs, Frontend* ui, const ExactWorkLimit* work)
{
    return RunExactPlume(rs, PlumeModel::TwoZone, ui, work).results;
}

}  // namespace kestrava
