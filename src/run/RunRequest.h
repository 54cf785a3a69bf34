// The main window's commands: the Run request (single runs and batches), the centerline-profile
// request, the window's load and the velocity calculation. The Run request and the profile
// request catch every RunError of what they call and report it; nothing below them catches.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunError.h"
#include "core/Session.h"
#include "run/PlumeSequences.h"

#include <string>

namespace kestrava {

enum class RunOutcome {
    Completed,  // a plume run ran to its end (the Output menu was opened), or a point/batch run ended
    Stopped,    // an expected stop: source decaying too fast, end of the domain, no COC in zone 2
    Failed,     // a RunError was reported
    Cancelled,  // stopped on the front end's stop request: no message, the run state as before the run,
                // every file as before the run
};

// `cmdrun`: reads the inputs, shows the progress window and runs the branch the window asks for.
// `record` receives what a single-dataset run computed and why it stopped (a batch's datasets:
// the last one's results); it is cleared first.
RunOutcome RunRequest(Session& session, const MainWindowInputs& inputs);
RunOutcome RunRequest(Session& session, const MainWindowInputs& inputs, RunRecord& record);

// `mnubtc` ("&Conc. Vs Distance"): the centerline profile workbook, then `frmoutconc` shown.
// `record` receives the COC-only profile's source decay check (its bound and suggested rate).
RunOutcome ConcVsDistanceRequest(Session& session, const MainWindowInputs& inputs);
RunOutcome ConcVsDistanceRequest(Session& session, const MainWindowInputs& inputs, RunRecord& record);

// The failure handler: ErrMsg, the progress window hidden, the warning message "Error".
void ReportFailure(Session& session, const RunError& error);

// The end of a cancelled run: the run state put back to `before`, the pointer, the progress
// window and the dataset number as when no run is in progress. No message is shown.
void EndCancelledRun(Session& session, const RunState& before);

// The main window's load: first order for both substances, Ks = 0, RunMode = 1, and the profile
// workbook's placeholder when the folder holds none (a profile already there is kept until a new
// profile replaces it). A placeholder that cannot be written is reported like a run failure. For
// callers that own the run state on their own thread (the command line).
void LoadMainWindow(Session& session, const MainWindowInputs& inputs);

// The desktop window's load: the profile workbook's placeholder alone, written and reported the
// same way. The run
// state is left to the runs: the window's run choices start as the load's and travel with every
// run's snapshot, and every run reads the rates and Ks from the snapshot's boxes.
void LoadMainWindowFiles(Session& session);

// `cmdcalcvel`: K × i ÷ n in single precision, for `txtvel` (a run reads the velocity from that
// box). RunError 13 for a text that is not a number, 11 for a porosity of 0.
float CalculateVelocity(const MainWindowInputs& inputs);

}  // namespace kestrava
