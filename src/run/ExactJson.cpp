/*
 * Turns an exact run into named pairs of exact and Domenico results, and those pairs into the JSON
 * object the faces print. ExactPairs picks the results by the run's kind, and ExactRunJson walks
 * them to fill the results and relative differences, then adds the centre-line profile.
 */
#include "run/ExactJson.h"

namespace kestrava {

std::vector<ExactPair> ExactPairs(const ExactRun& run, const RunState& rs)
{
    const ExactResults& e = run.results;
    // Point gives one pair and Area three; TwoZone leaves the switch for the six-pair list below,
    // which puts Le, Cl and Cv ahead of the area results.
    switch (run.kind) {
    case ExactRun::Kind::Point: return {{"concentration_at_point", e.CObs, rs.CObs}};
    case ExactRun::Kind::Area:
        return {{"plume_length", e.PlumeLen, rs.PlumeLen},
                {"plot_width", e.PlotWidth, rs.PlotWidth},
                {"plume_area", e.PlumeArea, rs.PlumeArea}};
    case ExactRun::Kind::TwoZone: break;
    }
    return {{"ethanol_zone_length", e.Le, rs.Le},
            {"concentration_at_le", e.Cl, rs.Cl},
            {"virtual_source_concentration", e.Cv, rs.Cv},
            {"plume_length", e.PlumeLen, rs.PlumeLen},
            {"plot_width", e.PlotWidth, rs.PlotWidth},
            {"plume_area", e.PlumeArea, rs.PlumeArea}};
}

nlohmann::json ExactRunJson(const ExactRun& run, const RunState& rs)
{
    nlohmann::json j = nlohmann::json::object();
    j["computed"] = run.computed;
    if (!run.note.empty())
        j["note"] = run.note;
    // A run that was not computed carries only its flag and its note.
    if (!run.computed)
        return j;
    j["results"] = nlohmann::json::object();
    j["relativeDifference"] = nlohmann::json::object();
    for (const ExactPair& p : ExactPairs(run, rs)) {
        j["results"][p.name] = p.exact;
        const auto d = relativeDifference(p.exact, p.domenico);
        j["relativeDifference"][p.name] = d ? nlohmann::json(*d) : nlohmann::json(nullptr);
    }
    if (!run.profileX.empty()) {
        j["profile"] = nlohmann::json::array();
        // profileC is read at every index of profileX, so it must be at least as long.
        for (std::size_t k = 0; k < run.profileX.size(); ++k)
            j["profile"].push_back({{"x", run.profileX[k]}, {"C", run.profileC[k]}});
    }
    return j;
}

}  // namespace kestrava
