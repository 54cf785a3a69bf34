// Includes of its own layer and the layers below it are sound.
#pragma once

#include "batch/BatchInput.h"
#include "export/Workbook.h"
