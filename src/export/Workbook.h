// Office Open XML workbooks of the application folder: written whole into a temporary file
// beside the target and renamed over it, so a failure never leaves a half-written workbook, and
// read back cell by cell for the viewers and the tests.
#pragma once

#include "core/RunState.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kestrava {

// One worksheet ("sheet1") being written. Rows and columns count from 1, as in the spreadsheet.
// The destructor discards the temporary file unless save() succeeded.
class WorkbookWriter {
public:
    explicit WorkbookWriter(std::filesystem::path target);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void setNumber(int row, int column, double value);
    void setText(int row, int column, std::string_view text);
    void setValue(int row, int column, const FieldValue& value);  // empty: the cell is left blank

    // Closes the workbook and renames it over the target; RunError 75 when that fails.
    void save();

    // The underlying libxlsxwriter workbook and worksheet, for charts and formats.
    struct Handles;
    Handles& handles();

private:
    std::unique_ptr<Handles> handles_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool saved_ = false;
};

// The cells of one worksheet, keyed by (row, column) from 1.
using SheetCells = std::map<std::pair<int, int>, FieldValue>;

// Reads every cell of the named worksheet; RunError 53 when the file is missing, 75 when it is
// not a readable workbook.
SheetCells readWorksheet(const std::filesystem::path& file, std::string_view sheet = "sheet1");

}  // namespace kestrava
