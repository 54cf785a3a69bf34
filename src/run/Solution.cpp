/*
 * Converts the solution choice between its lower-case text names and the enum, and gives each
 * choice a caption. Parsing is exact and case-sensitive, so "Exact" gives nothing.
 */
#include "run/Solution.h"

namespace kestrava {

std::optional<Solution> parseSolution(std::string_view text)
{
    if (text == "domenico")
        return Solution::Domenico;
    if (text == "exact")
        return Solution::Exact;
    if (text == "both")
        return Solution::Both;
    return std::nullopt;
}

std::string_view toString(Solution solution) { return to_string(solution); }

std::string_view solutionCaption(Solution solution)
{
    switch (solution) {
    case Solution::Domenico: return "Domenico (as published)";
    case Solution::Exact: return "exact (numerically integrated)";
    // Both breaks out of the switch to the final return, which also serves any value outside the
    // three.
    case Solution::Both: break;
    }
    return "Domenico (as published) and exact, side by side";
}

}  // namespace kestrava
