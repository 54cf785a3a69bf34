#include "run/ShownResults.h"

#include <cmath>

namespace kestrava {

std::vector<ShownResult> shownResults(const RunState& rs, const MainWindowInputs& in, bool completed,
                                      const std::optional<double>& suggestedRate)
{
    std::vector<ShownResult> results;
    if (completed && in.optrunsingle) {
        if (!in.chkDomenico) {
            results.push_back({"ethanol_zone_length", "Ethanol zone length (Le)", rs.Le, Quantity::Length});
            results.push_back({"concentration_at_le", "Concentration at Le", rs.Cl, Quantity::Concentration});
            results.push_back(
                {"virtual_source_concentration", "Virtual source concentration", rs.Cv, Quantity::Concentration});
        }
        if (rs.RunMode == kRunCocOnlyConcentration && in.chkDomenico) {
            results.push_back({"concentration_at_point", "Concentration at the point (x, y, z)", rs.CObs,
                               Quantity::Concentration});
        } else {
            results.push_back({"plume_length", "Plume length", rs.PlumeLen, Quantity::Length});
            results.push_back({"plot_width", "Plot width", rs.PlotWidth, Quantity::Length});
            results.push_back({"plume_area", "Plume area", rs.PlumeArea, Quantity::Area});
        }
    }
    if (in.optrunsingle && in.ChkDecaySr && std::isfinite(rs.KsMax))
        results.push_back({"source_decay_bound", "Source decay bound", rs.KsMax, Quantity::FirstOrderRate});
    if (suggestedRate)
        results.push_back(
            {"suggested_source_decay_rate", "Suggested source decay rate", *suggestedRate, Quantity::FirstOrderRate});
    return results;
}

}  // namespace kestrava
