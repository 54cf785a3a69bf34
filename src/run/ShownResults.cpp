/*
 * Picks which results of a run record a face lists, and in what order, each with a readable key, a
 * caption and a quantity. Model results are listed only for a completed single run. The source
 * decay bound and the suggested rate are added for any single run, whatever its outcome.
 */
#include "run/ShownResults.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"

#include <cmath>

namespace kestrava {

std::vector<ShownResult> shownResults(const RunRecord& record, const MainWindowInputs& in, bool completed,
                                      double sourceDecayBound)
{
    const Results& r = record.results;
    std::vector<ShownResult> results;
    // An optional the run left empty is listed as 0, so every key of the chosen branch appears.
    auto show = [&](const char* key, const char* caption, const std::optional<double>& value, Quantity quantity) {
        results.push_back({key, caption, value.value_or(0), quantity});
    };
    // chkDomenico unset is the two-zone model, which alone has an ethanol zone, a concentration at
    // Le and a virtual source.
    if (completed && in.optrunsingle) {
        if (!in.chkDomenico) {
            show("ethanol_zone_length", "Ethanol zone length (Le)", r.ethanol_zone_length, Quantity::Length);
            show("concentration_at_le", "Concentration at Le", r.concentration_at_le, Quantity::Concentration);
            show("virtual_source_concentration", "Virtual source concentration", r.virtual_source_concentration,
                 Quantity::Concentration);
        }
        // A COC-only run that computed a point lists only its point concentration. Every other
        // run, two-zone or COC-only area, lists the plume length, width and area instead.
        if (in.chkDomenico && record.cocOnlyResult == CocOnlyResult::Point) {
            show("concentration_at_point", "Concentration at the point (x, y, z)", r.concentration_at_point,
                 Quantity::Concentration);
        } else {
            show("plume_length", "Plume length", r.plume_length, Quantity::Length);
            show("plot_width", "Plot width", r.plot_width, Quantity::Length);
            show("plume_area", "Plume area", r.plume_area, Quantity::Area);
        }
    }
    // Only a finite bound is listed, so a NaN or infinite KsMax leaves the entry out.
    if (in.optrunsingle && in.ChkDecaySr && std::isfinite(sourceDecayBound))
        results.push_back({"source_decay_bound", "Source decay bound", sourceDecayBound, Quantity::FirstOrderRate});
    // The rate as the run wrote it for the box: three significant digits, in the run's decimal mark.
    if (const auto& suggested = r.suggested_source_decay_rate; suggested && in.optrunsingle)
        if (const auto rate = parseNumber(*suggested, decimalMark()))
            results.push_back(
                {"suggested_source_decay_rate", "Suggested source decay rate", *rate, Quantity::FirstOrderRate});
    return results;
}

}  // namespace kestrava
