// The exact counterpart of a run as the command line and the page give it: its results by
// readable name in the model's units (ft, mg/L, sq ft), each beside Domenico's result of the same
// run, with their relative difference, and the exact centre-line profile.
#pragma once

#include "core/RunState.h"
#include "run/SolutionChoice.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace kestrava {

struct ExactPair {
    const char* name;  // readable: "plume_length"
    double exact;
    double domenico;
};

// The results the exact run computed, in the order the faces list them, paired with the run
// state's Domenico results of the same run (the run the exact one followed).
std::vector<ExactPair> ExactPairs(const ExactRun& run, const RunState& domenico);

// {"computed", "note"?, "results", "relativeDifference" (null where Domenico's is 0), "profile"?}.
nlohmann::json ExactRunJson(const ExactRun& run, const RunState& domenico);

}  // namespace kestrava
