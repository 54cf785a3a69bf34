// The plume figure workbook "OutArea-1.xlsx": a 91 x 91 mask of where the COC reaches the target,
// with the distances along the flow in row 1 and the transverse offsets in column 1.
#pragma once

#include "core/Session.h"

namespace kestrava {

inline constexpr std::string_view kPlumeWorkbook = "OutArea-1.xlsx";

// The spacings of the figure's columns and rows, ft (the plume window shows them).
struct FigureSpacing {
    double dx = 0;
    float dy = 0;
};

FigureSpacing ExportTwoZoneGrid(Session& session, double Cv, double C0, float target, float t, double L);
FigureSpacing ExportCocOnlyGrid(Session& session, double C0, float target, float t, double L);

}  // namespace kestrava
