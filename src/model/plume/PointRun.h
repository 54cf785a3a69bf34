// The COC-only point result, written once for every face: the source decay check of the COC's
// solution, then the COC at the observation point (ObsX, ObsY, ObsZ) of the run state.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/plume/PlumeRun.h"

namespace kestrava {

// A rate above its bound stops the run (the check has shown its message); otherwise the
// concentration lands in rs.CObs and the results. The bound and the rate used are in the results
// either way. A RunError or RunCancelled leaves the run.
PlumeOutcome RunPoint(RunState& rs, Frontend& ui);

}  // namespace kestrava
