// The centerline profile workbook "CvsX-1.xlsx": 101 samples of distance (column 1) and
// concentration (column 2, 99999 where it is not positive), with a chart on a log axis.
#pragma once

#include "core/Session.h"

#include <filesystem>

namespace kestrava {

inline constexpr std::string_view kProfileWorkbook = "CvsX-1.xlsx";

// (t, C1, C2, k1, L, E): first zone up to E with rate k1 and source C1, second zone beyond with
// the COC's own rate and source C2; samples span 0 to about L.
void ExportConcVsDistance(Session& session, float t, double C1, double C2, float k1, double L, double E);

// The placeholder layout: rows 1..101 hold 0..100 and 99999 (a workbook already holding it is
// left untouched).
void ResetConcVsDistanceWorkbook(const std::filesystem::path& appFolder);

// What the main window's load does: the placeholder when the folder holds no profile workbook.
// A profile already there stays until a new profile replaces it, so a later run that fails or
// is stopped, a batch, or another start loses no profile.
void EnsureConcVsDistanceWorkbook(const std::filesystem::path& appFolder);

}  // namespace kestrava
