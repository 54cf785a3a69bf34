// The two batch runners: statuses and automatic rate changes, stops, failures, the results file
// and the results workbook.
#include "batch/BatchRunner.h"
#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "export/Workbook.h"
#include "BatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kestrava {
namespace {

using testing::BatchFixture;
using testing::batchFile;
using testing::defaultSite;
using testing::kEndOfDomainTitle;
using testing::kRateTooHigh;
using testing::runErrorOf;
using testing::site;

constexpr std::string_view kRateChanged = "Source Decay Rate has been changed to ";

// No COC above the target beyond the ethanol zone: the target lies just below the concentration
// at Le (95.978 mg/L for the default site). The 100-ft columns keep the first-zone columns within
// the grid of the short plume.
const std::map<int, std::string> kNoSecondZone = {{15, "99"}, {18, "100"}};
// The message of a second-zone bound that is not positive.

class BatchRunnerTest : public BatchFixture {};

// Reference: the default inputs give Le = 198 ft, Cv = 4498.43 mg/L and a plume of 697 ft in
// the two-zone run, and 504 ft in the COC-only run.
TEST_F(BatchRunnerTest, DefaultSiteRunsTheTwoZoneChainAndRecordsItsArea)
{
    runTwoZone(writeInput(batchFile({defaultSite()})));
    EXPECT_EQ(rs.Le, 198);
    EXPECT_NEAR(rs.Cv, 4498.43, 4498.43 * 1e-6);
    EXPECT_EQ(rs.PlumeLen, 697);
    EXPECT_GT(rs.PlumeArea, 0.0f);
    EXPECT_EQ(rs.BatchStatus, "OK");
    EXPECT_EQ(output(), "\"Default site\"," + formatGeneral(rs.PlumeArea, '.') + ",\"OK\"\r\n");
    ASSERT_EQ(datasetResults.size(), 1u);  // handed to the faces as the dataset is recorded
    EXPECT_EQ(datasetNumbers, std::vector<int>{1});
    EXPECT_EQ(datasetResults[0].ethanol_zone_length, 198.0);
    EXPECT_EQ(datasetResults[0].plume_area, static_cast<double>(rs.PlumeArea));
}

TEST_F(BatchRunnerTest, DefaultSiteCocOnlyPlume)
{
    runCocOnly(writeInput(batchFile({defaultSite()})));
    EXPECT_EQ(rs.PlumeLen, 504);
    EXPECT_EQ(rs.BatchStatus, "OK");
    EXPECT_EQ(records(1)[0].area, rs.PlumeArea);
}

TEST_F(BatchRunnerTest, ProgressAndWindowsOfABatch)
{
    runTwoZone(writeInput(batchFile({defaultSite("1"), defaultSite("2")})));
    // The export counts 200 cleared rows and then one step per dataset.
    EXPECT_EQ(ui.progressMaximum, 202);
    ASSERT_GE(ui.progressValues.size(), 203u);
    const std::vector<double> tail(ui.progressValues.end() - 203, ui.progressValues.end());
    for (int i = 0; i <= 202; ++i)
        EXPECT_EQ(tail[i], i);
    EXPECT_EQ(ui.simulationNumber, 2);
    EXPECT_FALSE(ui.simulationNumberVisible);
    EXPECT_FALSE(ui.progressVisible);
    ASSERT_GE(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[ui.events.size() - 2], "refresh:batch-results");
    EXPECT_EQ(ui.events.back(), "show:batch-results");
}

enum class Expect { Ok, LoweredToLimit, SetToSingleZoneBound, NoSecondZoneBound };

struct StatusCase {
    const char* name;
    bool cocOnly;
    float cocOrder;
    std::map<int, std::string> changes;
    std::vector<std::string_view> messages;  // titles, in order
    Expect expect;
};

std::ostream& operator<<(std::ostream& os, const StatusCase& c) { return os << c.name; }

class BatchStatus : public BatchFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(BatchStatus, RecordsTheRateTheDatasetRanWith)
{
    const StatusCase& c = GetParam();
    rs.CocOrder = c.cocOrder;
    const std::string file = writeInput(batchFile({site("\"A\"", c.changes)}));
    c.cocOnly ? runCocOnly(file) : runTwoZone(file);
    for (std::string_view title : c.messages)
        expectMessageTitled(title);

