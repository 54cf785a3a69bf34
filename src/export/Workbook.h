// Office Open XML workbooks of the application folder: written whole into a temporary file
// beside the target and renamed over it (core/ReplacementFile.h), so a failure never leaves a
// half-written workbook and a read-only workbook is refused (RunError 75), and
// read back cell by cell for the viewers and the tests.
#pragma once

#include "core/ReplacementFile.h"
#include "core/RunState.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct lxw_worksheet;

namespace kestrava {

// How a cell looks; the value is untouched. Colours are 0xRRGGBB.
struct CellStyle {
    std::optional<std::uint32_t> fill;  // background colour; none: the sheet's default
    std::string numberFormat;           // a spreadsheet number format ("0.00", ";;;"); empty: General
    int rotation = 0;                   // text angle in degrees, -90..90
};

// A scatter chart of one series, drawn from two columns of the same rows of "sheet1".
struct ScatterChart {
    std::string title;
    std::string xAxisTitle;
    std::string yAxisTitle;
    int firstRow = 1;
    int lastRow = 1;
    int xColumn = 1;
    int yColumn = 2;
    bool logarithmicY = false;
    int anchorRow = 1;     // the cell at the chart's top-left corner
    int anchorColumn = 4;
};

// What a workbook holds. Cells alone are streamed to disk (constant memory, for large plume
// grids); a workbook with charts keeps its cells until saved so that each chart carries a cache
// of the values it draws: spreadsheet programs that do not recalculate on opening (LibreOffice)
// show an empty chart without it.
//
// CellsInSheetOrder is Cells from a caller that writes the sheet row by row from the top, left to
// right within a row, each cell once, and sizes a row before its first cell: every cell goes
// straight to the workbook as it is written, with no copy kept and no sort when saved. A cell at
// or before the last one written, or a row sized after a cell at or below it was written, is a
// fault of the caller and refused (RunError 5) before anything of it is written.
enum class WorkbookContent { Cells, CellsAndCharts, CellsInSheetOrder };

// A small sheet placed before "sheet1" and written whole when the workbook opens: a table from
// A1 (an empty value leaves its cell blank), its column widths and charts drawn from its own
// cells (their references name this sheet). Its cells are always kept in memory, whatever the
// content of "sheet1", so its charts carry the values they draw: a summary in front of many rows.
struct LeadingSheet {
    std::string name;
    std::vector<std::vector<FieldValue>> rows;
    std::vector<double> columnWidths;  // in characters, from column A
    std::vector<ScatterChart> charts;
};

// One worksheet ("sheet1") being written. Rows and columns count from 1, as in the spreadsheet.
// The destructor discards the temporary file unless save() succeeded.
class WorkbookWriter {
public:
    using StyleId = int;

    // With a set, save() completes the workbook and the set replaces it with the others.
    explicit WorkbookWriter(std::filesystem::path target, WorkbookContent content = WorkbookContent::Cells,
                            ReplacementSet* set = nullptr);
    // With a sheet named `leadingSheet` before "sheet1", left empty until fillLeadingSheet(): a
    // summary of rows that are still to come.
    WorkbookWriter(std::filesystem::path target, WorkbookContent content, const std::string& leadingSheet,
                   ReplacementSet* set = nullptr);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // The leading sheet's table, widths and charts (its name is the one it was opened with);
    // once, before save().
    void fillLeadingSheet(const LeadingSheet& leading);

    void setNumber(int row, int column, double value);
    void setText(int row, int column, std::string_view text);
    void setValue(int row, int column, const FieldValue& value);  // empty: the cell is left blank

    // Styles are registered once and then given to as many cells as need them.
    StyleId addStyle(const CellStyle& style);
    void setNumber(int row, int column, double value, StyleId style);
    void setColumnWidth(int firstColumn, int lastColumn, double widthInCharacters);
    void setRowHeight(int row, double heightInPoints);
    // Only in a workbook opened for charts (RunError 5 otherwise: its chart would be empty).
    void insertScatterChart(const ScatterChart& chart);

    // A further worksheet after "sheet1", holding `rows` from cell A1 (a small table such as a
    // summary; each row's cells from column A, empty ones left blank).
    void addTableSheet(std::string_view name, const std::vector<std::vector<FieldValue>>& rows);

    // Closes the workbook and renames it over the target; RunError 75 when that fails or the
    // target is read-only.
    void save();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return file_.temporary(); }

    // The underlying libxlsxwriter workbook and worksheet, for charts and formats beyond the
    // helpers above (export/WorkbookHandles.h defines it).
    struct Handles;
    Handles& handles();

private:
    void openWorkbook();
    void addLeadingSheet(const std::string& name);
    void addMainSheet();
    // A scatter chart of one series from `sheet`'s cells, placed on `into`.
    void placeScatterChart(const ScatterChart& scatter, const char* sheet, lxw_worksheet* into);

    // A number (text < 0) or the text texts[text] of the handles, in the style given (-1: none).
    void addCell(int row, int column, double number, std::string_view text, StyleId style);
    void streamCell(std::uint64_t position, double number, std::string_view text, StyleId style);
    void sizeRowsUpTo(std::uint32_t row);
    void writeCellsInSheetOrder();
    void check(int status, std::string_view what) const;

    std::unique_ptr<Handles> handles_;
    std::filesystem::path target_;
    ReplacementFile file_;
    WorkbookContent content_;
};

// libxlsxwriter assembles a workbook in temporary files (ten for the plume grid), by default in
// /tmp; on a disk those cost more than a millisecond per workbook, in memory almost nothing. So
// they go to a memory file system (/dev/shm) that is writable and has ample room: libxlsxwriter
// does not check its writes into them, and the largest workbooks here (the realisations of an
// uncertainty run) need some tens of megabytes, twice over while the sheet is assembled.
inline constexpr std::uint64_t kMemoryScratchMinimumFree = std::uint64_t{256} << 20;

// `candidate` when it is a writable memory file system (tmpfs) with at least `minimumFree` bytes
// free; nothing otherwise (libxlsxwriter then uses its own default).
std::optional<std::filesystem::path> memoryScratchFolder(const std::filesystem::path& candidate = "/dev/shm",
                                                         std::uint64_t minimumFree = kMemoryScratchMinimumFree);

// The cells of one worksheet, keyed by (row, column) from 1.
using SheetCells = std::map<std::pair<int, int>, FieldValue>;

// Reads every cell of the named worksheet (the name matched without regard to case, as the
// spreadsheet does); RunError 53 when the file is missing, 75 when it is not a readable
// workbook or larger than the workbooks of this program (a part beyond 64 MB unpacked, cells
// whose texts come to more than 64 MB, or more than 4,194,304 cells), 9 (subscript out of range)
// when it has no such worksheet.
SheetCells readWorksheet(const std::filesystem::path& file, std::string_view sheet = "sheet1");

}  // namespace kestrava
