/*
 * Writes xlsx workbooks through libxlsxwriter: a main sheet "sheet1", an optional leading sheet
 * built before it, extra table sheets, cell styles, column widths, row heights and scatter charts.
 * In CellsAndCharts mode, cells and row heights are buffered in Handles and written, sorted by
 * position, when save runs. In CellsInSheetOrder mode, each cell goes straight to a
 * constant-memory worksheet, so positions must strictly increase. In both modes a row's height is
 * applied before that row's cells, and numbers are printed under the "C" numeric locale. save
 * closes the workbook and commits file_; after that, or after a failed construction, handles()
 * makes every further call throw.
 */
#include "export/Workbook.h"

#include "core/RunError.h"
#include "core/TextEncoding.h"
#include "export/WorkbookHandles.h"

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <optional>
#include <string>
#include <system_error>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kestrava {

namespace {

// Also the sheet name that insertScatterChart gives the chart series, so those charts read the
// main sheet's cells.
constexpr const char* kSheetName = "sheet1";

RunError accessError(const std::filesystem::path& file, std::string_view what)
{
    return RunError(ErrorNumber::PathFileAccess,
                    "Path/File access error: " + std::string(what) + " '" + file.string() + "'");
}

// libxlsxwriter prints numbers with the C library's "%.16G", which follows LC_NUMERIC: under a
// locale with a decimal comma (which a Qt program adopts from the environment) it would write
// "0,005" into the XML and spoil the workbook. Printing happens while the workbook closes and,
// in constant-memory mode, for each row when the next one is started, so the C locale is held for
// this thread during those calls only.
class ClassicNumericLocale {
public:
    // When newlocale fails, classic_ stays null and the guard does nothing, so the thread keeps
    // its current locale.
    ClassicNumericLocale() : classic_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        // uselocale returns the thread's previous locale, which the destructor puts back.
        if (classic_ != static_cast<locale_t>(nullptr))
            previous_ = uselocale(classic_);
    }
    ~ClassicNumericLocale()
    {
        if (classic_ != static_cast<locale_t>(nullptr)) {
            // The previous locale is restored before the classic one is freed, because POSIX
            // forbids freeing a locale the thread still uses.
            uselocale(previous_);
            freelocale(classic_);
        }
    }
    // Not copyable, so one locale is never restored twice or freed twice.
    ClassicNumericLocale(const ClassicNumericLocale&) = delete;
    ClassicNumericLocale& operator=(const ClassicNumericLocale&) = delete;

private:
    locale_t classic_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Converts a 1-based row to libxlsxwriter's 0-based index: row 1 gives 0. A row below 1 or above
// LXW_ROW_MAX throws SubscriptOutOfRange.
lxw_row_t rowIndex(int row)
{
    if (row < 1 || row > static_cast<int>(LXW_ROW_MAX))
        throw RunError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range: row " + std::to_string(row));
    return static_cast<lxw_row_t>(row - 1);
}

// The same conversion for columns, bounded by LXW_COL_MAX.
lxw_col_t columnIndex(int column)
{
    if (column < 1 || column > static_cast<int>(LXW_COL_MAX))
        throw RunError(ErrorNumber::SubscriptOutOfRange,
                       "Subscript out of range: column " + std::to_string(column));
    return static_cast<lxw_col_t>(column - 1);
}

// Packs the row index above the low 16 bits and the column index into them, so positions compare
// in row-major sheet order: row 2, column 3 gives (1 << 16) | 2 = 65538.
std::uint64_t cellPosition(int row, int column)
{
    return static_cast<std::uint64_t>(rowIndex(row)) << 16 | columnIndex(column);
}

}  // namespace

// Returns the candidate only when statfs succeeds, the filesystem is tmpfs, the process may write
// there, and the space free to unprivileged users reaches minimumFree. Otherwise openWorkbook
// leaves libxlsxwriter its default temporary folder.
std::optional<std::filesystem::path> memoryScratchFolder(const std::filesystem::path& candidate,
                                                         std::uint64_t minimumFree)
{
    struct statfs fs {};
    if (::statfs(candidate.c_str(), &fs) != 0 || fs.f_type != TMPFS_MAGIC || ::access(candidate.c_str(), W_OK) != 0)
        return std::nullopt;
    // Computed in 64 bits so a large filesystem cannot overflow: 262144 free blocks of 4096 bytes
    // give 1 GiB.
    const auto free = static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_bsize);
    if (free < minimumFree)
        return std::nullopt;
    return candidate;
}

// openWorkbook and addMainSheet each throw on failure, and each leaves the workbook handle null
// first, so the destructor frees nothing twice.
WorkbookWriter::WorkbookWriter(std::filesystem::path target, WorkbookContent content, ReplacementSet* set)
    : handles_(std::make_unique<Handles>()), target_(std::move(target)), file_(target_, set), content_(content)
{
    openWorkbook();
    addMainSheet();
}

// The leading sheet is added before "sheet1", so it comes first in the workbook.
WorkbookWriter::WorkbookWriter(std::filesystem::path target, WorkbookContent content, const std::string& leadingSheet,
                               ReplacementSet* set)
    : handles_(std::make_unique<Handles>()), target_(std::move(target)), file_(target_, set), content_(content)
{
    openWorkbook();
    try {
        addLeadingSheet(leadingSheet);
    } catch (...) {
        // A throwing constructor runs no destructor, so the workbook is freed here.
        lxw_workbook_free(handles_->workbook);
        handles_->workbook = nullptr;
        throw;
    }
    addMainSheet();
}

void WorkbookWriter::openWorkbook()
{
    // Zero-initialised, so every option not set below keeps libxlsxwriter's default.
    lxw_workbook_options options{};
    // Constant memory writes each row as it is finished, so the charts' caches cannot be filled.
    options.constant_memory = content_ == WorkbookContent::CellsAndCharts ? LXW_FALSE : LXW_TRUE;
    // The scratch path is kept in handles_, so the pointer passed as tmpdir stays valid while the
    // handles live.
    if (const std::optional<std::filesystem::path> scratch = memoryScratchFolder()) {
        handles_->scratch = scratch->string();
        options.tmpdir = handles_->scratch.data();
    }
    // libxlsxwriter writes to file_'s writable path; messages still name target_.
    handles_->workbook = workbook_new_opt(file_.writablePath().c_str(), &options);
    if (handles_->workbook == nullptr)
        throw accessError(target_, "cannot create the workbook");
}

void WorkbookWriter::addMainSheet()
{
    // "sheet1" takes the workbook's constant-memory setting chosen in openWorkbook.
    handles_->worksheet = workbook_add_worksheet(handles_->workbook, kSheetName);
    if (handles_->worksheet == nullptr) {
        lxw_workbook_free(handles_->workbook);
        handles_->workbook = nullptr;
        throw accessError(target_, "cannot create the worksheet of");
    }
}

void WorkbookWriter::addLeadingSheet(const std::string& name)
{
    lxw_workbook* book = handles_->workbook;
    // A worksheet takes the workbook's constant-memory option when it is added: this one keeps
    // its few cells, so that its charts' caches are filled when the workbook closes, and so that
    // it may be filled after the rows of "sheet1".
    const std::uint8_t constantMemory = book->options.constant_memory;
    book->options.constant_memory = LXW_FALSE;
    handles_->leading = workbook_add_worksheet(book, name.c_str());
    // Restored before addMainSheet, so "sheet1" still streams in sheet-order mode.
    book->options.constant_memory = constantMemory;
    if (handles_->leading == nullptr)
        throw accessError(target_, "cannot create the sheet \"" + name + "\" of");
}

// Throws InvalidArgument when the writer was built without a leading sheet. Rows and columns are
// written from index 0 here, unlike the 1-based setNumber; Empty values leave their cell blank.
void WorkbookWriter::fillLeadingSheet(const LeadingSheet& leading)
{
    lxw_worksheet* sheet = handles().leading;
    if (sheet == nullptr)
        throw RunError(ErrorNumber::InvalidArgument, "the workbook " + target_.string() + " has no leading sheet");
    ClassicNumericLocale classic;
    for (std::size_t c = 0; c < leading.columnWidths.size(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), leading.columnWidths[c],
                             nullptr);
    for (std::size_t r = 0; r < leading.rows.size(); ++r)
        for (std::size_t c = 0; c < leading.rows[r].size(); ++c) {
            const FieldValue& value = leading.rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            if (value.kind == FieldValue::Kind::Number)
                check(worksheet_write_number(sheet, row, column, value.number, nullptr), "cannot write a number into");
            else if (value.kind == FieldValue::Kind::Text)
                check(worksheet_write_string(sheet, row, column, escapeInvalidUtf8(value.text).c_str(), nullptr),
                      "cannot write a text into");
        }
    for (const ScatterChart& chart : leading.charts)
        placeScatterChart(chart, leading.name.c_str(), sheet);
}

// handles_->workbook is non-null only when the writer was constructed but not saved.
WorkbookWriter::~WorkbookWriter()
{
    if (handles_->workbook != nullptr)
        lxw_workbook_free(handles_->workbook);
    // file_ then removes the temporary workbook unless it was saved.
}

