// "Solution: Domenico (as published) / exact / both": the exact rectangular-source solution run
// beside Domenico's for the window's single runs. Domenico's run is the Run request as it has
// always been; the exact counterpart reads the same inputs into a run state of its own and
// leaves the session's run state, labels and workbooks alone.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/NumberFormat.h"
#include "core/RunState.h"
#include "core/Session.h"
#include "model/exact/ExactPlume.h"
#include "run/RunRequest.h"
#include "run/Solution.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

// The exact counterpart of one single-dataset run.
struct ExactRun {
    enum class Kind { Area, Point, TwoZone };
    Kind kind = Kind::TwoZone;
    bool computed = false;  // false: not applicable (zero order), failed or stopped; `note` says why
    bool cancelled = false;  // stopped on the front end's stop request before its results were complete
    std::string note;
    ExactResults results;
    // The centre-line profile at the given distances (COC only: one zone from the real source;
    // two zones: the real source up to the exact Le, the virtual source Cv beyond).
    std::vector<double> profileX;
    std::vector<double> profileC;
};

// Reads the window's inputs as the Run request does (DomainLen, ReadInputs, Ks, SimTime) and
// computes the exact results of the run the window asks for: COC only (`chkDomenico`) at a point
// (runMode kRunCocOnlyConcentration) or its area, otherwise the two-zone run. Profile distances,
// when given, are sampled too. Never throws for bad inputs: a RunError becomes the note. With a
// front end, its stop request stops the long searches (cancelled, with a note) and a long
// foot-by-foot walk shows its progress there.
ExactRun RunExactSolution(const MainWindowInputs& inputs, std::int32_t runMode,
                          const std::vector<double>& profileX = {}, Frontend* ui = nullptr);

// (exact − Domenico) / Domenico; nothing when Domenico's value is 0.
std::optional<double> relativeDifference(double exact, double domenico);
// The relative difference as the results give it beside both values: " (+1.23 %)"; "" for none.
std::string differenceText(double exact, double domenico, char mark = decimalMark());

// A Run with its "Solution" choice: what the faces show of it (run/ResultLabels formats it).
struct SolutionRecord {
    RunRecord run;
    // The solution the results are named by: set once a completed single-dataset run applied
    // the choice.
    std::optional<Solution> solution;
    // The exact counterpart (exact or both), computed or with the note why it was not.
    std::optional<ExactRun> exact;
};

// The window's Run with its "Solution" choice: the Run request as always, then, for a completed
// single-dataset run and a choice of exact or both, the exact run of the same inputs, recorded
// beside Domenico's (exact: shown in place of Domenico's; both: after them with the relative
// difference). An exact point concentration is said in a message, as is a zero-order run or a
// failure of the exact run.
RunOutcome RunRequestWithSolution(Session& session, const MainWindowInputs& inputs, Solution solution,
                                  SolutionRecord& record);
RunOutcome RunRequestWithSolution(Session& session, const MainWindowInputs& inputs, Solution solution);

}  // namespace kestrava
