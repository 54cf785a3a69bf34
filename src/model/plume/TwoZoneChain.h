// The chain of the ethanol two-zone model. The ethanol plume's length Le bounds the first zone, in
// which the COC does not biodegrade. The second zone starts at Le from a virtual source: the source
// concentration Cv that, with the COC's own rate, reproduces there the centre-line concentration
// Cl the first zone gives at Le. The COC's plume length is searched from Cv.
//
// The chain is two steps because the runs check the source decay rate between them (PlumeRun.h).
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/solutions/PointParameters.h"
#include "model/plume/Searches.h"

namespace kestrava {

// Le: the length of the ethanol plume (its source never decays) with the given decay. Le is 0 when
// the search reached the end of the domain; it has said so then.
LengthSearch FindEthanolZone(RunState& rs, Frontend& ui, const Decay& ethanol);

// Cl at Le, Cv, and PlumeLen, the COC's length from Cv with the run state's COC decay and source
// decay rate Ks.
LengthSearch FindSecondZone(RunState& rs, Frontend& ui);

}  // namespace kestrava
