// A worksheet as openpyxl reads it (tests/export/dump_sheet.py), so the export tests compare
// the workbooks with a reader the project did not write.
#pragma once

#include "export/Workbook.h"

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kestrava::testing {

struct OpenpyxlChart {
    std::string type;      // "scatterChart", ...
    double logBaseY = 0;   // 0: linear axis
    std::vector<std::pair<std::string, std::string>> series;  // x and y references
};

struct OpenpyxlSheet {
    std::vector<std::string> sheetNames;
    SheetCells cells;
    std::vector<std::tuple<int, int, std::string>> filled;  // row, column, "RRGGBB"
    std::vector<OpenpyxlChart> charts;
    std::map<int, double> rowHeights;  // rows of a set height, in points
    std::map<int, double> columnWidths;  // columns of a set width, in characters
    // The x and y values cached in the chart parts, series by series: what a spreadsheet program
    // that does not recalculate on opening draws.
    std::vector<std::pair<std::vector<double>, std::vector<double>>> chartCaches;
};

OpenpyxlSheet readWithOpenpyxl(const std::filesystem::path& workbook, const std::string& sheet = "sheet1");

// The writer prints numbers with 16 significant digits, so a value read back may differ from
// the double written in its last bit.
inline constexpr double kReadBackTolerance = 1e-15;

// The same cells on both sides; texts exactly, numbers within kReadBackTolerance (relative).
void expectSameCells(const SheetCells& expected, const SheetCells& actual, const std::string& reader);

// The whole content of a file, for byte-for-byte comparisons.
std::string fileBytes(const std::filesystem::path& file);

// The names in a folder, sorted: shows a temporary file left behind.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

}  // namespace kestrava::testing
