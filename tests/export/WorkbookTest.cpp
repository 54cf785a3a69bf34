// The workbook writer and reader: what is written is what another reader (openpyxl) and our own
// reader find, and a workbook is replaced whole or not at all.
#include "export/Workbook.h"

#include "OpenpyxlSheet.h"
#include "core/RunError.h"
#include "support/GermanLocale.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>

namespace kestrava {
namespace {

using testing::GermanLocale;
using testing::TempFolder;
using testing::fileBytes;
using testing::folderEntries;
using testing::readWithOpenpyxl;

// Values that test the printing of numbers: the single-precision target as the grid writes it,
// thirds and tenths that need all digits, the extremes of the double range, and texts that
// land in the shared strings.
SheetCells sampleCells()
{
    SheetCells cells;
    cells[{1, 1}] = FieldValue::ofNumber(static_cast<double>(0.005f));
    cells[{1, 2}] = FieldValue::ofNumber(1.0 / 3.0);
    cells[{1, 3}] = FieldValue::ofNumber(0.1);
    cells[{2, 1}] = FieldValue::ofNumber(99999);
    cells[{2, 2}] = FieldValue::ofNumber(-739.815);
    cells[{2, 3}] = FieldValue::ofNumber(0);
    cells[{3, 1}] = FieldValue::ofNumber(1.7976931348623157e308 / 3);
    cells[{3, 2}] = FieldValue::ofNumber(4.9406564584124654e-300);
    cells[{3, 3}] = FieldValue::ofText("Run 1, \"quoted\" & <tagged>");
    cells[{4, 28}] = FieldValue::ofText("Fläche 2 – ft²");
    cells[{92, 92}] = FieldValue::ofText("Run 1, \"quoted\" & <tagged>");
    return cells;
}

void writeCells(const std::filesystem::path& file, const SheetCells& cells)
{
    WorkbookWriter book(file);
    for (const auto& [at, value] : cells)
        book.setValue(at.first, at.second, value);
    book.save();
}

TEST(WorkbookWriter, CellsReadBackAlikeThroughOpenpyxlAndOurReader)
{
    TempFolder folder;
    const auto file = folder / "Cells.xlsx";
    const SheetCells cells = sampleCells();
    {
        WorkbookWriter book(file);
        for (const auto& [at, value] : cells)
            book.setValue(at.first, at.second, value);
        book.setValue(5, 5, FieldValue::empty());  // leaves the cell blank
        book.setNumber(6, 6, 1);                  // overwritten: the last value written stays
        book.setNumber(6, 6, 2);
        book.save();
    }
    SheetCells expected = cells;
    expected[{6, 6}] = FieldValue::ofNumber(2);

    const auto openpyxl = readWithOpenpyxl(file);
    EXPECT_EQ(openpyxl.sheetNames, std::vector<std::string>{"sheet1"});
    testing::expectSameCells(expected, openpyxl.cells, "openpyxl");
    testing::expectSameCells(expected, readWorksheet(file), "readWorksheet");
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"Cells.xlsx"});
}

TEST(WorkbookWriter, StylesAndChartDrawFromTheCells)
{
    TempFolder folder;
    const auto file = folder / "Chart.xlsx";
    {
        WorkbookWriter book(file, WorkbookContent::CellsAndCharts);
        const auto red = book.addStyle({.fill = 0xC00000, .numberFormat = ";;;"});
        for (int row = 1; row <= 3; ++row) {
            book.setNumber(row, 1, row);
            book.setNumber(row, 2, row * 10.0, red);
        }
        book.setColumnWidth(2, 3, 2.5);
        book.setRowHeight(3, 30);  // rows are sized in any order, the last size of a row stays
        book.setRowHeight(1, 40);
        book.setRowHeight(1, 36);
        book.setRowHeight(5, 12);  // a row without cells
        book.insertScatterChart({.title = "t", .xAxisTitle = "x", .yAxisTitle = "y", .firstRow = 1, .lastRow = 3,
                                 .xColumn = 1, .yColumn = 2, .logarithmicY = true});
        book.save();
    }
    const auto sheet = readWithOpenpyxl(file);
    using Fill = std::tuple<int, int, std::string>;
    EXPECT_EQ(sheet.filled, (std::vector<Fill>{{1, 2, "C00000"}, {2, 2, "C00000"}, {3, 2, "C00000"}}));
    ASSERT_EQ(sheet.charts.size(), 1u);
    EXPECT_EQ(sheet.charts[0].type, "scatterChart");
    EXPECT_EQ(sheet.charts[0].logBaseY, 10);
    using Refs = std::pair<std::string, std::string>;
    EXPECT_EQ(sheet.charts[0].series, (std::vector<Refs>{{"sheet1!$A$1:$A$3", "sheet1!$B$1:$B$3"}}));
    EXPECT_EQ(sheet.rowHeights, (std::map<int, double>{{1, 36}, {3, 30}, {5, 12}}));
    EXPECT_EQ(readWorksheet(file).at({3, 2}), FieldValue::ofNumber(30));
}

