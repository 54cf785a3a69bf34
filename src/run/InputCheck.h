// The checks a single run's inputs pass before the run starts, so a blank box, a text that is
// not a number or a value that cannot be right is reported by the name of its field (the
// window's caption) instead of a bare "Type mismatch" after the run has begun. Only the boxes
// the chosen options make the run read are checked. Ranges: longitudinal dispersivity above 0, the others 0 or more, porosity
// in (0, 1], retardation factors 1 or more.
#pragma once

#include "core/MainWindowInputs.h"

#include <optional>
#include <string>

namespace kestrava {

struct InputProblem {
    std::string box;      // the text box, e.g. "txtalfax"
    std::string message;  // names the field, the text found and what is accepted
};

// The caption of a text box's field without its unit ("Longitudinal Dispersivity").
std::string fieldName(std::string_view box);

// The first problem in the window's order, or nothing. `cocOnlyConcentration`: the COC-only
// dialog asked for the concentration at the observation point (its boxes are then read).
std::optional<InputProblem> checkInputs(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark);

}  // namespace kestrava
