// A batch run in a fresh application folder, with the decay orders the decay-conditions dialog
// sets by default (first order for both substances) and a recording front end.
#pragma once

#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/RunError.h"
#include "core/RunState.h"
#include "core/Session.h"
#include "support/RecordingFrontend.h"
#include "support/RunErrorOf.h"
#include "support/TempFolder.h"
#include "BatchFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace kestrava::testing {

// Expected message texts that the batch tests compare against what the recording front end
// collected.
inline constexpr std::string_view kRateTooHigh = "Error! Source Decay Rate is too High!";
inline constexpr std::string_view kEndOfDomainTitle = "Error!";

class BatchFixture : public ::testing::Test {
protected:
    // Matches the default site of the batch files: first order for both substances, with the
    // ethanol rate 5.11 and the COC rate 2.26 of fields 12 and 16, in two-zone mode.
    BatchFixture()
    {
        rs.EthOrder = 1;
        rs.CocOrder = 1.0f;
        rs.LamdaEth = 5.11f;
        rs.LamdaCoc = 2.26f;
        rs.RunMode = kRunTwoZone;
    }

    // Written in binary so the CR LF line ends built by batchFile reach the reader unchanged; the
    // path comes back as a string because a BatchRequest takes the file name that way.
    std::string writeInput(const std::string& contents, const std::string& name = "input.csv")
    {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    // Each dataset's results as the batch hands them to the faces.
    BatchExecution execution(unsigned threads)
    {
        // Each call appends one dataset number and its results, so both vectors grow together in
        // the order the callback is called.
        return {threads, [this](int number, const Results& results) {
                    datasetNumbers.push_back(number);
                    datasetResults.push_back(results);
                }};
    }
    // The domain "1000000" and a single thread are used unless a test asks for others.
    void runTwoZone(const std::string& file, const std::string& domain = "1000000", unsigned threads = 1)
    {
        RunBatchTwoZone(session, {file, domain}, execution(threads));
    }
    void runCocOnly(const std::string& file, const std::string& domain = "1000000", unsigned threads = 1)
    {
        RunBatchCocOnly(session, {file, domain}, execution(threads));
    }

    // Reads the output.txt the run wrote into the fixture's folder.
    std::string output() const { return readTextFile(folder / "output.txt"); }
    std::vector<ResultRecord> records(int count) const
    {
        const std::string contents = output();
        return readResultRecords(contents, count);
    }

    // Takes the next recorded message off the front end, so repeated calls step through the
    // messages one at a time.
    void expectMessageTitled(std::string_view title)
    {
        EXPECT_EQ(ui.takeMessage().title, title);
    }

    TempFolder folder;
    RunState rs;
    RecordingFrontend ui;
    // Declared after folder, rs and ui because it is built from them, and members are initialized
    // in declaration order.
    Session session{rs, ui, folder.path()};
    std::vector<int> datasetNumbers;
    std::vector<Results> datasetResults;
};

}  // namespace kestrava::testing
