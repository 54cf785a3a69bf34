// Admissible source decay rates. Neither check changes Ks or stops a run: each caller compares
// Ks with the bound afterwards and reacts in its own way.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"

namespace kestrava {

// Single-zone bound: KsMax = 0.8 × the rate at which the root of the point solution vanishes.
// When Ks > KsMax writes a suggested rate into `txtDecaySrCOC`, then shows the message.
void CheckSourceDecay(RunState& rs, Frontend& ui);

// Second-zone bound: the COC must still reach 1.1 × CocMCL at distance x when SimTime is
// reached. Writes KsMax and KsLimit; when Ks > KsLimit writes 0.9 × KsLimit into
// `txtDecaySrCOC`, then shows the message.
void CheckZone2SourceDecay(RunState& rs, Frontend& ui, double x, double c0, float rateFirst, float rateZero);

}  // namespace kestrava
