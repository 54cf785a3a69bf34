/*
 * Builds the JSON report of an uncertainty run. It holds the sampling plan, the count of each
 * outcome, percentiles of the plume results and, when a receptor distance is given, the exceedance
 * probability. It ends with each realisation that did not complete, along with its reason.
 */
#include "run/UncertaintyJson.h"

#include "core/TextEncoding.h"

#include <cmath>

namespace kestrava {

using nlohmann::json;

json PercentilesJson(const Percentiles& p, double domain)
{
    // A NaN percentile becomes null, and an infinite one marks a value past the domain. For
    // example, an infinite P95 with a domain of 500 is written {"greaterThan": 500}.
    auto value = [&](double v) {
        if (std::isnan(v))
            return json(nullptr);
        if (std::isinf(v))
            return json{{"greaterThan", domain}};
        return json(v);
    };
    json mean = value(p.mean);
    // When any realisation went beyond the domain, a non-NaN mean is written as a lower bound,
    // {"atLeast": mean}, in place of the plain number.
    if (p.censored > 0 && !std::isnan(p.mean))
        mean = {{"atLeast", p.mean}};
    return {{"P5", value(p.P5)}, {"P10", value(p.P10)}, {"P50", value(p.P50)}, {"P90", value(p.P90)},
            {"P95", value(p.P95)}, {"mean", mean}, {"beyondDomain", p.censored}};
}

json UncertaintyJson(const UncertaintySettings& settings, const UncertaintyResults& results, bool twoZone)
{
    const double domain = results.domainLength;
    json j;
    j["command"] = "uncertainty";
    j["runs"] = settings.plan.runs;
    j["seed"] = settings.plan.seed;
    j["sampling"] = settings.plan.latinHypercube ? "latin-hypercube" : "monte-carlo";
    j["solution"] = settings.exactSolution ? "exact" : "domenico";
    j["completed"] = results.completed;
    j["beyondDomain"] = results.beyondDomain;
    j["stopped"] = results.stopped;
    j["failed"] = results.failed;
    j["cancelled"] = results.cancelled;
    // The domain length is written only when some realisation went beyond it, the only case in
    // which a greaterThan bound can appear.
    if (results.beyondDomain > 0)
        j["domainLength"] = domain;
    // Le exists only for the two-zone model.
    if (twoZone)
        j["Le"] = PercentilesJson(results.Le, domain);
    j["PlumeLen"] = PercentilesJson(results.PlumeLen, domain);
    j["PlumeArea"] = PercentilesJson(results.PlumeArea, domain);
    if (settings.receptorDistance) {
        const double p = ExceedanceProbability(results, *settings.receptorDistance);
        // A NaN probability is written as null.
        j["receptor"] = {{"distance", *settings.receptorDistance}, {"probability", std::isnan(p) ? json(nullptr) : json(p)}};
    }
    j["notCompleted"] = json::array();
    // A reason may hold a path's bytes, which need not be UTF-8.
    for (const NotCompleted& r : results.notCompleted)
        j["notCompleted"].push_back(
            {{"realisation", r.index}, {"status", toString(r.status)}, {"reason", escapeInvalidUtf8(r.reason)}});
    return j;
}

}  // namespace kestrava
