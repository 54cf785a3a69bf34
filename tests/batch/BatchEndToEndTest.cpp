// End-to-end cases as data: a batch file in, output.txt compared byte for byte with a reference,
// and the workbook rows compared with the reference records.
//
// The references were written by this implementation and checked against what is known
// independently: the default site's chain gives Le = 198 ft and a plume of 697 ft (two-zone) and
// 504 ft (COC only), as the worked numbers say; the lowered rate 8.79E-02 of "Main St, corner lot"
// is 0.9 × ln(100 / b) / 100 with b = 0.0055 × 100 / 95.978 mg/L, from the worked concentration
// 95.978 mg/L at Le; the record forms follow the results-file rules. They guard every other
// digit against unnoticed change.
#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "export/Workbook.h"
#include "export/OpenpyxlSheet.h"
#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace kestrava {
namespace {

const std::filesystem::path kSource = KESTRAVA_SOURCE_DIR;

struct EndToEndCase {
    const char* name;
    std::filesystem::path input;
    bool cocOnly;
    bool firstOrder;  // both substances; zero order otherwise
    std::filesystem::path reference;
    int listed;       // datasets the batch's one list of source decay rates names (0: no list)
};

std::ostream& operator<<(std::ostream& os, const EndToEndCase& c) { return os << c.name; }

class BatchEndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(BatchEndToEnd, OutputMatchesTheReference)
{
    const EndToEndCase& c = GetParam();
    kestrava::testing::TempFolder folder;
    RunState rs;
    rs.EthOrder = c.firstOrder ? 1 : 0;
    rs.CocOrder = c.firstOrder ? 1.0f : 0.0f;
    kestrava::testing::RecordingFrontend ui;
    Session session{rs, ui, folder.path()};
    const BatchRequest request{(kSource / c.input).string(), "1000000"};
    c.cocOnly ? RunBatchCocOnly(session, request) : RunBatchTwoZone(session, request);
    if (c.listed > 0) {
        const std::string list = ui.takeMessage().prompt;
        EXPECT_EQ(list.rfind("The source decay rate of " + std::to_string(c.listed) + " of " +
                                 std::to_string(rs.BatchCount) + " datasets was too high:", 0),
                  0u)
            << list;
    }
    EXPECT_EQ(ui.pendingMessages(), 0u);

    const std::string output = readTextFile(folder / "output.txt");
    const std::string reference = readTextFile(kSource / c.reference);
    EXPECT_EQ(output, reference);

    const auto records = readResultRecords(reference, rs.BatchCount);
    const SheetCells cells = readWorksheet(folder / "OutMult.xlsx");
    for (int i = 0; i < rs.BatchCount; ++i) {
        const int row = i + 2;
        const ResultRecord& r = records[i];
        if (r.label.kind == FieldValue::Kind::Empty)
            EXPECT_EQ(cells.count({row, 1}), 0u);
        else
            EXPECT_EQ(cells.at({row, 1}), r.label);
        EXPECT_NEAR(cells.at({row, 2}).number, r.area, r.area * 1e-15);
        EXPECT_EQ(cells.at({row, 3}).text, formatFixed(r.area / 43560));
        EXPECT_EQ(cells.at({row, 4}).text, r.status);
    }
    EXPECT_EQ(cells.count({rs.BatchCount + 2, 1}), 0u);

    // Every label, area and status reads whole in a spreadsheet: each column (as openpyxl reads
    // its width, in characters) is wider than its longest entry, so nothing shows as "####".
    const auto sheet = kestrava::testing::readWithOpenpyxl(folder / "OutMult.xlsx");
    std::map<int, std::size_t> longest;
    for (const auto& [position, cell] : cells) {
        const std::string shown = cell.kind == FieldValue::Kind::Number ? formatGeneral(cell.number, '.') : cell.text;
        longest[position.second] = std::max(longest[position.second], shown.size());
    }
    for (const auto& [column, characters] : longest) {
        ASSERT_TRUE(sheet.columnWidths.contains(column)) << "column " << column << " keeps the default width";
        EXPECT_GT(sheet.columnWidths.at(column), static_cast<double>(characters)) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchEndToEnd,
    ::testing::Values(
        EndToEndCase{"ShippedInputTwoZone", "data/input.csv", false, true,
                     "tests/batch/data/shipped-input.two-zone.output.txt", 0},
        EndToEndCase{"ShippedInputCocOnly", "data/input.csv", true, true,
                     "tests/batch/data/shipped-input.coc-only.output.txt", 0},
        EndToEndCase{"ShippedInputTwoZoneZeroOrder", "data/input.csv", false, false,
                     // the decaying source meets a negative bound first and a positive one at step 8;
                     // the service station's bound is not positive
                     "tests/batch/data/shipped-input.two-zone-zero-order.output.txt", 2},
        EndToEndCase{"LabelFormsAndRates", "tests/batch/data/label-forms-and-rates.csv", false, true,
                     "tests/batch/data/label-forms-and-rates.two-zone.output.txt", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava
