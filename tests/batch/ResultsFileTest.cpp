// output.txt: the record forms and reading the records back.
#include "batch/ResultsFile.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace kestrava {
namespace {

struct RecordCase {
    const char* name;
    FieldValue label;
    float area;
    std::string status;
    std::string line;
};

class ResultRecordForm : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ResultRecordForm, WritesTheLineAndReadsTheRecordBack)
{
    const RecordCase& c = GetParam();
    EXPECT_EQ(formatResultRecord(c.label, c.area, c.status), c.line);
    ResultRecord back = ResultRecordReader(c.line).next();
    EXPECT_EQ(back.label, c.label);
    EXPECT_EQ(narrowToSingle(back.area), c.area);
    EXPECT_EQ(back.status, c.status);
}

// The first case is the worked example of the results-file description.
INSTANTIATE_TEST_SUITE_P(
    Batch, ResultRecordForm,
    ::testing::Values(
        RecordCase{"NumberLabelBare", FieldValue::ofNumber(7), 54321.5f, "Source Decay Rate has been changed to 1.35E-01",
                   "7,54321.5,\"Source Decay Rate has been changed to 1.35E-01\"\r\n"},
        RecordCase{"TextLabelQuoted", FieldValue::ofText("Site-3"), 123400, "OK", "\"Site-3\",123400,\"OK\"\r\n"},
        RecordCase{"TextLabelWithComma", FieldValue::ofText("Main St, 2"), 0, "OK", "\"Main St, 2\",0,\"OK\"\r\n"},
        RecordCase{"EmptyLabelStartsWithComma", FieldValue::empty(), 50, "OK", ",50,\"OK\"\r\n"},
        RecordCase{"FractionalNumberLabel", FieldValue::ofNumber(-2.5), 2, "OK", "-2.5,2,\"OK\"\r\n"},
        RecordCase{"AreaFromTenMillionInExponentForm", FieldValue::ofNumber(1), 12345600, "OK",
                   "1,1.23456E+07,\"OK\"\r\n"},
        RecordCase{"LargestSevenDigitArea", FieldValue::ofNumber(1), 9999999, "OK", "1,9999999,\"OK\"\r\n"},
        RecordCase{"SmallArea", FieldValue::ofNumber(1), 0.125f, "OK", "1,0.125,\"OK\"\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Plume areas are 2 × cells × ColSp × RowSp in single precision. Seven significant digits give
// back the same single-precision value for every such area that needs no more digits: whole
// areas below 10,000,000 sq ft, multiples of 100 sq ft (the default 10 × 5 ft grid) up to 10^9,
// areas with one decimal below 1,000,000. (A single-precision value may need up to 9 digits.)
TEST(ResultRecordArea, GridAreasReadBackToTheSameSingle)
{
    struct Grid {
        float colSp, rowSp;
        float largestArea;
    };
    const Grid grids[] = {{10, 5, 1e9f}, {1, 1, 1e7f}, {5, 2.5f, 1e7f}, {20, 10, 1e7f}, {0.5f, 0.5f, 1e6f}, {2, 1, 1e7f}};
    for (const Grid& g : grids) {
        for (long cells = 0;; cells = cells * 3 + 7) {
            const float area = static_cast<float>(2 * cells) * (g.colSp * g.rowSp);
            if (area >= g.largestArea)
                break;
            const std::string line = formatResultRecord(FieldValue::ofNumber(1), area, "OK");
            ASSERT_EQ(narrowToSingle(ResultRecordReader(line).next().area), area) << line;
        }
    }
}

TEST(ResultRecords, FewerRecordsThanTheCountIsInputPastTheEnd)
{
    const std::string two = "1,10,\"OK\"\r\n2,20,\"OK\"\r\n";
    EXPECT_EQ(readResultRecords(two, 2).size(), 2u);
    try {
        readResultRecords(two, 3);
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 62);
    }
}

// A bare label beyond the double range (an edited output.txt) is read as the text it is, as the
// batch input reads it, and written back as that text: never as an infinite number, which
// would be written as "Inf" and read back as another label.
TEST(ResultRecords, ABareLabelBeyondTheDoubleRangeIsItsText)
{
    const std::string line = "1e999,5,\"OK\"\r\n";
    const ResultRecord record = ResultRecordReader(line).next();
    EXPECT_EQ(record.label, FieldValue::ofText("1e999"));
    const std::string written = formatResultRecord(record.label, 5, record.status);
    EXPECT_EQ(written, "\"1e999\",5,\"OK\"\r\n");
    EXPECT_EQ(ResultRecordReader(written).next(), record);
}

TEST(ResultsFileWriter, StartsEveryBatchWithAnEmptyFile)
{
    testing::TempFolder folder;
    const auto path = folder / "output.txt";
    {
        ResultsFileWriter first(path);
        first.append(FieldValue::ofNumber(1), 100, "OK");
        first.append(FieldValue::ofNumber(2), 200, "OK");
        first.close();
    }
    {
        ResultsFileWriter second(path);
        second.append(FieldValue::ofText("only"), 300, "OK");
        second.close();
    }
    EXPECT_EQ(readTextFile(path), "\"only\",300,\"OK\"\r\n");
}

// A stopped batch: the writer goes away without close(); output.txt keeps the earlier batch's
// records whole and the temporary file is gone.
TEST(ResultsFileWriter, AWriterThatGoesAwayUnclosedLeavesTheEarlierFileWhole)
{
    testing::TempFolder folder;
    const auto path = folder / "output.txt";
    {
        ResultsFileWriter first(path);
        first.append(FieldValue::ofNumber(1), 100, "OK");
        first.close();
    }
    {
        ResultsFileWriter second(path);
        second.append(FieldValue::ofText("partial"), 300, "OK");
    }
    EXPECT_EQ(readTextFile(path), "1,100,\"OK\"\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

TEST(ResultsFileWriter, AFileThatCannotBeCreatedIsARunError)
{
    testing::TempFolder folder;
    try {
        ResultsFileWriter writer(folder / "missing-folder" / "output.txt");
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 75);
    }
}

TEST(ReadTextFile, MissingFileIsFileNotFound)
{
    testing::TempFolder folder;
    try {
        readTextFile(folder / "input.csv");
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

}  // namespace
}  // namespace kestrava
