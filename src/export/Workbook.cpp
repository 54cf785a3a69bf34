#include "export/Workbook.h"

#include "core/RunError.h"
#include "export/WorkbookHandles.h"

#include <atomic>
#include <clocale>
#include <locale.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kestrava {

namespace {

constexpr const char* kSheetName = "sheet1";

// A name beside the target that no other writer of this process or another one picks, hidden so
// that a folder listing shows only finished workbooks.
std::filesystem::path temporaryBeside(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    std::string name(1, '.');
    name += target.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    name += ".tmp";
    return target.parent_path() / name;
}

RunError accessError(const std::filesystem::path& file, std::string_view what)
{
    return RunError(ErrorNumber::PathFileAccess,
                    "Path/File access error: " + std::string(what) + " '" + file.string() + "'");
}

// libxlsxwriter prints numbers with the C library's "%.16G", which follows LC_NUMERIC: under a
// locale with a decimal comma (which a Qt program adopts from the environment) it would write
// "0,005" into the XML and spoil the workbook. Printing happens while the workbook closes, so
// the C locale is held for this thread during that call only.
class ClassicNumericLocale {
public:
    ClassicNumericLocale() : classic_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (classic_ != static_cast<locale_t>(nullptr))
            previous_ = uselocale(classic_);
    }
    ~ClassicNumericLocale()
    {
        if (classic_ != static_cast<locale_t>(nullptr)) {
            uselocale(previous_);
            freelocale(classic_);
        }
    }
    ClassicNumericLocale(const ClassicNumericLocale&) = delete;
    ClassicNumericLocale& operator=(const ClassicNumericLocale&) = delete;

private:
    locale_t classic_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

lxw_row_t rowIndex(int row)
{
    if (row < 1 || row > static_cast<int>(LXW_ROW_MAX))
        throw RunError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range: row " + std::to_string(row));
    return static_cast<lxw_row_t>(row - 1);
}

lxw_col_t columnIndex(int column)
{
    if (column < 1 || column > static_cast<int>(LXW_COL_MAX))
        throw RunError(ErrorNumber::SubscriptOutOfRange,
                       "Subscript out of range: column " + std::to_string(column));
    return static_cast<lxw_col_t>(column - 1);
}

}  // namespace

WorkbookWriter::WorkbookWriter(std::filesystem::path target)
    : handles_(std::make_unique<Handles>()), target_(std::move(target)), temporary_(temporaryBeside(target_))
{
    handles_->workbook = workbook_new(temporary_.c_str());
    if (handles_->workbook == nullptr)
        throw accessError(target_, "cannot create the workbook");
    handles_->worksheet = workbook_add_worksheet(handles_->workbook, kSheetName);
    if (handles_->worksheet == nullptr) {
        lxw_workbook_free(handles_->workbook);
        handles_->workbook = nullptr;
        throw accessError(target_, "cannot create the worksheet of");
    }
}

WorkbookWriter::~WorkbookWriter()
{
    if (handles_->workbook != nullptr)
        lxw_workbook_free(handles_->workbook);
    if (!saved_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

WorkbookWriter::Handles& WorkbookWriter::handles()
{
    if (handles_->workbook == nullptr)
        throw accessError(target_, "the workbook is already closed:");
    return *handles_;
}

void WorkbookWriter::setNumber(int row, int column, double value)
{
    worksheet_write_number(handles().worksheet, rowIndex(row), columnIndex(column), value, nullptr);
}

void WorkbookWriter::setNumber(int row, int column, double value, StyleId style)
{
    Handles& h = handles();
    if (style < 0 || style >= static_cast<StyleId>(h.styles.size()))
        throw RunError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range: style " + std::to_string(style));
    worksheet_write_number(h.worksheet, rowIndex(row), columnIndex(column), value, h.styles[style]);
}

void WorkbookWriter::setText(int row, int column, std::string_view text)
{
    const std::string copy(text);
    if (worksheet_write_string(handles().worksheet, rowIndex(row), columnIndex(column), copy.c_str(), nullptr) !=
        LXW_NO_ERROR)
        throw accessError(target_, "cannot write the text '" + copy + "' into");
}

void WorkbookWriter::setValue(int row, int column, const FieldValue& value)
{
    switch (value.kind) {
    case FieldValue::Kind::Number: setNumber(row, column, value.number); break;
    case FieldValue::Kind::Text: setText(row, column, value.text); break;
    case FieldValue::Kind::Empty: break;
    }
}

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

void WorkbookWriter::setColumnWidth(int firstColumn, int lastColumn, double widthInCharacters)
{
    worksheet_set_column(handles().worksheet, columnIndex(firstColumn), columnIndex(lastColumn),
                         widthInCharacters, nullptr);
}

void WorkbookWriter::setRowHeight(int row, double heightInPoints)
{
    worksheet_set_row(handles().worksheet, rowIndex(row), heightInPoints, nullptr);
}

void WorkbookWriter::insertScatterChart(const ScatterChart& spec)
{
    Handles& h = handles();
    lxw_chart* chart = workbook_add_chart(h.workbook, LXW_CHART_SCATTER_STRAIGHT);
    if (chart == nullptr)
        throw accessError(target_, "cannot add a chart to");
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, kSheetName, rowIndex(spec.firstRow), columnIndex(spec.xColumn),
                                rowIndex(spec.lastRow), columnIndex(spec.xColumn));
    chart_series_set_values(series, kSheetName, rowIndex(spec.firstRow), columnIndex(spec.yColumn),
                            rowIndex(spec.lastRow), columnIndex(spec.yColumn));
    if (!spec.title.empty())
        chart_title_set_name(chart, spec.title.c_str());
    if (!spec.xAxisTitle.empty())
        chart_axis_set_name(chart->x_axis, spec.xAxisTitle.c_str());
    if (!spec.yAxisTitle.empty())
        chart_axis_set_name(chart->y_axis, spec.yAxisTitle.c_str());
    if (spec.logarithmicY)
        chart_axis_set_log_base(chart->y_axis, 10);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    if (worksheet_insert_chart(h.worksheet, rowIndex(spec.anchorRow), columnIndex(spec.anchorColumn), chart) !=
        LXW_NO_ERROR)
        throw accessError(target_, "cannot place a chart in");
}

void WorkbookWriter::save()
{
    Handles& h = handles();
    lxw_error closed;
    {
        ClassicNumericLocale classic;
        closed = workbook_close(h.workbook);  // frees the workbook whatever the outcome
    }
    h.workbook = nullptr;
    h.worksheet = nullptr;
    h.styles.clear();
    if (closed != LXW_NO_ERROR)
        throw accessError(target_, std::string("cannot write (") + lxw_strerror(closed) + ")");
    std::error_code renamed;
    std::filesystem::rename(temporary_, target_, renamed);
    if (renamed)
        throw accessError(target_, "cannot replace (" + renamed.message() + ")");
    saved_ = true;
}

}  // namespace kestrava
