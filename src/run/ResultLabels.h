// The texts of the output windows' result labels, formatted from a run's record in the model's
// units ("198.00 ft", "174400 (or, 1.74E+05) sft = 4.00 acre", "9.60E+01 mg/L"). The window and
// the command line's label lines show them; the model only hands over numbers.
#pragma once

#include "core/Frontend.h"
#include "export/PlumeGridExport.h"
#include "kestrava/kestrava.h"

#include <string>
#include <vector>

namespace kestrava {

struct LabelText {
    std::string window, control, text;
};

// "174400 (or, 1.74E+05) sft = 4.00 acre" for an area of 174400 sq ft (single precision).
std::string AreaLabelText(float area);

// A plume run's labels, in the order the windows are filled: the area (numeric and plume
// windows), Le, the plume length, Cl and Cv. A COC-only plume shows Le as "0 ft" and its source
// concentration for Cl and Cv.
std::vector<LabelText> PlumeLabels(const Results& results, PlumeModel model);

// The plume figure's column and row spacings ("8.13 ft", "6.67 ft").
std::vector<LabelText> FigureLabels(const FigureSpacing& spacing);

void ShowLabels(Frontend& ui, const std::vector<LabelText>& labels);

}  // namespace kestrava
