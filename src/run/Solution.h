// Which solution the single runs report: Domenico's approximation as published, the exact
// (numerically integrated) rectangular-source solution, or both side by side. A plain choice,
// kept in project files and named on every face that shows a result.
#pragma once

#include "kestrava/kestrava.h"

#include <optional>
#include <string_view>

namespace kestrava {

// Solution (kestrava/kestrava.h): Domenico, Exact or Both.

// "domenico", "exact" or "both"; nothing for any other text.
std::optional<Solution> parseSolution(std::string_view text);
std::string_view toString(Solution solution);

// How a report or a window names the solution its numbers come from: "Domenico (as published)",
// "exact (numerically integrated)", "Domenico (as published) and exact, side by side".
std::string_view solutionCaption(Solution solution);

}  // namespace kestrava
