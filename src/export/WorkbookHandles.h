// The libxlsxwriter objects behind a WorkbookWriter, for the exports that draw more than the
// writer's own helpers offer. Valid until save().
#pragma once

#include "export/Workbook.h"

#include <xlsxwriter.h>

#include <vector>

namespace kestrava {

struct WorkbookWriter::Handles {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* worksheet = nullptr;
    std::vector<lxw_format*> styles;  // by StyleId, owned by the workbook
};

}  // namespace kestrava
