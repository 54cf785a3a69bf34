// An uncertainty run's results as JSON, as the command line's `--json` and the page give them:
// the plan, the counts, the percentiles of Le (two zones), plume length and area, the receptor's
// exceedance probability and the realisations that did not complete. Each face adds its own keys
// (the files written, the charts).
#pragma once

#include "model/uncertainty/Uncertainty.h"
#include "run/ProjectFile.h"

#include <nlohmann/json.hpp>

namespace kestrava {

// A percentile as data: a number, null when no realisation has the result, or {"greaterThan": the
// domain length} when it falls among the plumes beyond the domain; a mean over such plumes is
// {"atLeast": the mean with each taken at the domain length}.
nlohmann::json PercentilesJson(const Percentiles& p, double domain);

nlohmann::json UncertaintyJson(const UncertaintySettings& settings, const UncertaintyResults& results, bool twoZone);

}  // namespace kestrava
