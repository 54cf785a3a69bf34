// The results workbook "OutMult.xlsx": the records of output.txt in worksheet "sheet1", shown
// as the batch results view.
#pragma once

#include "core/ReplacementFile.h"
#include "core/Session.h"

#include <filesystem>

namespace kestrava {

// Reads BatchCount records of the results file `records` (output.txt, or its temporary file
// before it replaces output.txt) into rows 2 onward: label, area in sq ft, area in acres as Fixed
// text, status. The workbook holds exactly these rows under the headings of row 1. With a set,
// the workbook is completed for it and replaced with the set's other files, and the caller shows
// it (the batch results view) once the set is replaced; without one, it is shown here.
// RunError 6 when BatchCount + 200 exceeds a 16-bit integer, 53 without the results file, 62 when
// it holds fewer records, 75 when the workbook cannot be saved; the workbook on disk is then the
// previous one.
void ExportBatchResults(Session& session, const std::filesystem::path& records, ReplacementSet* set = nullptr);

}  // namespace kestrava
