// The plume runs with the exact solution in place of Domenico's: the plume run's chain, stops and
// grid (PlumeRun.h, PlumeGrid.h, ColumnCount.h) with the exact solution's centre-line length searches, plot
// width and column counts, over the run state's inputs. The run state is only read; the results
// come back in their own record, so Domenico's results of the same run stay as they are.
//
// Every search keeps the rule of Domenico's searches (the first whole foot from 1 ft at which the
// centre-line concentration is at or below the target; grid cells at or above it), but brackets
// and bisects where the concentration is provably monotone, so it returns the same foot and the
// same cell count with a few dozen evaluations instead of one per foot or cell:
// - along the centre line when λ >= Ks: the integral is E[G(T_x); T_x <= t] for the first-passage
//   time T_x of the drifting, dispersing particle to x (stochastically increasing in x) and a
//   weight G(τ) = e^(−(λ − Ks)·τ)·Y(τ)·Z(τ) that never increases with τ on the centre line;
//   otherwise (a source decaying faster than the plume biodegrades) foot by foot;
// - across the flow always: each transverse factor never increases with |y|.
//
// With a front end, the long loops hear its stop request (RunCancelled); a foot-by-foot walk past
// its first few thousand feet reports the feet walked, and the area count its columns, as
// progress, as Domenico's searches and count do. Without one they show nothing and run to their
// end.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/exact/ExactSolution.h"
#include "model/plume/PlumeRun.h"

#include <optional>
#include <string>

namespace kestrava {

struct ExactResults {
    double Le = 0;         // ethanol zone length, whole feet (two-zone runs)
    double Cl = 0;         // COC on the centre line at Le, mg/L
    double Cv = 0;         // virtual source of the second zone, mg/L
    double PlumeLen = 0;   // whole feet; 0 when the target is not reached within the domain
    double PlotWidth = 0;  // ft
    double PlumeArea = 0;  // sq ft
    double CObs = 0;       // COC at the observation point, mg/L
};

// Why the exact solution does not apply to this run (a zero-order rate), or nothing.
std::optional<std::string> ExactNotApplicable(const RunState& rs, bool twoZone);

// The first whole foot x = 1, 2, ... (x <= end) at which C(x, 0, 0) <= target; 0 when none.
double ExactFirstCrossing(const ExactSolution& solution, double end, double target, Frontend* ui = nullptr);

// The COC at the observation point (ObsX, ObsY, ObsZ).
double ExactCocOnlyPoint(const RunState& rs);

// The exact solution as the plume run's solution. It has no closed-form bound of the source
// decay rate, so its runs are not checked and their stops show nothing; its area is in double
// precision.
class ExactPlumeSolution final : public PlumeSolution {
public:
    explicit ExactPlumeSolution(const ExactWorkLimit* work = nullptr) : work_(work) {}
    LengthSearch ethanolZone(RunState& rs, Frontend& ui) override;
    LengthSearch secondZone(RunState& rs, Frontend& ui) override;
    LengthSearch cocOnlyLength(RunState& rs, Frontend& ui) override;
    double twoZoneArea(RunState& rs, Frontend& ui) override;
    double cocOnlyArea(RunState& rs, Frontend& ui) override;
    bool boundsSourceDecay() const override { return false; }

private:
    const ExactWorkLimit* work_;
};

// An exact run of the model: its results and how it ended (the end of the domain for ethanol or
// the COC, no COC in the second zone, or completed). With a front end, its stop request ends the
// long searches and the area count (RunCancelled), and they report their progress there.
struct ExactOutcome {
    Stop stop;
    ExactResults results;
};
ExactOutcome RunExactPlume(const RunState& rs, PlumeModel model, Frontend* ui = nullptr,
                           const ExactWorkLimit* work = nullptr);

// COC only: PlumeLen (target CocMCL within DomainLen), PlotWidth and PlumeArea; the area is
// left 0 when the length is not reached.
// With a work limit, every evaluation spends from it (ExactWorkExceeded past it).
ExactResults ExactCocOnlyArea(const RunState& rs, Frontend* ui = nullptr, const ExactWorkLimit* work = nullptr);

// Two zones: Le (ethanol at EthTh), Cl = exact COC without biodegradation at Le, Cv = Cl over the
// exact unit-source value with the COC's rate at Le, the second zone's length and the area
// (columns up to Le from the real source, beyond from Cv with the COC's rate).
ExactResults ExactTwoZone(const RunState& rs, Frontend* ui = nullptr, const ExactWorkLimit* work = nullptr);

// The sites of the COC and of ethanol as the run state describes them.
ExactSite ExactCocSite(const RunState& rs, double C0, double lambda);
ExactSite ExactEthanolSite(const RunState& rs);

}  // namespace kestrava
