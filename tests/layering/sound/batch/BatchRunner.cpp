#include "batch/BatchRunner.h"

#include "core/RunError.h"
#include "export/Workbook.h"
#include "model/plume/Searches.h"

// Words that only look like the window's names: the records go to output.txt, an
// std::optional<double> holds the plume length, and help text (textbook values) is no control.
