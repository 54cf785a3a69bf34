// Uncertainty runs of a project file: the file's main-window inputs with distributions for some
// of them, each realisation run like the window's Run (without its workbooks), and every
// realisation written to a CSV file and a workbook.
//
// The project file is JSON: a top-level object with "format_version" (1), "inputs" (main-window
// control name -> value text, as the window holds it; options as "0"/"1"), an optional
// "solution" ("domenico", "exact" or "both"; uncertainty runs use Domenico's solution unless it
// is "exact") and the "uncertainty" section:
//
//   "uncertainty": {
//     "runs": 1000, "seed": 1, "sampling": "monte-carlo" | "latin-hypercube",
//     "receptor_distance_ft": 800,
//     "distributions": {
//       "txtK":     {"type": "log-uniform", "min": 1000, "max": 10000},
//       "txtalfax": {"type": "triangular", "min": 5, "mode": 15, "max": 40},
//       "txtCOCLamda": {"type": "log-normal", "mu": 0.8, "sigma": 0.3, "min": 0.01},
//       "txtEthConc": {"type": "normal", "mean": 4000, "sd": 500, "min": 100},
//       "txtYs":    {"type": "uniform", "min": 60, "max": 140},
//       "txtZs":    {"type": "fixed", "value": 10}
//     }
//   }
//
// A distribution of the hydraulic conductivity, gradient or porosity (txtK, txtgrad, txtn) sets
// the velocity of each realisation to K·i/n (single precision, as the window's Calculate).
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "model/Uncertainty.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kestrava {

struct UncertaintyProject {
    MainWindowInputs inputs = MainWindowInputs::defaults();
    UncertaintyPlan plan;
    bool exactSolution = false;
    std::optional<double> receptorDistance;  // ft
};

// Reads the project file; RunError 53 when it is missing, 13 naming the field when it is not a
// project of this shape or a distribution is not valid for its input (a value that must stay
// positive needs a distribution that cannot reach 0).
UncertaintyProject ReadUncertaintyProject(const std::filesystem::path& file);

// The project from its JSON text (the same checks).
UncertaintyProject ParseUncertaintyProject(const std::string& json);

// Runs every realisation; a RunError of the window's inputs themselves (a bad text outside the
// distributions) fails each realisation with that reason.
UncertaintyResults RunUncertaintyProject(const UncertaintyProject& project, const UncertaintyHooks& hooks = {});

// One realisation: the window's run (two zones, or COC only when chkDomenico) with the values.
RealisationResult EvaluateRealisationOf(const UncertaintyProject& project, const std::vector<double>& values);

// Every realisation, one row each: realisation, the inputs' drawn values, status, Le (ft),
// plume length (ft), plume area (sq ft), reason. Written whole to a temporary file and renamed.
void WriteRealisationsCsv(const std::filesystem::path& file, const UncertaintyProject& project,
                          const UncertaintyResults& results);
void WriteRealisationsWorkbook(const std::filesystem::path& file, const UncertaintyProject& project,
                               const UncertaintyResults& results);

}  // namespace kestrava