// Once save or a failed construction nulls the workbook, every method that goes through here
// throws PathFileAccess.
WorkbookWriter::Handles& WorkbookWriter::handles()
{
    if (handles_->workbook == nullptr)
        throw accessError(target_, "the workbook is already closed:");
    return *handles_;
}

// A default string_view has no data pointer, so addCell treats the value as a number; -1 means no
// style.
void WorkbookWriter::setNumber(int row, int column, double value) { addCell(row, column, value, {}, -1); }

void WorkbookWriter::setNumber(int row, int column, double value, StyleId style)
{
    // Only ids returned by addStyle on this writer pass: 0 .. styles.size() - 1.
    if (style < 0 || style >= static_cast<StyleId>(handles().styles.size()))
        throw RunError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range: style " + std::to_string(style));
    addCell(row, column, value, {}, style);
}

void WorkbookWriter::setText(int row, int column, std::string_view text)
{
    // A text view without data would read as a number in addCell, so it becomes "" and still
    // writes a text cell.
    addCell(row, column, 0, text.data() == nullptr ? std::string_view("") : text, -1);
}

void WorkbookWriter::setValue(int row, int column, const FieldValue& value)
{
    switch (value.kind) {
    case FieldValue::Kind::Number: setNumber(row, column, value.number); break;
    case FieldValue::Kind::Text: setText(row, column, value.text); break;
    // An empty value adds nothing: a buffered earlier value for the cell stays, otherwise the cell
    // stays blank.
    case FieldValue::Kind::Empty: break;
    }
}

// A text is told from a number by its data pointer: a number passes a view without one.
void WorkbookWriter::addCell(int row, int column, double number, std::string_view text, StyleId style)
{
    Handles& h = handles();
    // Computed before the mode is chosen, so both modes reject out-of-range rows and columns.
    const std::uint64_t position = cellPosition(row, column);
    if (content_ == WorkbookContent::CellsInSheetOrder) {
        streamCell(position, number, text, style);
        return;
    }
    // Buffered texts are copied and escaped into h.texts, and the cell records their index; -1
    // marks a number.
    std::int32_t textIndex = -1;
    if (text.data() != nullptr) {
        h.texts.push_back(escapeInvalidUtf8(text));  // the sheet's XML must be UTF-8
        textIndex = static_cast<std::int32_t>(h.texts.size() - 1);
    }
    h.cells.push_back({position, number, textIndex, style < 0 ? nullptr : h.styles[style]});
}

// In sheet-order mode positions must strictly increase: writing a cell again or going back throws,
// naming 1-based cells, e.g. position 65538 as (2, 3).
void WorkbookWriter::streamCell(std::uint64_t position, double number, std::string_view text, StyleId style)
{
    Handles& h = handles();
    if (h.streamed && position <= h.lastPosition)
        throw RunError(ErrorNumber::InvalidArgument,
                       "Invalid procedure call or argument: cell (" + std::to_string((position >> 16) + 1) + ", " +
                           std::to_string((position & 0xFFFF) + 1) + ") written after cell (" +
                           std::to_string((h.lastPosition >> 16) + 1) + ", " +
                           std::to_string((h.lastPosition & 0xFFFF) + 1) + ") of a workbook written in sheet order: " +
                           target_.string());
    const auto row = static_cast<lxw_row_t>(position >> 16);
    const auto column = static_cast<lxw_col_t>(position & 0xFFFF);
    lxw_format* format = style < 0 ? nullptr : h.styles[style];
    // A new row starts with the first cell ever written, or when the row differs from the last
    // cell's row.
    const bool newRow = !h.streamed || row != static_cast<lxw_row_t>(h.lastPosition >> 16);
    h.streamed = true;
    h.lastPosition = position;
    // The first cell of a row makes the worksheet print the row before it.
    std::optional<ClassicNumericLocale> classic;
    if (newRow) {
        // The locale is held only for new rows and is released when the function returns, after
        // the write.
        classic.emplace();
        // Applies pending heights up to this row before any of its cells reach the worksheet.
        sizeRowsUpTo(row);
    }
    if (text.data() == nullptr)
        check(worksheet_write_number(h.worksheet, row, column, number, format), "cannot write a number into");
    else
        check(worksheet_write_string(h.worksheet, row, column, escapeInvalidUtf8(text).c_str(), format),
              "cannot write a text into");
}