    switch (c.expect) {
    case Expect::Ok:
        EXPECT_EQ(rs.BatchStatus, "OK");
        EXPECT_EQ(rs.Ks, toSingle(c.changes.count(20) ? c.changes.at(20) : "0"));
        break;
    case Expect::LoweredToLimit:
        EXPECT_EQ(rs.Ks, narrowToSingle(0.9 * rs.KsLimit));
        EXPECT_EQ(rs.BatchStatus, std::string(kRateChanged) + formatScientific(rs.Ks));
        break;
    case Expect::NoSecondZoneBound:
        // The bound is not positive: the dataset keeps its rate and the status says why.
        EXPECT_LE(rs.KsLimit, 0.0f);
        EXPECT_EQ(rs.Ks, toSingle(c.changes.count(20) ? c.changes.at(20) : "0"));
        EXPECT_EQ(rs.BatchStatus, "COC does not stay above 1.1 times the target past the ethanol zone; no plume beyond Le");
        break;
    case Expect::SetToSingleZoneBound: {
        // KsMax = (0.8 × Vel) / (RCoc × (4 × αx)) under zero-order decay, exactly, not 0.9 of it.
        const double bound = (0.8 * rs.Vel) / (rs.RCoc * (4 * rs.AlfaX));
        EXPECT_EQ(rs.Ks, static_cast<float>(bound));
        EXPECT_EQ(rs.BatchStatus, std::string(kRateChanged) + formatScientific(static_cast<float>(bound)));
        break;
    }
    }
    const auto back = records(1);
    EXPECT_EQ(back[0].status, rs.BatchStatus);
    EXPECT_EQ(back[0].area, rs.PlumeArea);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchStatus,
    ::testing::Values(
        StatusCase{"TwoZoneSourceNotDecaying", false, 1.0f, {}, {}, Expect::Ok},
        StatusCase{"TwoZoneRateWithinLimit", false, 1.0f, {{20, "0.05"}}, {}, Expect::Ok},
        StatusCase{"TwoZoneRateAboveLimit", false, 1.0f, {{20, "0.5"}}, {kRateTooHigh}, Expect::LoweredToLimit},
        StatusCase{"TwoZoneNoSecondZone", false, 1.0f, kNoSecondZone, {kRateTooHigh}, Expect::NoSecondZoneBound},
        StatusCase{"TwoZoneZeroOrderRateAboveLimit", false, 0.0f, {{16, "2"}, {20, "0.5"}}, {kRateTooHigh},
                   Expect::LoweredToLimit},
        StatusCase{"CocOnlySourceNotDecaying", true, 1.0f, {}, {}, Expect::Ok},
        StatusCase{"CocOnlyRateAboveZone2Limit", true, 1.0f, {{20, "0.5"}}, {kRateTooHigh}, Expect::LoweredToLimit},
        // Zero-order decay over one year: the second-zone limit is the single-zone bound itself,
        // so the rate stays at KsMax (1.22 1/yr).
        StatusCase{"CocOnlyRateAboveSingleZoneBound", true, 0.0f, {{16, "2"}, {20, "5"}, {21, "1"}}, {kRateTooHigh},
                   Expect::SetToSingleZoneBound}),
    [](const auto& info) { return std::string(info.param.name); });

// Reference: the default site with Ks = 0.5 > KsLimit. At Le = 198 ft the non-decaying COC is
// 95.978 mg/L from 100 mg/L, so b = 1.1 × 0.005 × 100 / 95.978 mg/L and the logarithmic bound
// ln(100 / b) / 100 = 0.0977 1/yr is the limit; 0.9 of it is 8.79E-02.
TEST_F(BatchRunnerTest, StatusTextOfALoweredRate)
{
    runTwoZone(writeInput(batchFile({site("7", {{20, "0.5"}})})));
    EXPECT_EQ(ui.takeMessage().prompt, "The source decay rate of 1 of 1 dataset was too high:\n"
                                       "dataset 1 (7): run with 8.79E-02 1/yr instead of 5.00E-01 1/yr\n"
                                       "Every dataset's status is in output.txt.");
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), "");  // the main window's rate is the single site's
    EXPECT_EQ(rs.BatchStatus, "Source Decay Rate has been changed to 8.79E-02");
    EXPECT_EQ(output(), "7," + formatGeneral(rs.PlumeArea, '.') + ",\"Source Decay Rate has been changed to 8.79E-02\"\r\n");
}

