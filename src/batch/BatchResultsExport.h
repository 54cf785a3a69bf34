// The results workbook "OutMult.xlsx": the records of output.txt in worksheet "sheet1", shown in
// the window `frmoutmult`.
#pragma once

#include "core/Session.h"

namespace kestrava {

// Reads BatchCount records of output.txt into rows 2 onward: label, area in sq ft, area in acres
// as Fixed text, status. The workbook holds exactly these rows under the headings of row 1.
// RunError 6 when BatchCount + 200 exceeds a 16-bit integer, 53 without output.txt, 62 when it
// holds fewer records, 75 when the workbook cannot be saved; the workbook on disk is then the
// previous one.
void ExportBatchResults(Session& session);

}  // namespace kestrava