// A sheet written the plume grid's way: rows sized first, then row by row from the top with
// styled numbers and a text, skipping rows and columns.
struct OrderedSheet {
    std::vector<std::pair<int, double>> heights{{1, 36}, {3, 9}, {5, 12}, {3, 10}};  // row 3 ends at 10
    SheetCells cells = sampleCells();

    void write(WorkbookWriter& book, bool reversed) const
    {
        const auto red = book.addStyle({.fill = 0xC0504D, .numberFormat = ";;;"});
        for (const auto& [row, height] : heights)
            book.setRowHeight(row, height);
        auto put = [&](const std::pair<int, int>& at, const FieldValue& value) {
            if (value.kind == FieldValue::Kind::Number && at.second == 2)
                book.setNumber(at.first, at.second, value.number, red);
            else
                book.setValue(at.first, at.second, value);
        };
        if (reversed)
            for (auto it = cells.rbegin(); it != cells.rend(); ++it)
                put(it->first, it->second);
        else
            for (const auto& [at, value] : cells)
                put(at, value);
    }
};

TEST(WorkbookWriter, CellsInSheetOrderGiveWhatTheSameCellsInAnyOrderGive)
{
    TempFolder folder;
    const OrderedSheet sheet;
    const auto streamed = folder / "Streamed.xlsx";
    const auto sorted = folder / "Sorted.xlsx";
    {
        WorkbookWriter book(streamed, WorkbookContent::CellsInSheetOrder);
        sheet.write(book, false);
        book.save();
    }
    {
        WorkbookWriter book(sorted, WorkbookContent::Cells);
        sheet.write(book, true);
        book.save();
    }
    const auto fromStream = readWithOpenpyxl(streamed);
    const auto fromSort = readWithOpenpyxl(sorted);
    testing::expectSameCells(sheet.cells, fromStream.cells, "openpyxl");
    testing::expectSameCells(sheet.cells, readWorksheet(streamed), "readWorksheet");
    EXPECT_EQ(fromStream.rowHeights, (std::map<int, double>{{1, 36}, {3, 10}, {5, 12}}));
    EXPECT_EQ(fromStream.rowHeights, fromSort.rowHeights);
    EXPECT_EQ(fromStream.filled, fromSort.filled);
    EXPECT_EQ(fromStream.filled.size(), 3u);  // the numbers of column 2
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"Sorted.xlsx", "Streamed.xlsx"}));
}

struct OutOfOrder {
    const char* name;
    std::function<void(WorkbookWriter&)> write;  // after cell (2, 2)
};

class SheetOrder : public ::testing::TestWithParam<OutOfOrder> {};

