#include "model/exact/ExactPlume.h"

#include "core/Rounding.h"
#include "model/solutions/CheckedMath.h"
#include "model/plume/Parallel.h"
#include "model/plume/Searches.h"

#include <cmath>
#include <vector>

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

// X(i) = ColSp/2 + (i - 1)·ColSp and Y(j) = (j - 1)·RowSp in single precision, as Domenico's grid.
float columnDistance(float colSp, int i) { return checked::add(colSp / 2, mul(static_cast<float>(i - 1), colSp)); }

struct ExactGrid {
    int nCols = 0;
    int nRows = 0;
};

ExactGrid layGrid(const RunState& rs, double plotWidth, double plumeLen)
{
    const std::int32_t nCols = toInt32(div(plumeLen, rs.ColSp));
    const std::int16_t rowsBeyondCentre = toInt16(div(plotWidth, rs.RowSp));
    return {nCols + 1, rowsBeyondCentre + 1};
}

// Cells at or above mcl in columns first..last: per column the rows above mcl form an unbroken
// run from the centre line, found by bisection. Columns are counted in parallel; the sum is the
// same for any number of threads. A stop request is heard before each column (a column costs a
// few dozen evaluations, a grid may have millions of columns).
long long countColumns(const ExactSolution& s, const RunState& rs, int first, int last, int nRows, float mcl,
                       Frontend* ui)
{
    if (last < first)
        return 0;
    auto column = [&](int i) -> long long {
        if (ui)
            ui->stopRequest().throwIfRequested();
        const double x = columnDistance(rs.ColSp, i);
        auto below = [&](long long j) {
            const float y = mul(static_cast<float>(j), rs.RowSp);  // row j + 1
            return s.concentration(x, y, 0) < mcl;
        };
        if (below(0))
            return 0;
        if (!below(nRows - 1))
            return nRows;
        return firstReached(1, nRows - 1, below);
    };
    return parallel::sumOver(first, last, column);
}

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

ExactResults ExactCocOnlyArea(const RunState& rs, Frontend* ui, const ExactWorkLimit* work)
{
    ExactResults r;
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc), work);
    r.PlumeLen = ExactFirstCrossing(coc, rs.DomainLen, rs.CocMCL, ui);
    if (r.PlumeLen == 0)
        return r;
    r.PlotWidth = plotWidth(coc, rs, rs.CocMCL, r.PlumeLen);
    const ExactGrid grid = layGrid(rs, r.PlotWidth, r.PlumeLen);
    const long long cells = countColumns(coc, rs, 1, grid.nCols, grid.nRows, rs.CocMCL, ui);
    r.PlumeArea = 2.0 * static_cast<double>(cells) * rs.ColSp * rs.RowSp;
    return r;
}

ExactResults ExactTwoZone(const RunState& rs, Frontend* ui, const ExactWorkLimit* work)
{
    ExactResults r;
    const ExactSolution ethanol(ExactEthanolSite(rs), work);
    r.Le = ExactFirstCrossing(ethanol, rs.DomainLen, rs.EthTh, ui);
    if (r.Le == 0)
        return r;
    // Inside the ethanol zone the COC does not biodegrade; the second zone's virtual source Cv
    // reproduces Cl at Le with the COC's own rate.
    const ExactSolution firstZone(ExactCocSite(rs, rs.C0Coc, 0), work);
    r.Cl = firstZone.concentration(r.Le, 0, 0);
    const double unit = ExactSolution(ExactCocSite(rs, 1, rs.LamdaCoc), work).concentration(r.Le, 0, 0);
    r.Cv = div(r.Cl, unit);
    const ExactSolution secondZone(ExactCocSite(rs, r.Cv, rs.LamdaCoc), work);
    r.PlumeLen = ExactFirstCrossing(secondZone, rs.DomainLen, rs.CocMCL, ui);
    if (r.PlumeLen == 0 || r.PlumeLen <= r.Le)
        return r;  // no COC in the second zone: no area
    r.PlotWidth = plotWidth(secondZone, rs, rs.CocMCL, r.PlumeLen);
    const ExactGrid grid = layGrid(rs, r.PlotWidth, r.PlumeLen);
    const int k = std::min<int>(toInt16(div(r.Le, rs.ColSp)), grid.nCols);
    const long long cells = countColumns(firstZone, rs, 1, k, grid.nRows, rs.CocMCL, ui) +
                            countColumns(secondZone, rs, k + 1, grid.nCols, grid.nRows, rs.CocMCL, ui);
    r.PlumeArea = 2.0 * static_cast<double>(cells) * rs.ColSp * rs.RowSp;
    return r;
}

}  // namespace kestrava
