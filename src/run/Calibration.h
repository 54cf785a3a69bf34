// Calibration of a project against its monitoring wells, as every face runs it: the project's
// inputs read as a single COC-only run reads them, its wells (or wells given beside it), the inputs
// to fit and the solution; the estimates with their intervals, the residual of every well and the
// centre-line rate come back as values in the model's units, for the face to show in its own.
// `applyEstimates` writes the estimates into the project's inputs (in the project's units), which
// the face then saves or shows.
#pragma once

#include "model/fit/WellCalibration.h"
#include "run/ProjectFile.h"
#include "run/Solution.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

struct CalibrationRequest {
    std::vector<FitParameter> parameters;
    Solution solution = Solution::Domenico;  // Domenico or Exact (Both is refused)
    std::optional<std::vector<Well>> wells;  // in the model's units; nothing: the project's
    const StopRequest* stop = nullptr;       // a window's Cancel: the fit ends with RunCancelled
};

struct CalibrationResults {
    WellCalibration fit;
    Solution solution = Solution::Domenico;
};

// "coc_decay_rate,alpha_x" into its parameters; std::invalid_argument naming an unknown name and
// the names accepted.
std::vector<FitParameter> parseFitList(std::string_view names);
// "coc_decay_rate, alpha_x, alpha_y, coc_source_concentration, source_decay_rate".
std::string fitParameterNames();

// RunError naming what is wrong: a two-zone project (the fit is of the COC-only model), Both as
// the solution, no wells, an input out of its range, or what CalibrateToWells refuses;
// RunCancelled when the request's stop is set.
CalibrationResults RunCalibration(const Project& project, const CalibrationRequest& request,
                                  const std::string& source = "the project");

// The zones with every concentration multiplied by `scale` (texts in any units, with `mark`).
SourceZoneTexts scaledSourceZones(const SourceZoneTexts& zones, double scale, char mark);

// The estimates written into the project's text boxes (the zones' scale into every zone's
// concentration and the source concentration's box) in its units, with the digits a run reads
// back (a value in single precision, as the model holds it).
void applyEstimates(Project& project, const WellCalibration& fit);

// "Use as uncertainty": the project's uncertainty section (or a new one with the window's
// defaults) with every estimate's input drawn log-normally, its 95 % interval as the 2.5 and 97.5
// percentiles, truncated to the table of inputs' range; a distribution the section had for that
// input is replaced, the others are kept. The zones' scale becomes the source concentration's
// distribution (a drawn source concentration scales every zone alike). Values in the project's
// units, like the section.
UncertaintySettings uncertaintyFromCalibration(const Project& project, const WellCalibration& fit);

// The unit an estimate is shown in, in `units`.
Quantity fitParameterQuantity(FitParameter parameter);

// "covariance" or "profile likelihood".
std::string_view intervalMethodName(IntervalMethod method);

}  // namespace kestrava
