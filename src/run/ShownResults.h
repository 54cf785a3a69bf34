// The results a face shows of a single run, by readable name, with a caption and a quantity: the
// command line's block and JSON and the page's table list the same ones.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "run/Units.h"

#include <optional>
#include <vector>

namespace kestrava {

struct ShownResult {
    const char* key;      // readable: "plume_length"
    const char* caption;  // "Plume length"
    double value;         // in the model's units
    Quantity quantity;
};

// Those its model computes, only for a run that completed (a stopped or failed run leaves earlier
// values in the run state); beside them the source decay bound of a decaying source and the rate
// the run suggested.
std::vector<ShownResult> shownResults(const RunState& rs, const MainWindowInputs& in, bool completed,
                                      const std::optional<double>& suggestedRate);

}  // namespace kestrava