// A cell or a row size out of sheet order would be dropped or misplaced by the worksheet: it is
// refused as the caller's fault, and the cells written before it are saved as they were.
TEST_P(SheetOrder, RefusesACellOrARowSizeOutOfOrderAndKeepsTheRest)
{
    TempFolder folder;
    const auto file = folder / "Ordered.xlsx";
    WorkbookWriter book(file, WorkbookContent::CellsInSheetOrder);
    book.setNumber(2, 2, 1);
    try {
        GetParam().write(book);
        ADD_FAILURE() << "accepted";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::InvalidArgument));
        EXPECT_NE(e.description().find(file.string()), std::string::npos) << e.description();
    }
    book.setNumber(2, 3, 3);
    book.setRowHeight(4, 20);
    book.setText(4, 1, "after");
    book.save();
    SheetCells expected;
    expected[{2, 2}] = FieldValue::ofNumber(1);
    expected[{2, 3}] = FieldValue::ofNumber(3);
    expected[{4, 1}] = FieldValue::ofText("after");
    EXPECT_EQ(readWorksheet(file), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, SheetOrder,
    ::testing::Values(OutOfOrder{"SameCellAgain", [](WorkbookWriter& b) { b.setNumber(2, 2, 5); }},
                      OutOfOrder{"EarlierColumnOfTheRow", [](WorkbookWriter& b) { b.setNumber(2, 1, 5); }},
                      OutOfOrder{"EarlierRow", [](WorkbookWriter& b) { b.setNumber(1, 9, 5); }},
                      OutOfOrder{"TextInAnEarlierRow", [](WorkbookWriter& b) { b.setText(1, 1, "late"); }},
                      OutOfOrder{"RowSizedAfterItsCells", [](WorkbookWriter& b) { b.setRowHeight(2, 20); }},
                      OutOfOrder{"EarlierRowSized", [](WorkbookWriter& b) { b.setRowHeight(1, 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The worksheet prints the numbers of a row when the next row starts (in constant-memory mode)
// and the rest when it closes, with the C library's printf: a decimal comma of the desktop's
// locale must not reach the XML in any of the three ways of writing.
TEST(WorkbookWriter, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    TempFolder folder;
    const OrderedSheet sheet;
    const std::pair<const char*, WorkbookContent> contents[] = {{"Cells.xlsx", WorkbookContent::Cells},
                                                                {"Charts.xlsx", WorkbookContent::CellsAndCharts},
                                                                {"Ordered.xlsx", WorkbookContent::CellsInSheetOrder}};
    {
        GermanLocale german;
        if (!german.active())
            GTEST_LOG_(INFO) << "de_DE.UTF-8 could not be generated: checked in the C locale only";
        for (const auto& [name, content] : contents) {
            WorkbookWriter book(folder / name, content);
            sheet.write(book, false);
            book.save();
        }
    }
    for (const auto& [name, content] : contents)
        testing::expectSameCells(sheet.cells, readWorksheet(folder / name), name);
}

// libxlsxwriter's temporary files go to memory only where that is a writable tmpfs with ample
// room; a folder on disk, a missing one, or a tmpfs too small for the largest workbook is passed
// over (libxlsxwriter then uses /tmp).
TEST(MemoryScratchFolder, IsAWritableTmpfsWithAmpleRoomOnly)
{
    TempFolder disk;
    EXPECT_EQ(memoryScratchFolder(disk.path()), std::nullopt) << "a folder on disk";
    EXPECT_EQ(memoryScratchFolder(disk / "missing"), std::nullopt);
    EXPECT_EQ(memoryScratchFolder(disk / "missing", 0), std::nullopt);
    const std::filesystem::path shm = "/dev/shm";
    if (!memoryScratchFolder(shm, 0)) {
        GTEST_LOG_(INFO) << "no writable tmpfs at /dev/shm: the memory cases are not checked here";
        return;
    }
    EXPECT_EQ(memoryScratchFolder(shm, 0), shm);
    EXPECT_EQ(memoryScratchFolder(shm, std::numeric_limits<std::uint64_t>::max()), std::nullopt) << "too small";
}

TEST(WorkbookWriter, WithoutSaveThePreviousWorkbookStaysWholeAndNoTemporaryRemains)
{
    TempFolder folder;
    const auto file = folder / "Kept.xlsx";
    writeCells(file, sampleCells());
    const std::string before = fileBytes(file);
    {
        WorkbookWriter book(file);
        book.setNumber(1, 1, 42);
        book.setText(2, 2, "half written");
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"Kept.xlsx"});
}

TEST(WorkbookWriter, SaveFailuresAreFileAccessErrorsNamingTheFileAndLeaveNothingBehind)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::filesystem::path target;
    };
    std::filesystem::create_directory(folder / "Occupied.xlsx");  // a folder where the workbook belongs
    const Case cases[] = {
        {"folder missing", folder / "missing" / "Book.xlsx"},
        {"target is a folder", folder / "Occupied.xlsx"},
    };
    // The temporary is created with the writer (exclusively, beside the target), so a missing
    // folder is reported there, a folder at the target's name when the workbook replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WorkbookWriter book(c.target);
            book.setNumber(1, 1, 1);
            book.save();
            ADD_FAILURE() << "save() succeeded";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::PathFileAccess));
            EXPECT_NE(e.description().find(c.target.string()), std::string::npos) << e.description();
        }
    }
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"Occupied.xlsx"});
    EXPECT_TRUE(std::filesystem::is_empty(folder / "Occupied.xlsx"));
}

TEST(WorkbookWriter, CellsOutsideTheSheetAreSubscriptErrors)
{
    TempFolder folder;
    WorkbookWriter book(folder / "Bounds.xlsx");
    for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1048577, 1}, std::pair{1, 16385}}) {
        try {
            book.setNumber(row, column, 1);
            ADD_FAILURE() << "cell (" << row << ", " << column << ") accepted";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::SubscriptOutOfRange));
        }
    }
}

