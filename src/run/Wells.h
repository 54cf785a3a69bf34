// A site's monitoring wells: read from a wells file (CSV) or from the project's "wells" section,
// and written back into the project, so saving a project keeps them.
//
// The wells file: a header line naming the columns `well`, `x`, `y`, `z`, `time`,
// `concentration` and optionally `detection_limit` (any order, any case), then one well per line,
// comma-separated as the batch file is (fields in double quotes may hold commas). A blank
// concentration is a non-detect at the row's detection limit; `<DL` (e.g. `<0.005`) a
// non-detect at DL. A blank time is the run's own time (100 yr in steady state). Lengths and
// concentrations are in the project's units (ft or m; mg/L or µg/L), times in years.
//
// A bad row is refused as a whole file (RunError 321, nothing read) naming the file, the line, the
// column and the text found. The project section holds the same fields, one object per well, in
// the project's units, with "concentration" left out for a non-detect.
#pragma once

#include "model/fit/WellCalibration.h"
#include "run/ProjectFile.h"
#include "run/Units.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

inline constexpr std::string_view kWellsSection = "wells";
// A wells file of a few thousand wells takes a few hundred kilobytes.
inline constexpr std::uintmax_t kMaxWellsFileBytes = std::uintmax_t{16} << 20;

// The wells of a wells file's text, in the model's units (ft, mg/L); `source` names the file.
std::vector<Well> parseWellsCsv(std::string_view text, UnitChoice units, const std::string& source);
// The same from a file (core/InputFile.h: a regular file or a pipe of at most kMaxWellsFileBytes).
std::vector<Well> readWellsFile(const std::filesystem::path& file, UnitChoice units);

// The project's wells in the model's units; none when it has no section. RunError 321 naming the
// project (`source`) and the entry when the section is damaged.
std::vector<Well> projectWells(const Project& project, const std::string& source);
// Replaces the project's wells (written in the project's units).
void setProjectWells(Project& project, std::span<const Well> wells);
// The wells section, written in `sectionUnits`, rewritten in the project's units: for a face whose
// units changed after the project was read (a damaged section is left as it is, for the
// calibration to report).
void rewriteWellsInProjectUnits(Project& project, UnitChoice sectionUnits);

}  // namespace kestrava
