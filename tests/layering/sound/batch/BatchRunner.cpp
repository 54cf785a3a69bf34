#include "batch/BatchRunner.h"

#include "core/RunError.h"
#include "export/Workbook.h"
#include "model/plume/Searches.h"