// A dataset that computes no limit of its own compares with none: the negative limit of the
// dataset before must not give it a negative source decay rate.
// However many datasets' rates are too high, the batch shows one box at its end, listing at most
// twenty of them by number and label with the rate each ran with; the progress window stays up
// from the first dataset to the last, counting datasets.
TEST_F(BatchRunnerTest, RatesTooHighAreListedOnceAtTheEnd)
{
    std::vector<testing::DatasetFields> sites;
    for (int i = 1; i <= 25; ++i) {
        std::string label = std::to_string(i);
        label.insert(label.begin(), 'S');  // ("S" + text trips a false -Wrestrict of g++ 12)
        sites.push_back(site(label, {{20, "0.5"}}));
    }
    runTwoZone(writeInput(batchFile(sites)));
    const Message list = ui.takeMessage();
    EXPECT_EQ(list.title, kRateTooHigh);
    EXPECT_EQ(ui.pendingMessages(), 0u);
    EXPECT_EQ(list.prompt.rfind("The source decay rate of 25 of 25 datasets was too high:\ndataset 1 (S1): run with ", 0),
              0u)
        << list.prompt;
    EXPECT_NE(list.prompt.find("\ndataset 20 (S20): run with "), std::string::npos) << list.prompt;
    EXPECT_EQ(list.prompt.find("dataset 21 "), std::string::npos) << list.prompt;
    EXPECT_NE(list.prompt.find("\n... and 5 more\n"), std::string::npos) << list.prompt;
    // The batch's own progress: 0, 1, ..., 25 of 25 datasets, then the results workbook's.
    const std::vector<double> first(ui.progressValues.begin(), ui.progressValues.begin() + 26);
    for (int i = 0; i <= 25; ++i)
        EXPECT_EQ(first[static_cast<std::size_t>(i)], i);
}

TEST_F(BatchRunnerTest, LimitOfAnEarlierDatasetIsNotUsed)
{
    runTwoZone(writeInput(batchFile({site("1", kNoSecondZone), defaultSite("2")})));
    expectMessageTitled(kRateTooHigh);
    const auto both = records(2);
    EXPECT_NE(both[0].status, "OK");
    EXPECT_EQ(both[1].status, "OK");
    EXPECT_EQ(rs.Ks, 0.0f);

    runTwoZone(writeInput(batchFile({defaultSite("2")})));
    EXPECT_EQ(records(1)[0], both[1]);
}

TEST_F(BatchRunnerTest, CocOnlyBatchStopsQuietlyWhereThePlumeReachesTheEndOfTheDomain)
{
    // Without decay the COC plume of dataset 3 reaches beyond 10,000 ft.
    runCocOnly(writeInput(batchFile({defaultSite("1"), defaultSite("2"), site("3", {{16, "0"}}), defaultSite("4"),
                                     defaultSite("5")})),
               "10000");
    expectMessageTitled(kEndOfDomainTitle);
    const std::string text = output();
    EXPECT_EQ(readResultRecords(text, 2).size(), 2u);
    EXPECT_EQ(text.find("\r\n", text.find("\r\n") + 2) + 2, text.size()) << "exactly two records";
    EXPECT_TRUE(ui.simulationNumberVisible);
    EXPECT_EQ(ui.simulationNumber, 2);
    EXPECT_TRUE(ui.shownWindows.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "OutMult.xlsx"));
}

TEST_F(BatchRunnerTest, EmptyFileNameAsksForTheName)
{
    writeInput("old records\r\n", "output.txt");
    runTwoZone("");
    const Message m = ui.takeMessage();
    EXPECT_EQ(m.prompt, "Input File Name");
    EXPECT_EQ(m.title, kApplicationTitle);
    EXPECT_EQ(m.buttons, Buttons::Ok);
    EXPECT_EQ(ui.focusedControl, "txtrunfile");
    EXPECT_EQ(output(), "old records\r\n");  // a batch that reads no input changes no file
    EXPECT_TRUE(ui.shownWindows.empty());
}