// Fill, number format and rotation are set only when given. Ids count up from 0 in order of
// creation.
WorkbookWriter::StyleId WorkbookWriter::addStyle(const CellStyle& style)
{
    lxw_format* format = workbook_add_format(handles().workbook);
    if (format == nullptr)
        throw accessError(target_, "cannot add a cell style to");
    if (style.fill)
        format_set_bg_color(format, *style.fill);
    if (!style.numberFormat.empty())
        format_set_num_format(format, style.numberFormat.c_str());
    if (style.rotation != 0)
        format_set_rotation(format, static_cast<int16_t>(style.rotation));
    Handles& h = handles();
    h.styles.push_back(format);
    return static_cast<StyleId>(h.styles.size() - 1);
}

// Applies to "sheet1" only, over an inclusive 1-based column range.
void WorkbookWriter::setColumnWidth(int firstColumn, int lastColumn, double widthInCharacters)
{
    worksheet_set_column(handles().worksheet, columnIndex(firstColumn), columnIndex(lastColumn),
                         widthInCharacters, nullptr);
}

void WorkbookWriter::setRowHeight(int row, double heightInPoints)
{
    const lxw_row_t index = rowIndex(row);
    Handles& h = handles();
    // Buffered heights are only appended here; save sorts them by row.
    if (content_ != WorkbookContent::CellsInSheetOrder) {
        h.rowHeights.emplace_back(index, heightInPoints);
        return;
    }
    // In sheet order, a row at or above the last written cell's row may already be printed, so
    // sizing it throws.
    if (h.streamed && index <= static_cast<lxw_row_t>(h.lastPosition >> 16))
        throw RunError(ErrorNumber::InvalidArgument,
                       "Invalid procedure call or argument: row " + std::to_string(row) +
                           " sized after its cells or later ones of a workbook written in sheet order: " +
                           target_.string());
    // Kept in sheet order, a later size of a row after the earlier ones.
    const auto at = std::upper_bound(h.rowHeights.begin() + static_cast<std::ptrdiff_t>(h.sizedRows), h.rowHeights.end(),
                                     index, [](lxw_row_t r, const auto& height) { return r < height.first; });
    h.rowHeights.insert(at, {index, heightInPoints});
}

// Row heights go in before the cells of their row and of every later row: the worksheet prints
// a row once a later one is started.
void WorkbookWriter::sizeRowsUpTo(std::uint32_t row)
{
    Handles& h = handles();
    for (; h.sizedRows < h.rowHeights.size() && h.rowHeights[h.sizedRows].first <= row; ++h.sizedRows) {
        const auto& height = h.rowHeights[h.sizedRows];
        const std::size_t next = h.sizedRows + 1;
        if (next < h.rowHeights.size() && h.rowHeights[next].first == height.first)
            continue;  // a later height for the same row replaces this one
        check(worksheet_set_row(h.worksheet, height.first, height.second, nullptr), "cannot size a row of");
    }
}

// Only buffered mode fills h.cells, so in sheet-order mode the loop is empty. setNumber(2, 1, 5)
// and then setNumber(2, 1, 7) share position 65536: the stable sort keeps 7 after 5, and only 7 is
// written.
void WorkbookWriter::writeCellsInSheetOrder()
{
    Handles& h = handles();
    auto byPosition = [](const Handles::Cell& a, const Handles::Cell& b) { return a.position < b.position; };
    auto byRow = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so that of two values written to one cell the later stays last. Cells written in
    // order (most exports) need no sort and no sort buffer.
    if (!std::is_sorted(h.cells.begin(), h.cells.end(), byPosition))
        std::stable_sort(h.cells.begin(), h.cells.end(), byPosition);
    if (!std::is_sorted(h.rowHeights.begin(), h.rowHeights.end(), byRow))
        std::stable_sort(h.rowHeights.begin(), h.rowHeights.end(), byRow);

    for (std::size_t i = 0; i < h.cells.size(); ++i) {
        const Handles::Cell& cell = h.cells[i];
        if (i + 1 < h.cells.size() && h.cells[i + 1].position == cell.position)
            continue;  // overwritten
        const auto row = static_cast<lxw_row_t>(cell.position >> 16);
        const auto column = static_cast<lxw_col_t>(cell.position & 0xFFFF);
        sizeRowsUpTo(row);
        if (cell.text < 0)
            check(worksheet_write_number(h.worksheet, row, column, cell.number, cell.format), "cannot write a number into");
        else
            check(worksheet_write_string(h.worksheet, row, column, h.texts[cell.text].c_str(), cell.format),
                  "cannot write a text into");
    }
    // Emptied so a later call would not write the same cells again.
    h.cells.clear();
    h.texts.clear();
}

