// `kestrava-cli timeline` and `kestrava-cli discharge` as a script sees them: the series and its
// verdict as JSON, the series workbook with its charts, the mass discharge with its unit, and the
// source mass in place of the decay rate on `run`.
#include "CliRun.h"

#include "export/Workbook.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace kestrava::testing {
namespace {

struct Cli {
    int status;
    nlohmann::json json;
    std::string err;
};

class TimelineCommand : public ::testing::Test {
protected:
    Cli cli(std::vector<std::string> args)
    {
        args.insert(args.begin() + 1, {"--json", "--workdir", folder.path().string()});
        const CliResult r = runCli(std::move(args));
        return {r.status, r.status == 0 ? r.json() : nlohmann::json(), r.err};
    }
    TempFolder folder;
};

TEST_F(TimelineCommand, StepsAndVerdictOfTheCocOnlySite)
{
    const Cli r = cli({"timeline", "--times", "1,2,5,10", "chkDomenico=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> lengths{272, 389, 503, 504};  // the window's runs, one time at a time
    ASSERT_EQ(r.json["steps"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.json["steps"][i]["status"], "completed");
        EXPECT_EQ(r.json["steps"][i]["plume_length"], lengths[i]);
        EXPECT_TRUE(r.json["steps"][i]["plume_area"].is_number());
        EXPECT_TRUE(r.json["steps"][i]["mass_discharge_at_receptor"].is_number());
    }
    EXPECT_EQ(r.json["verdict"]["trend"], "stable");
    EXPECT_NE(r.json["verdict"]["rule"].get<std::string>().find("grid spacing"), std::string::npos);
    EXPECT_EQ(r.json["verdict"]["time_of_largest_extent"], 10);

    // The workbook: one row per time under its headings, read back.
    const SheetCells cells = readWorksheet(folder.path() / "PlumeOverTime.xlsx");
    EXPECT_EQ(cells.at({1, 4}).text, "Plume length (ft)");
    EXPECT_EQ(cells.at({5, 1}).number, 10);
    EXPECT_EQ(cells.at({5, 4}).number, 504);
}

TEST_F(TimelineCommand, AStepThatStopsSaysWhyAndTheSeriesGoesOn)
{
    const Cli r = cli({"timeline", "--times", "60,80,100", "chkDomenico=1", "ChkDecaySr=1", "txtDecaySrCOC=0.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.json["steps"][1]["plume_length"], 103);
    EXPECT_EQ(r.json["steps"][2]["status"], "stopped");
    EXPECT_NE(r.json["steps"][2]["reason"].get<std::string>().find("SOURCE DECAY RATE"), std::string::npos);
    EXPECT_EQ(r.json["verdict"]["trend"], "shrinking");
    EXPECT_GT(r.json["verdict"]["no_plume_after"].get<double>(), 80);
    EXPECT_LT(r.json["verdict"]["no_plume_after"].get<double>(), 100);
}

// The readable output carries what the JSON does: the verdict with its rule, the largest extent
// and the searched time after which no point stays above the target, with how it was found.
TEST_F(TimelineCommand, TheReadableOutputStatesTheVerdictAndTheSearchedTime)
{
    const std::string workdir = folder.path().string();
    const char* argv[] = {"kestrava-cli", "timeline", "--workdir", workdir.c_str(), "--times", "1,2,5,10,20,40,60,80",
                          "chkDomenico=1", "ChkDecaySr=1", "txtDecaySrCOC=0.1"};
    std::ostringstream out, err;
    ASSERT_EQ(runCommandLine(static_cast<int>(std::size(argv)), argv, out, err), 0) << err.str();
    const std::string text = out.str();
    for (const char* line : {"\nverdict = shrinking: ", "\nlargest extent = 495 ft at 5 yr\n",
                             "\nno plume after = 98.8", " yr (searched: ", "TOMS 748"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(TimelineCommand, BadTimesAreUsageOrRunErrors)
{
    EXPECT_EQ(cli({"timeline", "--times", "1,x"}).status, 2);
    const Cli decreasing = cli({"timeline", "--times", "5,1"});
    EXPECT_EQ(decreasing.status, 1);
    EXPECT_NE(decreasing.err.find("must increase"), std::string::npos) << decreasing.err;
}

TEST_F(TimelineCommand, DischargeInGramsPerDay)
{
    const Cli r = cli({"discharge", "--at", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.json["results"]["mass_discharge"]["unit"], "g/day");
    // Inside the ethanol zone: the source's release n·v·W·Z·C0 = 51678.2450304 g/yr.
    EXPECT_NEAR(r.json["results"]["mass_discharge"]["value"].get<double>(), 51678.2450304 / 365.25, 1e-6);
    EXPECT_TRUE(r.json["exact"]["computed"].get<bool>());
    EXPECT_TRUE(r.json["results"]["dissolved_plume_mass"]["value"].is_number());
    EXPECT_EQ(cli({"discharge"}).status, 2);  // --at is required
}

TEST_F(TimelineCommand, RunWithASourceMassReportsTheDerivedRate)
{
    const Cli r = cli({"run", "chkDomenico=1", "source_mass=5000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(r.json["results"]["source_decay_rate"]["value"].get<double>(), 51.6782450304 / 5000, 1e-15);
    // The run state holds the rate in single precision, as a typed rate.
    EXPECT_EQ(static_cast<float>(r.json["state"]["Ks"].get<double>()), static_cast<float>(51.6782450304 / 5000));
    EXPECT_EQ(cli({"run", "source_mass=-1"}).status, 2);
}

}  // namespace
}  // namespace kestrava::testing
