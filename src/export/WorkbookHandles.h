// The libxlsxwriter objects behind a WorkbookWriter, for the exports that draw more than the
// writer's own helpers offer. Valid until save().
#pragma once

#include "export/Workbook.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrava {

// The worksheet is written in libxlsxwriter's constant-memory mode, which takes the cells row by
// row: the writer collects them (in any order, a later value replacing an earlier one) and hands
// them over sorted when it saves, or, for a caller that writes in sheet order, hands each over at
// once. Cells must therefore go through the writer, never straight into the worksheet; charts,
// formats and column settings may use the handles.
struct WorkbookWriter::Handles {
    std::string scratch;  // the folder of libxlsxwriter's temporary files; empty: its default
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* worksheet = nullptr;
    lxw_worksheet* leading = nullptr;  // the sheet before "sheet1", when there is one
    std::vector<lxw_format*> styles;  // by StyleId, owned by the workbook

    struct Cell {
        std::uint64_t position;   // row << 16 | column, zero-based: the order of the sheet
        double number;
        std::int32_t text;        // index into texts, -1 for a number
        lxw_format* format;
    };
    std::vector<Cell> cells;                 // in the order written
    std::vector<std::string> texts;
    // In the order set; in sheet order (a later size of a row after an earlier one) once sorted,
    // and always when the cells are written in sheet order.
    std::vector<std::pair<lxw_row_t, double>> rowHeights;
    std::size_t sizedRows = 0;  // rowHeights[0, sizedRows) are in the worksheet

    // Cells written in sheet order: the position of the last one, handed over already.
    bool streamed = false;
    std::uint64_t lastPosition = 0;
};

}  // namespace kestrava
