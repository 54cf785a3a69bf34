// The texts of the output windows' result labels, formatted from a run's record in the face's
// units: US "198.00 ft", "174400 (or, 1.74E+05) sft = 4.00 acre", "9.60E+01 mg/L"; SI "60.35 m",
// "16202 (or, 1.62E+04) m² = 1.62 ha"; µg/L "9.60E+04 µg/L"; beside an exact run
// "198.00 ft | exact 201.00 ft (+1.52 %)"; "Solution: ...". The window, the command line's
// labels, the report and the page show them; the run only hands over numbers.
#pragma once

#include "export/PlumeGridExport.h"
#include "kestrava/kestrava.h"
#include "run/PlumeSequences.h"
#include "run/SolutionChoice.h"
#include "run/Units.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

struct LabelText {
    std::string window, control, text;  // "frmoutnum", "lblle", "198.00 ft"
};

// "174400 (or, 1.74E+05) sft = 4.00 acre" for an area of 174400 sq ft (single precision), or in
// SI "16202 (or, 1.62E+04) m² = 1.62 ha".
std::string AreaLabelText(float area, UnitChoice units, char mark);

// A plume's labels, in the order the windows are filled: the area (numeric and plume windows),
// Le, the plume length, Cl and Cv. A COC-only plume shows Le as "0 ft" and its source
// concentration for Cl and Cv.
std::vector<LabelText> PlumeLabels(const Results& results, PlumeModel model, UnitChoice units, char mark);

// The plume figure's column and row spacings ("8.13 ft", "6.67 ft").
std::vector<LabelText> FigureLabels(const FigureSpacing& spacing, UnitChoice units, char mark);

// Every label a run gives: its plume's and its figure's (nothing for a point, a stopped run or a
// batch without a recorded dataset; a batch's last dataset otherwise).
std::vector<LabelText> ResultLabels(const RunRecord& record, UnitChoice units, char mark);
// The same with the solution choice: the solution named ("Solution: ..."), the exact results in
// place of Domenico's or beside them with the relative difference.
std::vector<LabelText> ResultLabels(const SolutionRecord& record, UnitChoice units, char mark);

// The text of one label among `labels`; "" when it is not there.
std::string LabelOf(const std::vector<LabelText>& labels, std::string_view window, std::string_view control);

}  // namespace kestrava
