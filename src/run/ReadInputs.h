// Copies the main window's inputs into the run state at the start of a single run.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunState.h"

namespace kestrava {

// Converts field by field in the window's order; a bad text stops at that field with RunError 13
// (the fields before it keep their new values, the later ones their old ones).
void ReadInputs(RunState& rs, const MainWindowInputs& inputs);

}  // namespace kestrava
