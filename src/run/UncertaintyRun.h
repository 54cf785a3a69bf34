// Uncertainty runs of a project: the project's main-window inputs with the distributions of its
// uncertainty section (run/ProjectFile.h, docs/project-file.md), each realisation run like the
// window's Run (without its workbooks), and every realisation written to a CSV file and a
// workbook.
//
// The drawn values are texts of the project's units, like its boxes; a distribution of the
// hydraulic conductivity, gradient or porosity (txtK, txtgrad, txtn) sets the velocity of each
// realisation to K·i/n (single precision, as the window's Calculate). Le, lengths and areas are
// the model's: ft and sq ft.
#pragma once

#include "core/RunState.h"
#include "model/Uncertainty.h"
#include "run/ProjectFile.h"

#include <filesystem>
#include <vector>

namespace kestrava {

// Runs every realisation of the project's uncertainty section (none: RunError 5); a RunError of
// the inputs themselves (a bad text outside the distributions) fails each realisation with that
// reason.
UncertaintyResults RunUncertaintyProject(const Project& project, const UncertaintyHooks& hooks = {});

// One realisation: the window's run (two zones, or COC only when chkDomenico) with the values,
// in the order of the section's distributions.
RealisationResult EvaluateRealisationOf(const Project& project, const std::vector<double>& values);

// Every realisation, one row each: realisation, the inputs' drawn values (headed by readable
// name and unit, "alpha_x (ft)"), status, ethanol_zone_length (ft), plume_length (ft),
// plume_area (sq ft), reason. Written whole to a temporary file and renamed.
void WriteRealisationsCsv(const std::filesystem::path& file, const Project& project, const UncertaintyResults& results);
void WriteRealisationsWorkbook(const std::filesystem::path& file, const Project& project,
                               const UncertaintyResults& results);

}  // namespace kestrava
