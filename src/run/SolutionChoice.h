// "Solution: Domenico (as published) / exact / both": the exact rectangular-source solution run
// beside Domenico's for the window's single runs. Domenico's run is the Run request as it has
// always been; the exact counterpart reads the same inputs into a run state of its own and
// leaves the session's run state, labels and workbooks alone.
#pragma once

#include "core/MainWindowInputs.h"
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

// The window's Run with its "Solution" choice: the Run request as always, then, for a completed
// single-dataset run and a choice of exact or both, the exact run of the same inputs. Its results
// go to the numeric output window's labels (exact: in place of Domenico's; both: after them with
// the relative difference) or, for a point, into a message; a zero-order run or a failure of the
// exact run is said in a message.
RunOutcome RunRequestWithSolution(Session& session, const MainWindowInputs& inputs, Solution solution);

}  // namespace kestrava
