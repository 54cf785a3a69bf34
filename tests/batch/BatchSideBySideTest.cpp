// Datasets computed side by side must give exactly what a one-at-a-time batch gives: the same
// front-end calls in the same order, the same messages, output.txt, workbook, failure and final
// run state.
#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/RunError.h"
#include "export/Workbook.h"
#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"
#include "BatchFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <tbb/global_control.h>

namespace kestrava {
namespace {

using testing::DatasetFields;
using testing::defaultSite;
using testing::site;

// The run state a batch leaves: every field (RunState's ==, the profile samples and messages
// included) and the numbers' bits, which also tell -0 from +0.
struct FinalState {
    RunState fields;
    std::string bits;
    bool operator==(const FinalState&) const = default;
};

void PrintTo(const FinalState& state, std::ostream* os)
{
    *os << state.bits << " ErrMsg=" << state.fields.ErrMsg;
}

struct BatchRecording {
    std::vector<std::string> events;
    std::vector<Message> messages;
    std::vector<double> progressValues;
    std::string decayRateText;
    std::vector<Results> datasetResults;  // as handed to the faces, in dataset order
    int simulationNumber = 0;
    std::string output;
    SheetCells workbook;
    std::string failure;
    FinalState state;
};

// Every run-state field a batch touches, in hexadecimal floating point: equal texts are equal bits.
std::string snapshot(const RunState& rs)
{
    std::string s;
    auto add = [&](const char* name, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s=%a ", name, v);
        s += buf;
    };
#define KESTRAVA_FIELD_BITS(name) add(#name, rs.name);
    KESTRAVA_RUN_STATE_NUMBERS(KESTRAVA_FIELD_BITS)
#undef KESTRAVA_FIELD_BITS
    add("BatchCount", rs.BatchCount);
    return s + rs.BatchHeader + "|" + rs.BatchStatus + "|" + rs.BatchLabel.text + std::to_string(rs.BatchLabel.number);
}

BatchRecording runBatch(unsigned threads, const std::string& contents, bool cocOnly, const std::string& domain)
{
    kestrava::testing::TempFolder folder;
    RunState rs;
    rs.EthOrder = 1;
    rs.CocOrder = 1.0f;
    rs.KsLimit = 123;  // left by an earlier run: no dataset may use it
    kestrava::testing::RecordingFrontend ui;
    Session session{rs, ui, folder.path()};
    const auto input = folder / "input.csv";
    std::ofstream(input, std::ios::binary) << contents;

    BatchRecording r;
    try {
        const BatchExecution execution{threads, [&](int, const Results& results) { r.datasetResults.push_back(results); }};
        if (cocOnly)
            RunBatchCocOnly(session, {input.string(), domain}, execution);
        else
            RunBatchTwoZone(session, {input.string(), domain}, execution);
    } catch (const RunError& e) {
        r.failure = std::to_string(e.number()) + " " + e.description();
    }
    while (ui.pendingMessages() > 0)
        r.messages.push_back(ui.takeMessage());
    r.events = ui.events;
    r.progressValues = ui.progressValues;
    r.decayRateText = ui.controlText("txtDecaySrCOC");
    r.simulationNumber = ui.simulationNumber;
    r.output = readTextFile(folder / "output.txt");
    if (std::filesystem::exists(folder / "OutMult.xlsx"))
        r.workbook = readWorksheet(folder / "OutMult.xlsx");
    r.state = {rs, snapshot(rs)};
    return r;
}

// Sites that show messages, lower rates, leave no second zone, carry every label kind, and vary
// the flow, cycled over more datasets than the first block of side-by-side work.
std::vector<DatasetFields> mixedSites(int count)
{
    const std::vector<DatasetFields> kinds = {
        defaultSite(),
        site("\"rate too high\"", {{20, "0.5"}}),
        site("7", {{2, "5000"}, {5, "12"}}),
        site("\"no second zone\"", {{15, "99"}, {18, "100"}}),
        site("", {{20, "0.05"}, {14, "60"}}),
        site("Site-6", {{4, "0.004"}, {16, "2.0"}, {21, "20"}}),
    };
    std::vector<DatasetFields> sites;
    for (int i = 0; i < count; ++i)
        sites.push_back(kinds[i % kinds.size()]);
    return sites;
}

struct SideBySideCase {
    const char* name;
    std::string contents;
    bool cocOnly;
    std::string domain;
};

std::ostream& operator<<(std::ostream& os, const SideBySideCase& c) { return os << c.name; }

class SideBySide : public ::testing::TestWithParam<SideBySideCase> {};

TEST_P(SideBySide, GivesWhatOneAtATimeGives)
{
    const SideBySideCase& c = GetParam();
    const BatchRecording one = runBatch(1, c.contents, c.cocOnly, c.domain);
    for (unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // Eight threads even on a smaller machine: the scheduler may start more workers than cores.
        const tbb::global_control allow(tbb::global_control::max_allowed_parallelism, threads);
        const BatchRecording two = runBatch(threads, c.contents, c.cocOnly, c.domain);
        EXPECT_EQ(two.failure, one.failure);
        EXPECT_EQ(two.output, one.output);
        EXPECT_EQ(two.events, one.events);
        EXPECT_EQ(two.messages, one.messages);
        EXPECT_EQ(two.progressValues, one.progressValues);
        EXPECT_EQ(two.decayRateText, one.decayRateText);
        EXPECT_EQ(two.datasetResults, one.datasetResults);
        EXPECT_EQ(two.simulationNumber, one.simulationNumber);
        EXPECT_EQ(two.workbook, one.workbook);
        EXPECT_EQ(two.state, one.state);
    }
    EXPECT_FALSE(one.output.empty());
}

std::vector<DatasetFields> withSite(std::vector<DatasetFields> sites, std::size_t index, DatasetFields fields)
{
    sites.at(index) = std::move(fields);
    return sites;
}

INSTANTIATE_TEST_SUITE_P(
    Batch, SideBySide,
    ::testing::Values(
        // Ends on a dataset that computes no source-decay limit: the final state keeps an earlier one.
        SideBySideCase{"TwoZoneMixed", testing::batchFile(mixedSites(42)), false, "1000000"},
        SideBySideCase{"TwoZoneZeroPorosityAt23",
                       testing::batchFile(withSite(mixedSites(40), 22, site("bad", {{3, "0"}}))), false, "1000000"},
        SideBySideCase{"TwoZoneLineWith22FieldsAt30",
                       testing::batchFile(withSite(mixedSites(40), 29,
                                                   [] {
                                                       auto f = defaultSite("30");
                                                       f.push_back("extra");
                                                       return f;
                                                   }())),
                       false, "1000000"},
        SideBySideCase{"TwoZoneCountTooLarge", testing::batchFile(mixedSites(20), 21), false, "1000000"},
        SideBySideCase{"CocOnlyEndOfDomainAt25",
                       testing::batchFile(withSite(mixedSites(40), 24, site("25", {{16, "0"}}))), true, "10000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava
