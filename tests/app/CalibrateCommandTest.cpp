// `kestrava-cli calibrate` as a script sees it: the shipped Keesler example fitted as an
// independent computation fits it (tools/keesler_fit.py), the JSON a script reads, --save writing
// the estimate and the wells into the project, and the usage and input errors.
#include "CliRun.h"

#include "run/ProjectFile.h"
#include "run/Wells.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

using Cli = CliResult;

Cli cli(std::vector<std::string> args)
{
    args.insert(args.begin(), "calibrate");
    return runCli(std::move(args));
}

const fs::path kExamples = fs::path(KESTRAVA_SOURCE_DIR) / "docs" / "examples";
const std::string kKeesler = (kExamples / "keesler.kestrava.json").string();

// tools/keesler_fit.py (plain Python, math.erfc, golden-section search) with the example's three
// source zones: rate 4.3478 /yr, 95 % 1.696 to 11.148 /yr, rms_log10 0.619; the centre-line rate
// of the five wells 6.1639 /yr. The model holds its inputs in single precision and the script does
// not, hence the relative tolerance of 1e-3.
TEST(CalibrateCommand, KeeslerRateWithTheThreeSourceZones)
{
    const Cli r = cli({"--project", kKeesler, "--fit", "coc_decay_rate", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = r.json();
    const nlohmann::json& rate = j["estimates"]["coc_decay_rate"];
    EXPECT_NEAR(rate["value"].get<double>(), 4.3478, 4.3478e-3);
    EXPECT_NEAR(rate["lower"].get<double>(), 1.696, 1.696e-3);
    EXPECT_NEAR(rate["upper"].get<double>(), 11.148, 11.148e-3);
    EXPECT_EQ(rate["unit"], "1/yr");
    EXPECT_EQ(j["interval_method"], "covariance");
    EXPECT_NEAR(j["rms_log10"].get<double>(), 0.619, 1e-3);
    EXPECT_NEAR(j["centreline_rate"]["value"].get<double>(), 6.1639, 1e-4);
    ASSERT_EQ(j["wells"].size(), 5u);
    EXPECT_FALSE(j["wells"][0]["fitted"].get<bool>());  // the well at 0 ft stands in the source
    EXPECT_NEAR(j["wells"][0]["modelled"].get<double>(), 13.68, 1e-5);  // the inner zone
    EXPECT_TRUE(j["wells"][4]["fitted"].get<bool>());
    EXPECT_TRUE(j["wells"][4]["residual"].is_number());
    EXPECT_EQ(j["fitted_wells"], 4);
    EXPECT_TRUE(j["saved"].is_null());
}

// The same project without its zones is one 25.2-ft source at 13.68 mg/L, which carries the
// zones' mass flux: the same script gives 4.4548 /yr, 95 % 1.785 to 11.121 /yr, rms_log10 0.610.
TEST(CalibrateCommand, KeeslerRateWithTheOneZoneStandIn)
{
    TempFolder folder;
    Project project = loadProject(kKeesler);
    ASSERT_EQ(project.inputs.sourceZones.size(), 3u);
    project.inputs.sourceZones.clear();
    const fs::path file = folder / "one-zone.kestrava.json";
    saveProject(project, file);
    const Cli r = cli({"--project", file.string(), "--fit", "coc_decay_rate", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = r.json();
    const nlohmann::json& rate = j["estimates"]["coc_decay_rate"];
    EXPECT_NEAR(rate["value"].get<double>(), 4.4548, 4.4548e-3);
    EXPECT_NEAR(rate["lower"].get<double>(), 1.785, 1.785e-3);
    EXPECT_NEAR(rate["upper"].get<double>(), 11.121, 11.121e-3);
    EXPECT_NEAR(j["rms_log10"].get<double>(), 0.610, 1e-3);
}

TEST(CalibrateCommand, ReadableOutputNamesTheEstimateTheWellsAndTheCentreLineMethod)
{
    const Cli r = cli({"--project", kKeesler, "--fit", "coc_decay_rate"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected :
         {"coc_decay_rate = 4.34", "1/yr (95 %: 1.69", "intervals by covariance", "MW-0 at (0, 0, 0) ft",
          "source well (not fitted)", "MW-288 at (288, 0, 0) ft, 6 yr: observed 1.00E-03",
          "centre-line rate (Buscheck & Alcantar 1995) = 6.164 1/yr from 5 wells"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " in\n" << r.out;
}

TEST(CalibrateCommand, SaveWritesTheEstimateAndTheWellsIntoTheProject)
{
    TempFolder folder;
    Project project = loadProject(kKeesler);
    project.otherSections.erase("wells");
    const fs::path file = folder / "site.kestrava.json";
    saveProject(project, file);
    const fs::path wells = folder / "wells.csv";
    std::ofstream(wells) << "well,x,y,z,time,concentration,detection_limit\n"
                            "MW-0,0,0,0,6,12,\nMW-32,32,0,0,6,5,\nMW-64,64,0,0,6,1,\n"
                            "MW-192,192,0,0,6,0.5,\nMW-288,288,0,0,6,0.001,\nMW-400,400,0,0,6,,0.001\n";
    const Cli r = cli({"--project", file.string(), "--wells", wells.string(), "--fit", "coc_decay_rate", "--save",
                       "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.json()["saved"], file.string());
    const double estimate = r.json()["estimates"]["coc_decay_rate"]["value"].get<double>();
    const Project saved = loadProject(file);
    EXPECT_NEAR(std::stod(saved.inputs.text.at("txtCOCLamda")) / estimate, 1.0, 1e-6);
    const std::vector<Well> kept = projectWells(saved, file.string());
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_FALSE(kept.back().detected());
    EXPECT_EQ(kept.back().detectionLimit, 0.001);
    // Run again from the saved wells alone: the same estimate.
    const Cli again = cli({"--project", file.string(), "--fit", "coc_decay_rate", "--json"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NEAR(again.json()["estimates"]["coc_decay_rate"]["value"].get<double>() / estimate, 1.0, 1e-6);
}

struct Refusal {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string expected;
};

class CalibrateCommandRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CalibrateCommandRefusal, SaysWhatIsWrongAndWritesNothing)
{
    TempFolder folder;
    const fs::path file = folder / "site.kestrava.json";
    fs::copy_file(kKeesler, file);
    const auto before = fs::last_write_time(file);
    std::ofstream(folder / "bad.csv") << "well,x,y,z,time,concentration\nMW-1,32,0,0,6,5\nMW-2,sixty,0,0,6,1\n";
    std::vector<std::string> args = {"--project", file.string(), "--save"};
    for (std::string a : GetParam().args) {
        if (a == "BAD_WELLS")
            a = (folder / "bad.csv").string();
        args.push_back(a);
    }
    const Cli r = cli(args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
    EXPECT_EQ(fs::last_write_time(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CalibrateCommandRefusal,
    ::testing::Values(
        Refusal{"UnknownInput", {"--fit", "porosity"}, 2, "'porosity' is no input a calibration fits"},
        Refusal{"BothSolutions", {"--fit", "coc_decay_rate", "--solution", "both"}, 2, "domenico or exact"},
        Refusal{"NoFit", {}, 2, "--fit is required"},
        Refusal{"BadWellsFile", {"--fit", "coc_decay_rate", "--wells", "BAD_WELLS"}, 1,
                "line 3 (well MW-2), column x: 'sixty' is no number"},
        Refusal{"TooManyInputs", {"--fit", "coc_decay_rate,alpha_x,alpha_y,coc_source_concentration"}, 1,
                "4 wells beyond the source for 4 parameters"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrava::testing
