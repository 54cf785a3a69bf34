// Copies the main window's inputs into the run state at the start of a single run.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunState.h"

namespace kestrava {

// Converts field by field in the window's order; a bad text stops at that field with RunError 13
// (the fields before it keep their new values, the later ones their old ones).
void ReadInputs(RunState& rs, const MainWindowInputs& inputs);

// The inputs with the boxes source_width and coc_source_concentration as a run reads them when
// source zones are given: the outer zone's width and the inner zone's concentration, as typed
// (in the snapshot's units). Unchanged without zones. For the faces that show the inputs.
MainWindowInputs WithSourceFromZones(const MainWindowInputs& inputs);

// Applies the window's choices (RunMode and the decay orders), when the snapshot has them.
void ApplyRunChoices(RunState& rs, const MainWindowInputs& inputs);

// A fresh run state as a single run reads the window: DomainLen, ReadInputs, the source decay
// rate Ks (0 unless the source decays) and SimTime (100 yr in steady state, else the box). For
// the computations that run beside the Run request (exact solution, uncertainty realisations);
// RunError 13 for a bad text.
RunState ReadSingleRunState(const MainWindowInputs& inputs);

}  // namespace kestrava
