// The results a face shows of a single run, by readable name, with a caption and a quantity: the
// command line's block and JSON and the page's table list the same ones.
#pragma once

#include "core/MainWindowInputs.h"
#include "run/PlumeSequences.h"
#include "run/Units.h"

#include <vector>

namespace kestrava {

struct ShownResult {
    const char* key;      // readable: "plume_length"
    const char* caption;  // "Plume length"
    double value;         // in the model's units
    Quantity quantity;
};

// Those of the record its model computes, only for a run that completed (a stopped run's record
// holds what it got to); beside them, for a decaying source, `sourceDecayBound` (the run state's
// KsMax, the bound of the last check made, when finite) and the rate the run suggested.
std::vector<ShownResult> shownResults(const RunRecord& record, const MainWindowInputs& in, bool completed,
                                      double sourceDecayBound);

}  // namespace kestrava
