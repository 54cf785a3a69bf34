// The batch input file: line 1, the 21 fields of each dataset and the datasets' line structure.
#include "batch/BatchInput.h"
#include "core/RunError.h"
#include "BatchFiles.h"
#include "support/RunErrorOf.h"

#include <gtest/gtest.h>


namespace kestrava {
namespace {

using testing::batchFile;
using testing::runErrorOf;
using testing::defaultSite;
using testing::joinFields;
using testing::site;

// Reads and converts only the first dataset; passing ethanolUsed false converts the way the
// COC-only runner does, which leaves field 12 unread.
BatchDataset onlyDataset(const std::string& file, bool ethanolUsed = true)
{
    BatchInputReader reader(file);
    return convertDataset(reader.nextDataset(), ethanolUsed);
}

TEST(BatchHeader, CountAndHeadingsOnLineOne)
{
    const std::string file = "2,Label,\"K, ft/yr\"\r\n" + joinFields(defaultSite());
    BatchInputReader reader(file);
    EXPECT_EQ(reader.count(), 2);
    EXPECT_EQ(reader.header(), "Label,\"K, ft/yr\"");
    EXPECT_EQ(reader.nextDataset().firstLine(), 2);
}

TEST(BatchHeader, CountAloneMakesLineTwoTheHeadings)
{
    const std::string file = "1\r\n" + joinFields(defaultSite("\"skipped\"")) + "\r\n" + joinFields(defaultSite("7"));
    BatchInputReader reader(file);
    EXPECT_EQ(reader.header(), joinFields(defaultSite("\"skipped\"")));
    BatchDatasetFields first = reader.nextDataset();
    EXPECT_EQ(first.firstLine(), 3);
    EXPECT_EQ(first.fields[0].text, "7");
}

TEST(BatchHeader, EmptyCountIsZero)
{
    // An empty count field reads as 0 rather than failing.
    EXPECT_EQ(BatchInputReader(",Label\r\n").count(), 0);
}

TEST(BatchHeader, Failures)
{
    // Error 62 is input past end of file, 13 is a type mismatch, and 6 is a count too large for a
    // 16-bit integer.
    EXPECT_EQ(runErrorOf([] { BatchInputReader("3\r\n"); }).number(), 62) << "no headings line";
    EXPECT_EQ(runErrorOf([] { BatchInputReader(""); }).number(), 62);
    RunError text = runErrorOf([] { BatchInputReader("Label,K\r\n"); });
    EXPECT_EQ(text.number(), 13);
    EXPECT_EQ(text.description(), "Type mismatch: the dataset count on line 1 of the batch file is \"Label\"");
    EXPECT_EQ(runErrorOf([] { BatchInputReader("40000,Label\r\n"); }).number(), 6) << "beyond a 16-bit integer";
}

// The results workbook holds 32,567 datasets; a count beyond it, or a negative one, is refused
// before any dataset runs, naming the limit.
TEST(BatchHeader, CountLimits)
{
    // 32567 is the largest accepted count; one more overflows, and every negative count, down to
    // -32768, gives error 5 instead.
    EXPECT_EQ(BatchInputReader("32567,Label\r\n").count(), 32567);
    const struct {
        const char* count;
        int number;
    } refused[] = {{"32568", 6}, {"-1", 5}, {"-32768", 5}, {"1e9", 6}};
    for (const auto& c : refused) {
        const std::string file = std::string(c.count) + ",Label\r\n";
        const RunError e = runErrorOf([&] { (void)BatchInputReader(std::string_view(file)); });
        EXPECT_EQ(e.number(), c.number) << c.count;
        // The description quotes the count exactly as written, so "1e9" appears as "1e9".
        EXPECT_NE(e.description().find("the dataset count on line 1 of the batch file is \"" + std::string(c.count) +
                                       "\"; a batch holds 0 to 32567 datasets"),
                  std::string::npos)
            << e.description();
    }
}

TEST(BatchDatasetFields, NumbersKeepDoublePrecisionExceptFields17And20)
{
    // Fields 17 and 20 are held in single precision and all others in double; the exponent form
    // 2.5e1 reads as 25.
    BatchDataset d = onlyDataset(batchFile({site("\"A\"", {{5, "0.1"}, {17, "1.1"}, {20, "0.15"}, {21, "2.5e1"}})}));
    EXPECT_EQ(d.alfaX, 0.1);
    // Compared with 1.1f because the field is stored as a float, and 1.1 as a double would not
    // compare equal.
    EXPECT_EQ(d.rCoc, 1.1f);
    EXPECT_EQ(d.ks, 0.15f);
    EXPECT_EQ(d.simTime, 25.0);
    EXPECT_EQ(d.conductivityOrGradient, 3650.0);
    EXPECT_EQ(d.porosity, 0.2);
    EXPECT_EQ(d.gradientOrConductivity, 0.005);
    EXPECT_EQ(d.cocRate, 2.26);
}

struct LabelCase {
    const char* name;
    std::string field;
    FieldValue label;
};

class BatchLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(BatchLabel, KeepsItsKind)
{
    // A quoted label stays text even when it looks like a number, an unquoted number with a
    // leading space becomes a number, and an empty field gives an empty value.
    EXPECT_EQ(onlyDataset(batchFile({defaultSite(GetParam().field)})).label, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchLabel,
    ::testing::Values(LabelCase{"QuotedTextWithComma", "\"Site 1, Main St\"", FieldValue::ofText("Site 1, Main St")},
                      LabelCase{"QuotedNumberIsText", "\"12\"", FieldValue::ofText("12")},
                      LabelCase{"UnquotedText", "Site-3", FieldValue::ofText("Site-3")},
                      LabelCase{"UnquotedNumber", " 12", FieldValue::ofNumber(12)},
                      LabelCase{"Empty", "", FieldValue::empty()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchDatasetFields, EmptyFieldsCountAsZero)
{
    // Empty and space-only fields read as zero without an error, including the float field 20.
    BatchDataset d = onlyDataset(batchFile({site("\"A\"", {{3, ""}, {16, " "}, {20, ""}})}));
    EXPECT_EQ(d.porosity, 0.0);
    EXPECT_EQ(d.cocRate, 0.0);
    EXPECT_EQ(d.ks, 0.0f);
}

TEST(BatchDatasetFields, TextInFields17And20ReadsAsZero)
{
    // Text in fields 17 and 20, quoted or not, reads as zero, whereas text in any calculated field
    // is an error.
    BatchDataset d = onlyDataset(batchFile({site("\"A\"", {{17, "one"}, {20, "\"none\""}})}));
    EXPECT_EQ(d.rCoc, 0.0f);
    EXPECT_EQ(d.ks, 0.0f);
}

TEST(BatchDatasetFields, TextInACalculatedFieldIsATypeMismatchNamingTheField)
{
    const std::string file = "2,Label\r\n" + joinFields(defaultSite()) + "\r\n" + joinFields(site("\"B\"", {{5, "fifteen"}}));
    BatchInputReader reader(file);
    convertDataset(reader.nextDataset(), true);
    BatchDatasetFields second = reader.nextDataset();
    RunError e = runErrorOf([&] { convertDataset(second, true); });
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch: field 5 (alpha_x) of dataset 2 on line 3 of the "
                               "batch file holds \"fifteen\"");
}

TEST(BatchDatasetFields, EthanolRateIsCalculatedWithOnlyInTheTwoZoneRunner)
{
    // Field 12 is read only when ethanol is used, so "n/a" there fails in the two-zone conversion
    // and yields an ethanol rate of 0 otherwise.
    const std::string file = batchFile({site("\"A\"", {{12, "n/a"}})});
    EXPECT_EQ(runErrorOf([&] { onlyDataset(file, true); }).number(), 13);
    EXPECT_EQ(onlyDataset(file, false).ethRate, 0.0);
    // Fields 10, 11 and 13 go into the run state in both runners.
    EXPECT_EQ(runErrorOf([&] { onlyDataset(batchFile({site("\"A\"", {{13, "n/a"}})}), false); }).number(), 13);
}

TEST(BatchDatasetFields, NumbersBeyondTheirRangeOverflow)
{
    // 1e400 is beyond the range of a double, and 1e39 is beyond the range of a float for field 20.
    EXPECT_EQ(runErrorOf([] { onlyDataset(batchFile({site("\"A\"", {{14, "1e400"}})})); }).number(), 6);
    EXPECT_EQ(runErrorOf([] { onlyDataset(batchFile({site("\"A\"", {{20, "1e39"}})})); }).number(), 6);
}

// Each dataset must end at the end of a line, or every later dataset would be shifted.
TEST(BatchDatasetLines, TrailingEmptyFieldsAreIgnored)
{
    const std::string file = "2,Label\r\n" + joinFields(defaultSite("1")) + ",,, \r\n" + joinFields(defaultSite("2")) + ",";
    BatchInputReader reader(file);
    EXPECT_EQ(reader.nextDataset().fields[0].text, "1");
    BatchDatasetFields second = reader.nextDataset();
    EXPECT_EQ(second.fields[0].text, "2");
    EXPECT_EQ(second.firstLine(), 3);
}

TEST(BatchDatasetLines, ADatasetMayContinueOnTheNextLine)
{
    testing::DatasetFields f = defaultSite("1");
    std::string split;
    for (int i = 0; i < 21; ++i)
        split += f[i] + (i == 9 ? "\r\n" : i == 20 ? "\r\n" : ",");
    const std::string file = "2,Label\r\n" + split + joinFields(defaultSite("2"));
    BatchInputReader reader(file);
    EXPECT_EQ(reader.nextDataset().fields[20].line, 3);
    EXPECT_EQ(reader.nextDataset().firstLine(), 4);
}

TEST(BatchDatasetLines, A22ndFieldStopsTheBatchNamingTheLine)
{
    // The second dataset's line carries a 22nd field, and the error quotes the text that follows
    // field 21.
    const std::string file = "2,Label\r\n" + joinFields(defaultSite("1")) + "\r\n" + joinFields(defaultSite("2")) +
                             ",Site-3\r\n" + joinFields(defaultSite("3"));
    BatchInputReader reader(file);
    reader.nextDataset();
    RunError e = runErrorOf([&] { reader.nextDataset(); });
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch: dataset 2 does not end at the end of a line: line 3 of the batch file "
                               "holds more than 21 fields: \"Site-3\" follows field 21");
}

TEST(BatchDatasetLines, A20FieldLineStopsTheBatchNamingTheLine)
{
    testing::DatasetFields shortLine = defaultSite("1");
    shortLine.pop_back();
    const std::string file = "2,Label\r\n" + joinFields(shortLine) + "\r\n" + joinFields(defaultSite("2"));
    BatchInputReader reader(file);
    RunError e = runErrorOf([&] { reader.nextDataset(); });
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch: dataset 1 does not end at the end of a line: line 2 of the batch file "
                               "holds 20 fields, so its 21 fields run on to line 3, where \"3650\" follows field 21");
}

TEST(BatchDatasetLines, CountLargerThanTheDatasetsIsInputPastTheEnd)
{
    // The count says 2 but only one dataset is written, so reading the second one runs past the
    // end at its field 1.
    const std::string file = batchFile({defaultSite("1")}, 2);
    BatchInputReader reader(file);
    reader.nextDataset();
    RunError e = runErrorOf([&] { reader.nextDataset(); });
    EXPECT_EQ(e.number(), 62);
    EXPECT_EQ(e.description(), "Input past end of file: the batch file ends before field 1 of dataset 2 (the count "
                               "on line 1 is 2)");
}

}  // namespace
}  // namespace kestrava