// Turns any libxlsxwriter status other than LXW_NO_ERROR into a PathFileAccess error carrying
// lxw_strerror's text.
void WorkbookWriter::check(int status, std::string_view what) const
{
    if (status != LXW_NO_ERROR)
        throw accessError(target_, std::string(what) + " (" + lxw_strerror(static_cast<lxw_error>(status)) + ")");
}

void WorkbookWriter::insertScatterChart(const ScatterChart& scatter)
{
    if (content_ != WorkbookContent::CellsAndCharts)
        throw RunError(ErrorNumber::InvalidArgument, "Invalid procedure call or argument: a chart in a workbook "
                                                     "opened for cells only would carry no values: " +
                                                         target_.string());
    // The series name "sheet1", so charts inserted here plot the main sheet's cells.
    placeScatterChart(scatter, kSheetName, handles().worksheet);
}

// Draws one series, x from xColumn and y from yColumn over rows firstRow..lastRow (1-based,
// converted). Titles are set only when non-empty, the legend is removed, and the y axis uses base
// 10 when logarithmicY is set.
void WorkbookWriter::placeScatterChart(const ScatterChart& scatter, const char* sheet, lxw_worksheet* into)
{
    Handles& h = handles();
    lxw_chart* chart = workbook_add_chart(h.workbook, LXW_CHART_SCATTER_STRAIGHT);
    if (chart == nullptr)
        throw accessError(target_, "cannot add a chart to");
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, sheet, rowIndex(scatter.firstRow), columnIndex(scatter.xColumn),
                                rowIndex(scatter.lastRow), columnIndex(scatter.xColumn));
    chart_series_set_values(series, sheet, rowIndex(scatter.firstRow), columnIndex(scatter.yColumn),
                            rowIndex(scatter.lastRow), columnIndex(scatter.yColumn));
    if (!scatter.title.empty())
        chart_title_set_name(chart, scatter.title.c_str());
    if (!scatter.xAxisTitle.empty())
        chart_axis_set_name(chart->x_axis, scatter.xAxisTitle.c_str());
    if (!scatter.yAxisTitle.empty())
        chart_axis_set_name(chart->y_axis, scatter.yAxisTitle.c_str());
    if (scatter.logarithmicY)
        chart_axis_set_log_base(chart->y_axis, 10);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    if (worksheet_insert_chart(into, rowIndex(scatter.anchorRow), columnIndex(scatter.anchorColumn), chart) !=
        LXW_NO_ERROR)
        throw accessError(target_, "cannot place a chart in");
}

// The sheet is added after those already present, with the workbook's constant-memory setting.
// Rows and columns start at index 0, and Empty values are skipped.
void WorkbookWriter::addTableSheet(std::string_view name, const std::vector<std::vector<FieldValue>>& rows)
{
    Handles& h = handles();
    lxw_worksheet* sheet = workbook_add_worksheet(h.workbook, std::string(name).c_str());
    if (sheet == nullptr)
        throw accessError(target_, "cannot add the worksheet " + std::string(name) + " to");
    // In constant-memory mode, starting a row prints the one before it, so the locale is held for
    // the whole fill.
    ClassicNumericLocale classic;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const FieldValue& value = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            if (value.kind == FieldValue::Kind::Number)
                check(worksheet_write_number(sheet, row, column, value.number, nullptr), "cannot write a number into");
            else if (value.kind == FieldValue::Kind::Text)
                check(worksheet_write_string(sheet, row, column, escapeInvalidUtf8(value.text).c_str(), nullptr),
                      "cannot write a text into");
        }
    }
}

void WorkbookWriter::save()
{
    Handles& h = handles();
    lxw_error closed;
    {
        ClassicNumericLocale classic;
        // Empty in sheet-order mode; buffered cells go out here, each preceded by its row's
        // heights.
        writeCellsInSheetOrder();  // a row is printed when the next one starts
        // Applies the heights still pending, including those of rows with no cells or below the
        // last cell.
        sizeRowsUpTo(LXW_ROW_MAX);
        closed = workbook_close(h.workbook);  // frees the workbook whatever the outcome
    }
    // Nulled whatever close returned, since close has already freed the workbook; the destructor
    // then frees nothing, and later calls throw.
    h.workbook = nullptr;
    h.worksheet = nullptr;
    h.styles.clear();
    h.rowHeights.clear();
    if (closed != LXW_NO_ERROR)
        throw accessError(target_, std::string("cannot write (") + lxw_strerror(closed) + ")");
    // Reached only when the close succeeded; on failure the error is thrown and file_ is left
    // uncommitted.
    file_.commit();
}

}  // namespace kestrava