int readFailure(const std::filesystem::path& file, std::string_view sheet = "sheet1")
{
    try {
        readWorksheet(file, sheet);
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

TEST(ReadWorksheet, FailuresCarryTheNumberOfTheirCause)
{
    TempFolder folder;
    const auto book = folder / "Book.xlsx";
    writeCells(book, sampleCells());
    std::ofstream(folder / "Text.xlsx") << "not a workbook\n";

    EXPECT_EQ(readFailure(folder / "Missing.xlsx"), 53);
    EXPECT_EQ(readFailure(folder.path()), 53);  // a folder is not a workbook file
    EXPECT_EQ(readFailure(folder / "Text.xlsx"), 75);
    EXPECT_EQ(readFailure(book, "sheet2"), 9);
    EXPECT_EQ(readFailure(book, "SHEET1"), 0);  // sheet names ignore case, as in the spreadsheet
}

// A workbook from another writer, with "sheet1" second and its text in shared strings, tells
// whether the reader finds the sheet through the workbook's relationships rather than by position.
TEST(ReadWorksheet, FindsTheSheetByNameInAWorkbookFromAnotherWriter)
{
    TempFolder folder;
    const auto file = folder / "Other.xlsx";
    const std::string script =
        "import openpyxl, sys\n"
        "b = openpyxl.Workbook()\n"
        "b.active.title = 'first'\n"
        "b.active['A1'] = 'wrong sheet'\n"
        "s = b.create_sheet('Sheet1')\n"
        "s['B3'] = 'Dataset 7'\n"
        "s['C3'] = 0.1\n"
        "s['AA10'] = -4\n"
        "b.save(sys.argv[1])\n";
    std::ofstream(folder / "make.py") << script;
    const std::string command =
        std::string(KESTRAVA_PYTHON) + " '" + (folder / "make.py").string() + "' '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    SheetCells expected;
    expected[{3, 2}] = FieldValue::ofText("Dataset 7");
    expected[{3, 3}] = FieldValue::ofNumber(0.1);
    expected[{10, 27}] = FieldValue::ofNumber(-4);
    EXPECT_EQ(readWorksheet(file), expected);
}

// A workbook the user replaced by a zip bomb: a part that unpacks to 200 MB of blanks (200 kB in
// the archive) is refused as unreadable before it is unpacked.
TEST(ReadWorksheet, AZipBombIsRefusedBeforeItIsUnpacked)
{
    TempFolder folder;
    const auto file = folder / "OutArea-1.xlsx";
    const std::string script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('xl/workbook.xml', b' ' * (200 << 20))\n";
    std::ofstream(folder / "make.py") << script;
    const std::string command =
        std::string(KESTRAVA_PYTHON) + " '" + (folder / "make.py").string() + "' '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    try {
        readWorksheet(file);
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("part xl/workbook.xml is larger than the 64 MB"), std::string::npos)
            << e.description();
    }
}

// A shared string is stored once but copied into every cell naming it: a workbook of a few
// kilobytes whose 20,000 cells share one string of 1 MB would expand to 20 GB. Refused as
// unreadable once the cells' texts pass what a workbook of this program holds.
TEST(ReadWorksheet, ASharedStringBombIsRefusedBeforeItExpands)
{
    TempFolder folder;
    const auto file = folder / "OutMult.xlsx";
    const std::string script =
        "import sys, zipfile\n"
        "ns = 'xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"'\n"
        "rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
        "row = '<row>' + '<c t=\"s\"><v>0</v></c>' * 100 + '</row>'\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
        "    z.writestr('xl/workbook.xml', f'<workbook {ns} xmlns:r=\"{rel}\"><sheets>'\n"
        "               '<sheet name=\"sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "    z.writestr('xl/_rels/workbook.xml.rels',\n"
        "               '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
        "               f'<Relationship Id=\"rId1\" Type=\"{rel}/worksheet\" Target=\"worksheets/sheet1.xml\"/>'\n"
        "               f'<Relationship Id=\"rId2\" Type=\"{rel}/sharedStrings\" Target=\"sharedStrings.xml\"/>'\n"
        "               '</Relationships>')\n"
        "    z.writestr('xl/sharedStrings.xml', f'<sst {ns}><si><t>' + 'x' * (1 << 20) + '</t></si></sst>')\n"
        "    z.writestr('xl/worksheets/sheet1.xml', f'<worksheet {ns}><sheetData>' + row * 200 + "
        "'</sheetData></worksheet>')\n";
    std::ofstream(folder / "make.py") << script;
    const std::string command =
        std::string(KESTRAVA_PYTHON) + " '" + (folder / "make.py").string() + "' '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_LT(std::filesystem::file_size(file), 8000u) << "the bomb is small";
    try {
        readWorksheet(file);
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("its cells' texts come to more than the 64 MB"), std::string::npos)
            << e.description();
    }
}

}  // namespace
}  // namespace kestrava