TEST_F(BatchRunnerTest, EmptyCountStillShowsTheEmptyResults)
{
    runTwoZone(writeInput("0," + testing::kHeadings + "\r\n"));
    EXPECT_EQ(output(), "");
    EXPECT_EQ(ui.progressMaximum, 200);
    const SheetCells cells = readWorksheet(folder / "OutMult.xlsx");
    EXPECT_EQ(cells.count({2, 1}) + cells.count({2, 2}), 0u);
    EXPECT_EQ(ui.shownWindows, std::vector<std::string>{"batch-results"});
}

struct FailureCase {
    const char* name;
    std::string contents;
    int number;
    int recordsKept;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class BatchFailure : public BatchFixture, public ::testing::WithParamInterface<FailureCase> {};

// A failure ends the batch at the failing dataset, keeps the completed records, closes every
// file and leaves the next batch to run normally.
TEST_P(BatchFailure, KeepsTheCompletedRecordsAndTheNextBatchRuns)
{
    const FailureCase& c = GetParam();
    writeInput("records of an earlier batch\r\n", "output.txt");
    const std::string file = writeInput(c.contents);
    EXPECT_EQ(runErrorOf([&] { runTwoZone(file); }).number(), c.number);
    const std::string kept = output();
    EXPECT_EQ(readResultRecords(kept, c.recordsKept).size(), static_cast<std::size_t>(c.recordsKept));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), c.recordsKept);
    EXPECT_TRUE(ui.shownWindows.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "OutMult.xlsx"));

    runTwoZone(writeInput(batchFile({defaultSite("next")}), "next.csv"));
    EXPECT_EQ(records(1)[0].status, "OK");
    const std::string next = output();
    EXPECT_EQ(std::count(next.begin(), next.end(), '\n'), 1);
    EXPECT_EQ(ui.shownWindows, std::vector<std::string>{"batch-results"});
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchFailure,
    ::testing::Values(
        FailureCase{"CountLargerThanTheDatasets", batchFile({defaultSite("1"), defaultSite("2")}, 3), 62, 2},
        FailureCase{"TextInANumericField", batchFile({defaultSite("1"), site("2", {{9, "wide"}})}), 13, 1},
        FailureCase{"ZeroPorosity", batchFile({defaultSite("1"), defaultSite("2"), site("3", {{3, "0"}})}), 11, 2},
        FailureCase{"EmptyPorosity", batchFile({site("1", {{3, ""}})}), 11, 0},
        FailureCase{"DatasetLineWith22Fields",
                    batchFile({defaultSite("1"), [] {
                                   auto f = defaultSite("2");
                                   f.push_back("Site-3");
                                   return f;
                               }(),
                               defaultSite("3")}),
                    13, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A value outside its input's range anywhere in the file refuses the whole batch before anything
// is written: the previous output.txt stays, no dataset is computed. A 0 porosity or retardation
// factor is the published model's division by zero at its dataset, as before (above).
struct OutOfRangeCase {
    const char* name;
    int field;
    const char* text;
    const char* says;
};

class BatchOutOfRange : public BatchFixture, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(BatchOutOfRange, RefusesTheBatchBeforeAnythingIsWritten)
{
    const OutOfRangeCase& c = GetParam();
    writeInput("records of an earlier batch\r\n", "output.txt");
    const std::string file = writeInput(batchFile({defaultSite("1"), defaultSite("2"), site("3", {{c.field, c.text}})}));
    const RunError e = runErrorOf([&] { runTwoZone(file); });
    EXPECT_EQ(e.number(), 5);
    EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
    EXPECT_NE(e.description().find("field " + std::to_string(c.field) + " of dataset 3 on line 4 of the batch file"),
              std::string::npos)
        << e.description();
    EXPECT_EQ(output(), "records of an earlier batch\r\n");
    EXPECT_TRUE(ui.shownWindows.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "OutMult.xlsx"));
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchOutOfRange,
    ::testing::Values(OutOfRangeCase{"NegativeSourceDecay", 20, "-1", "source_decay_rate (Source Decay Rate)"},
                      OutOfRangeCase{"NegativeCocRate", 16, "-1", "coc_decay_rate or"},
                      OutOfRangeCase{"NegativeWidth", 9, "-100", "source_width"},
                      OutOfRangeCase{"NegativeEthanolSource", 10, "-4000", "ethanol_source_concentration"},
                      OutOfRangeCase{"NegativeDispersivity", 5, "-15", "alpha_x"},
                      OutOfRangeCase{"PorosityAboveOne", 3, "1.5", "must be greater than 0 and at most 1, not 1.5"},
                      OutOfRangeCase{"RetardationBelowOne", 17, "0.5", "coc_retardation (Retardation Factor of COC)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A batch whose input cannot be read, or whose count and headings are wrong, changes no file:
// output.txt and the results workbook keep the earlier batch's results.
struct UnreadableInput {
    const char* name;
    // Makes the input in `folder` and returns the name the batch is given.
    std::string (*make)(const std::filesystem::path& folder);
    int number;
    const char* says;
};

std::ostream& operator<<(std::ostream& os, const UnreadableInput& c) { return os << c.name; }

class BatchUnreadableInput : public BatchFixture, public ::testing::WithParamInterface<UnreadableInput> {};

TEST_P(BatchUnreadableInput, ChangesNoFile)
{
    writeInput("records of an earlier batch\r\n", "output.txt");
    writeInput("an earlier results workbook", "OutMult.xlsx");
    const std::string file = GetParam().make(folder.path());
    const RunError e = runErrorOf([&] { runTwoZone(file); });
    EXPECT_EQ(e.number(), GetParam().number);
    EXPECT_NE(e.description().find(GetParam().says), std::string::npos) << e.description();
    EXPECT_EQ(output(), "records of an earlier batch\r\n");
    EXPECT_EQ(readTextFile(folder / "OutMult.xlsx"), "an earlier results workbook");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    EXPECT_TRUE(ui.shownWindows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchUnreadableInput,
    ::testing::Values(
        UnreadableInput{"MissingFile", [](const std::filesystem::path& f) { return (f / "absent.csv").string(); }, 53,
                        "absent.csv"},
        UnreadableInput{"Folder", [](const std::filesystem::path& f) { return f.string(); }, 75,
                        "is a folder, not a file"},
        UnreadableInput{"Device", [](const std::filesystem::path&) { return std::string("/dev/zero"); }, 75,
                        "the batch file /dev/zero is a device, not a file"},
        UnreadableInput{"Utf16WithoutMark",
                        [](const std::filesystem::path& f) {
                            std::string utf16;
                            for (char c : batchFile({defaultSite("1")}))
                                utf16 += std::string{c, '\0'};
                            std::ofstream(f / "sites.csv", std::ios::binary) << utf16;
                            return (f / "sites.csv").string();
                        },
                        321, "looks like UTF-16 (little-endian) text without a byte-order mark"},
        UnreadableInput{"EmptyFile",
                        [](const std::filesystem::path& f) {
                            std::ofstream(f / "sites.csv", std::ios::binary) << " \r\n";
                            return (f / "sites.csv").string();
                        },
                        62, "is empty"},
        UnreadableInput{"CountThatIsText",
                        [](const std::filesystem::path& f) {
                            std::ofstream(f / "sites.csv", std::ios::binary) << "many," << testing::kHeadings << "\r\n";
                            return (f / "sites.csv").string();
                        },
                        13, "many"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchRunnerTest, ResultsWorkbookHoldsExactlyTheCurrentBatch)
{
    runTwoZone(writeInput(batchFile({defaultSite("\"Site-3\""), defaultSite("12"), defaultSite("")})));
    const auto first = records(3);
    SheetCells cells = readWorksheet(folder / "OutMult.xlsx");
    EXPECT_EQ(cells.at({1, 1}), FieldValue::ofText("Label"));
    EXPECT_EQ(cells.at({2, 1}), FieldValue::ofText("Site-3"));
    EXPECT_EQ(cells.at({3, 1}), FieldValue::ofNumber(12));
    EXPECT_EQ(cells.count({4, 1}), 0u) << "an empty label leaves the cell empty";
    for (int row = 2; row <= 4; ++row) {
        const double area = first[row - 2].area;
        EXPECT_NEAR(cells.at({row, 2}).number, area, area * 1e-15);
        EXPECT_EQ(cells.at({row, 3}), FieldValue::ofText(formatFixed(area / 43560)));
        EXPECT_EQ(cells.at({row, 4}), FieldValue::ofText("OK"));
    }

    runTwoZone(writeInput(batchFile({defaultSite("only")})));
    cells = readWorksheet(folder / "OutMult.xlsx");
    EXPECT_EQ(cells.at({2, 1}), FieldValue::ofText("only"));
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(cells.count({3, column}) + cells.count({4, column}), 0u) << "column " << column;
}

}  // namespace
}  // namespace kestrava

namespace kestrava {
namespace {

// What a failing batch says: the dataset and its line for a model error, that the file is empty,
// which input is an output, the domain length no length search walks.
struct SaidCase {
    const char* name;
    std::string contents;
    int number;
    std::string said;
    std::string domainLength = "1000000";
};

std::ostream& operator<<(std::ostream& os, const SaidCase& c) { return os << c.name; }

class BatchFailureMessage : public BatchFixture, public ::testing::WithParamInterface<SaidCase> {};

TEST_P(BatchFailureMessage, SaysWhatAndWhere)
{
    const SaidCase& c = GetParam();
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        const RunError e = runErrorOf([&] { runTwoZone(writeInput(c.contents), c.domainLength, threads); });
        EXPECT_EQ(e.number(), c.number);
        EXPECT_NE(e.description().find(c.said), std::string::npos) << e.description();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchFailureMessage,
    ::testing::Values(
        SaidCase{"ZeroPorosity", batchFile({defaultSite("1"), defaultSite("2"), site("3", {{3, "0"}})}), 11,
                 "Division by zero (dataset 3 on line 4 of the batch file)"},
        SaidCase{"NegativeSpacing", batchFile({defaultSite("1"), site("2", {{18, "-10"}})}), 5,
                 "grid_dx (Grid Spacing: Longitudinal), field 18 of dataset 2 on line 3 of the batch file, must be 0 "
                 "or more, not -10"},
        SaidCase{"EmptyFile", "", 62, "input.csv is empty"},
        SaidCase{"BlankFile", "\r\n  \r\n", 62, "input.csv is empty"},
        SaidCase{"DomainBeyondTheLengthSearch", batchFile({defaultSite("1")}), 6,
                 "lower the Approximate Domain Length (now 1E+300 ft) to 100000000 ft or less", "1e300"}),
    [](const auto& info) { return std::string(info.param.name); });

// A batch input that is one of the folder's outputs would be replaced by the results: refused
// before anything is written, whatever name or link it is reached by.
TEST_F(BatchRunnerTest, AnInputThatIsAnOutputIsRefusedAndKept)
{
    const std::string data = batchFile({defaultSite("1")});
    struct Case {
        const char* name;
        std::function<std::string()> input;  // makes the input and returns its path
        const char* output;
    };
    const Case cases[] = {
        {"output.txt itself", [&] { return writeInput(data, "output.txt"); }, "output.txt"},
        {"a link to output.txt",
         [&] {
             writeInput(data, "output.txt");
             std::filesystem::create_symlink(folder / "output.txt", folder / "sites.csv");
             return (folder / "sites.csv").string();
         },
         "output.txt"},
        {"a second name of the results workbook",
         [&] {
             writeInput(data, "OutMult.xlsx");
             std::filesystem::create_hard_link(folder / "OutMult.xlsx", folder / "sites.csv");
             return (folder / "sites.csv").string();
         },
         "OutMult.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            std::filesystem::remove(e.path());
        const std::string input = c.input();
        const RunError e = runErrorOf([&] { runTwoZone(input); });
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("the batch input " + input + " is the results file " +
                                       (folder / c.output).string()),
                  std::string::npos)
            << e.description();
        EXPECT_EQ(readTextFile(input), data);
        EXPECT_TRUE(ui.shownWindows.empty());
    }
}

}  // namespace
}  // namespace kestrava
