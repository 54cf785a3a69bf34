// The two single-dataset plume runs: fixed chains of searches, limit checks, the area and the
// plume workbook, with early stops. Each returns true when it ran to its end; an early stop has
// shown its message and hidden the progress window.
#pragma once

#include "core/Session.h"

namespace kestrava {

bool RunCocOnlyAreaSequence(Session& session);
bool RunTwoZoneSequence(Session& session);

// The same runs up to their area, without the plume workbook (the progress window stays shown
// when they complete): for callers that only want the numbers, such as uncertainty runs.
bool ComputeCocOnlyPlume(RunState& rs, Frontend& ui);
bool ComputeTwoZonePlume(RunState& rs, Frontend& ui);

}  // namespace kestrava
