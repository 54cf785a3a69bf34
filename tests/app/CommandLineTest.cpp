// kestrava-cli as a script sees it: exit status, standard output and standard error.
#include "CliRun.h"
#include "app/CommandLine.h"
#include "run/ProjectFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrava::testing {
namespace {

// Fixture shared by every test here: each test gets its own TempFolder, and cli() makes the
// command-line program use it as its working folder, so runs never share written files.
class CommandLineTest : public ::testing::Test {
protected:
    // Inserts "--workdir <folder>" right after the command word, e.g. {"run", "--json"} becomes
    // {"run", "--workdir", path, "--json"}; an empty list has no command word and is passed on
    // unchanged. The vector is taken by value, so the caller's list keeps no --workdir.
    CliResult cli(std::vector<std::string> args)
    {
        if (!args.empty())
            args.insert(args.begin() + 1, {"--workdir", folder.path().string()});
        return runCli(std::move(args));
    }

    // Created fresh for each test; project files saved here are also what --workdir points at.
    TempFolder folder;
};

// A project saved with the exact solution runs it unless the command line asks for another.
TEST_F(CommandLineTest, TheProjectsSolutionIsRunUnlessAnotherIsAsked)
{
    // A default project whose only change is the saved solution choice.
    Project site;
    site.solution = Solution::Exact;
    saveProject(site, folder / "site.kestrava.json");
    const std::string project = (folder / "site.kestrava.json").string();
    CliResult r = cli({"run", "--project", project});
    ASSERT_EQ(r.status, 0) << r.err;
    // The text report names the solution in use and prefixes the exact solution's results with
    // "Exact ".
    EXPECT_NE(r.out.find("Solution: exact\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exact plume_area: "), std::string::npos) << r.out;
    // --solution on the command line wins over the project's saved Exact, so no "Exact " line may
    // appear.
    r = cli({"run", "--project", project, "--solution", "domenico"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Exact "), std::string::npos) << r.out;
    // With no project the run falls back to the default solution, whose report has no "Solution:"
    // line at all.
    r = cli({"run"});
    EXPECT_EQ(r.out.find("Solution:"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, PointConcentrationAsJson)
{
    // chkDomenico=1 and frmCOC=concentration are the control-name forms of model=coc-only and
    // coc_only_result=point, as ReadableNamesAndControlNamesRunTheSameSite shows: a COC-only run
    // for the concentration at one point.
    CliResult r = cli({"run", "--json", "chkDomenico=1", "frmCOC=concentration"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["outcome"], "completed");
    // The state object holds the run's variables under their window names; the default site gives
    // these values.
    EXPECT_EQ(j["state"]["Vel"], 91.25);
    EXPECT_EQ(j["state"]["SimTime"], 100);
    EXPECT_EQ(j["state"]["ObsX"], 100);
    // A tolerance of 5e-5 checks the value to its four shown decimals.
    EXPECT_NEAR(j["state"]["CObs"].get<double>(), 14.5689, 5e-5);
    EXPECT_NEAR(j["state"]["KsMax"].get<double>(), 3.0247, 5e-5);
    // Top-level keys named after text boxes carry the boxes' text after the run, here the
    // untouched source decay rate.
    EXPECT_EQ(j["txtDecaySrCOC"], "0.15");
    ASSERT_EQ(j["messages"].size(), 1u);
    // The message box text shows CObs 14.5689 rounded to three significant digits, 1.46E+01, at
    // ObsX 100.
    EXPECT_EQ(j["messages"][0]["prompt"], "Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L");
    EXPECT_EQ(j["messages"][0]["title"], "Output for COC/Benzene with No ethanol");
    EXPECT_EQ(j["messages"][0]["buttons"], "OKCancel");
    EXPECT_EQ(j["messages"][0]["icon"], "information");
    // The same prompt is also written to standard error, beside the JSON on standard output.
    EXPECT_NE(r.err.find("Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L"), std::string::npos);
}

TEST_F(CommandLineTest, ARunErrorExitsWithOneAndItsMessageOnStandardError)
{
    // With txtx=0 the point run fails; the run's own error, not a usage error, decides the status.
    CliResult r = cli({"run", "--json", "chkDomenico=1", "frmCOC=concentration", "txtx=0"});
    // A failed run exits with 1, while a rejected command line exits with 2
    // (UsageErrorsExitWithTwoAndOneLine).
    EXPECT_EQ(r.status, 1);
    const std::string message = "Division by zero. Please check your inputs. Possible error in the input file.";
    EXPECT_NE(r.err.find(message), std::string::npos);
    // Even a failed run prints its JSON on standard output, carrying the outcome and the error
    // text.
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["outcome"], "failed");
    EXPECT_EQ(j["error"], message);
    // The error is also the last message box, shown with a warning icon.
    EXPECT_EQ(j["messages"].back()["icon"], "warning");
}

TEST_F(CommandLineTest, TheSuggestedDecayRateIsLeftInTheBox)
{
    // A transient run with a decaying source whose typed rate, 4, is above the bound the run
    // allows.
    CliResult r = cli({"run", "--json", "chkDomenico=1", "frmCOC=concentration", "ChkDecaySr=1", "opttrans=1",
                       "txtDecaySrCOC=4"});
    // A stopped run is not an error, so the exit status stays 0.
    EXPECT_EQ(r.status, 0);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["outcome"], "stopped");
    // The typed 4 is replaced by the suggested rate: KsMax 3.0247 from the point run above, shown
    // to three significant digits as 3.02E+00.
    EXPECT_EQ(j["txtDecaySrCOC"], "3.02E+00");
    // This transient run reports SimTime 10, not the 100 of the steady point run.
    EXPECT_EQ(j["state"]["SimTime"], 10);
    // A stopped run reports no plume, but the bound and the rate it suggests.
    EXPECT_EQ(j["results"]["suggested_source_decay_rate"], (nlohmann::json{{"value", 3.02}, {"unit", "1/yr"}}));
    // The bound in the results is the same number as the state's KsMax.
    EXPECT_EQ(j["results"]["source_decay_bound"]["value"], j["state"]["KsMax"]);
    EXPECT_FALSE(j["results"].contains("concentration_at_point"));
}

// A plume longer than the domain stops the run with its message; the profile then is not
// attempted, so no "Run the model first ..." follows the run's own message.
TEST_F(CommandLineTest, ProfileEndsWithAStoppedRun)
{
    // txtLd=500 makes the domain 500 ft, shorter than the default site's 697 ft plume, so the run
    // stops before the profile.
    CliResult r = cli({"profile", "--json", "txtLd=500"});
    // Stopping, like the decay-rate stop above, exits with 0.
    EXPECT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["outcome"], "stopped");
    // At least the run's own stop message must be there.
    ASSERT_FALSE(j["messages"].empty());
    // No message may be the profile's "run the model first" prompt.
    for (const auto& message : j["messages"])
        EXPECT_NE(message["prompt"], "Run the model first before Using this option!");
    // The prompt is absent from standard error too, where message prompts are also written.
    EXPECT_EQ(r.err.find("Run the model first"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, UsageErrorsExitWithTwoAndOneLine)
{
    // Each list is rejected as a usage error: an unknown box, an assignment with no '=', an empty
    // name, an option value out of range, an unknown choice, an unknown command, batch with no
    // file, and bad --eth-order, --units and --concentration values.
    const std::vector<std::vector<std::string>> cases = {
        {"run", "txtnothing=1"}, {"run", "txtvel"}, {"run", "=5"}, {"run", "optdecay=2"},
        {"run", "frmCOC=volume"}, {"fly"}, {"batch"}, {"batch", "x.csv", "--eth-order", "second"},
        {"run", "--units", "metric"}, {"run", "--concentration", "ppb"},
    };
    for (const auto& args : cases) {
        CliResult r = cli(args);
        // args.back() tells which case failed.
        EXPECT_EQ(r.status, 2) << args.back();
        // The complaint is exactly one line on standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // A rejected command line prints nothing on standard output.
        EXPECT_TRUE(r.out.empty());
    }
}

// The default site's references (Le 198 ft, 697 ft, 174,400 sq ft = 4.00 acres) as a readable
// block; the JSON carries them by readable name with their units, beside the window's labels.
TEST_F(CommandLineTest, DefaultRunPrintsAReadableBlock)
{
    // The default site, plain text.
    CliResult r = cli({"run"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with start position 0 can only match at position 0, so this checks that the output
    // begins with the block. The block stops at "Application folder: " because the path that
    // follows is the temporary folder's.
    EXPECT_EQ(r.out.rfind("Outcome: completed\n"
                          "Ethanol zone length (Le): 198 ft\n"
                          "Concentration at Le: 9.60E+01 mg/L\n"
                          "Virtual source concentration: 4.50E+03 mg/L\n"
                          "Plume length: 697 ft\n"
                          "Plot width: 300 ft\n"
                          "Plume area: 174,400 sq ft (4.00 acres)\n"
                          "Application folder: ",
                          0),
              0u)
        << r.out;

    // The same default site as JSON.
    r = cli({"run", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const auto& results = j["results"];
    // Each result is an object with a numeric value and its unit.
    EXPECT_EQ(results["ethanol_zone_length"], (nlohmann::json{{"value", 198}, {"unit", "ft"}}));
    EXPECT_EQ(results["plume_length"], (nlohmann::json{{"value", 697}, {"unit", "ft"}}));
    EXPECT_EQ(results["plume_area"], (nlohmann::json{{"value", 174400}, {"unit", "sq ft"}}));
    EXPECT_EQ(results["plot_width"]["unit"], "ft");
    // 4498.43 mg/L is the value that the text block shows as 4.50E+03.
    EXPECT_NEAR(results["virtual_source_concentration"]["value"].get<double>(), 4498.43, 5e-3);
    EXPECT_EQ(results["concentration_at_le"]["unit"], "mg/L");
    EXPECT_FALSE(results.contains("concentration_at_point"));  // not this run's
    EXPECT_FALSE(results.contains("source_decay_bound"));      // the source does not decay
    // Inputs keep the boxes' text as strings ("15"), unlike the numeric results.
    EXPECT_EQ(j["inputs"]["alpha_x"], (nlohmann::json{{"value", "15"}, {"unit", "ft"}}));
    EXPECT_FALSE(j["inputs"].contains("time"));  // a steady state does not read it
    // Labels are keyed "form.control" and hold the window's text, e.g. Le 198 shown with two
    // decimals.
    EXPECT_EQ(j["labels"]["frmoutnum.lblle"], "198.00 ft");
    EXPECT_EQ(j["labels"]["frmoutarea.lblgrx"], "8.13 ft");
}

// Readable names and the window's controls name the same inputs and options.
TEST_F(CommandLineTest, ReadableNamesAndControlNamesRunTheSameSite)
{
    // x and alpha_x are the readable names of txtx and txtalfax; the two runs describe the same
    // site.
    CliResult readable = cli({"run", "--json", "model=coc-only", "coc_only_result=point", "x=150", "alpha_x=20"});
    CliResult controls = cli({"run", "--json", "chkDomenico=1", "frmCOC=concentration", "txtx=150", "txtalfax=20"});
    ASSERT_EQ(readable.status, 0) << readable.err;
    ASSERT_EQ(controls.status, 0) << controls.err;
    const auto a = nlohmann::json::parse(readable.out);
    const auto b = nlohmann::json::parse(controls.out);
    // The two naming forms must give identical results objects.
    EXPECT_EQ(a["results"], b["results"]);
    // A COC-only point run reports only the point concentration.
    EXPECT_EQ(a["results"].size(), 1u);
    EXPECT_EQ(a["results"]["concentration_at_point"]["unit"], "mg/L");
    // The reported concentration is the state's CObs unchanged.
    EXPECT_EQ(a["results"]["concentration_at_point"]["value"], a["state"]["CObs"]);
}

// Impossible values are refused on the command line and from a project, naming the input and
// its range, before the application folder is touched.
TEST_F(CommandLineTest, ImpossibleValuesAreRefusedBeforeAnythingIsWritten)
{
    // One refused command line and a text that its error must contain.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Messages give the readable input name, the window label in parentheses, the rule and the
    // refused value. Source zones must each be WIDTH:CONCENTRATION, have strictly growing widths,
    // and need model=coc-only when there is more than one zone.
    const Case cases[] = {
        {{"run", "decaying_source=yes", "simulation=transient", "source_decay_rate=-1"},
         "source_decay_rate (Source Decay Rate) must be 0 or more, not -1"},
        {{"run", "txtCOCLamda=-1"}, "coc_decay_rate (COC Biodegradation Rate, 1st Order) must be 0 or more, not -1"},
        {{"run", "txtEthConc=-1"}, "ethanol_source_concentration"},
        {{"run", "txtYs=-1"}, "source_width"},
        {{"run", "model=coc-only", "coc_only_result=point", "txtCOCConc=-1"}, "coc_source_concentration"},
        {{"profile", "chkDomenico=1", "frmCOC=concentration", "txtalfax=-1"}, "alpha_x"},
        {{"run", "--units", "si", "source_thickness=-3"}, "source_thickness (Source Thickness in the Vertical "
                                                          "Direction) must be 0 or more, not -3"},
        {{"batch", "x.csv", "domain_length=-5"}, "domain_length"},
        {{"run", "model=coc-only", "source_zones=100:9,150:2.8,150:0.07"},
         "source_zones: zone 3's width (150) must be greater than zone 2's (150)"},
        {{"run", "model=coc-only", "source_zones=100"}, "source_zones: \"100\" (zone 1) is not WIDTH:CONCENTRATION"},
        {{"run", "source_zones=100:9,150:2.8"}, "source_zones: 2 zones need the COC-only model (model=coc-only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // A fresh folder per case, rather than the fixture's, so the emptiness check sees only
        // this case's writes.
        TempFolder fresh;
        std::vector<std::string> args = c.args;
        // The same --workdir insertion cli() does, pointing at the fresh folder.
        args.insert(args.begin() + 1, {"--workdir", fresh.path().string()});
        const CliResult r = runCli(std::move(args));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        // The folder stays empty: the value was refused before anything was written.
        EXPECT_TRUE(std::filesystem::is_empty(fresh.path()));
    }
}

TEST_F(CommandLineTest, BatchPrintsEachRecordAndFailsCleanlyOnAMissingFile)
{
    // The batch file shipped under the source tree's data folder; KESTRAVA_SOURCE_DIR is a macro
    // that gives that tree's path.
    const std::string shipped = std::string(KESTRAVA_SOURCE_DIR) + "/data/input.csv";
    CliResult r = cli({"batch", shipped, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // The shipped file holds five records.
    ASSERT_EQ(j["records"].size(), 5u);
    EXPECT_EQ(j["records"][0]["label"], "Default site");
    // The first record's area equals the default run's 174400 sq ft.
    EXPECT_EQ(j["records"][0]["area"], 174400);  // the default site's two-zone plume
    EXPECT_EQ(j["records"][0]["status"], "OK");
    CliResult text = cli({"batch", shipped});
    ASSERT_EQ(text.status, 0) << text.err;
    // The text form groups digits and adds acres: 174400 / 43560 ≈ 4.00 acres.
    EXPECT_NE(text.out.find("Record 1: Default site, 174,400 sq ft (4.00 acres), OK\n"), std::string::npos) << text.out;

    // A file that does not exist in the test's folder.
    r = cli({"batch", (folder.path() / "absent.csv").string()});
    // A missing batch file is a run error (1), not a usage error (2).
    EXPECT_EQ(r.status, 1);
    // Only the message's tail is checked, since it starts with the file's path.
    EXPECT_NE(r.err.find(". Please check and correct the input filename and try again."), std::string::npos);
    EXPECT_EQ(r.out.find("Record 1:"), std::string::npos);  // no record for a batch that did not run
}

// The default site's references: Le 198 ft and a plume of 697 ft and 174400 sq ft; in SI
// 198 × 0.3048 = 60.3504 m, 697 × 0.3048 = 212.4456 m, 174400 × 0.3048² = 16202.290176 m².
TEST_F(CommandLineTest, ASavedSiteRunsInItsOwnUnitsAndTakesOverrides)
{
    // Projects are kept in a folder apart from the working folder.
    TempFolder projects;
    Project site;
    // The same default site, saved in SI.
    site.units = UnitSystem::SI;
    // Each box's text is converted from US to SI by the quantity that box holds, with '.' as the
    // decimal separator.
    for (auto& [box, text] : site.inputs.text)
        text = convertText(text, boxQuantity(box), UnitSystem::US, UnitSystem::SI, '.');
    saveProject(site, projects / "site.kestrava.json");
    const std::string file = (projects / "site.kestrava.json").string();

    // With no --units, the run uses the project's saved units.
    CliResult r = cli({"run", "--project", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Units: SI (m, m/d, m²)\n"), std::string::npos);
    // 198 ft × 0.3048 = 60.3504 m.
    EXPECT_NE(r.out.find("Ethanol zone length (Le): 60.3504 m\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Plume length: 212.4456 m\n"), std::string::npos) << r.out;
    // 16202.29 m² is printed rounded with digit grouping, and as 16202 / 10000 ≈ 1.62 ha.
    EXPECT_NE(r.out.find("Plume area: 16,202 m² (1.62 ha)\n"), std::string::npos) << r.out;

    // The same site shown in US units gives the US references.
    r = cli({"run", "--project", file, "--units", "us", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // The state stays in US units whatever the display units, so it keeps the US references.
    EXPECT_EQ(j["state"]["Le"], 198);
    EXPECT_EQ(j["state"]["PlumeArea"], 174400);
    EXPECT_EQ(j["results"]["plume_area"]["unit"], "sq ft");

    // An override is read in the command's units: twice the velocity gives a longer plume than the
    // saved site, the same as typing it without a project.
    r = cli({"run", "--project", file, "--json", "txtvel=0.152295687885"});
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    CliResult direct = cli({"run", "--json", "txtvel=182.5"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    // Twice the velocity lengthens the plume beyond the default 697 ft.
    EXPECT_GT(j["state"]["PlumeLen"].get<double>(), 697);
    // The state, in US units, matches the direct US run.
    EXPECT_EQ(j["state"]["PlumeLen"], nlohmann::json::parse(direct.out)["state"]["PlumeLen"]);
    // The SI result is the US state area times 0.3048².
    EXPECT_DOUBLE_EQ(j["results"]["plume_area"]["value"].get<double>(),
                     nlohmann::json::parse(direct.out)["state"]["PlumeArea"].get<double>() * 0.3048 * 0.3048);
    EXPECT_EQ(j["results"]["plume_area"]["unit"], "m²");
}

TEST_F(CommandLineTest, SiUnitsWithoutAProject)
{
    // --units si alone converts the default site and gives the same SI references as the saved SI
    // project.
    CliResult r = cli({"run", "--units", "si"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Ethanol zone length (Le): 60.3504 m\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Plume area: 16,202 m² (1.62 ha)\n"), std::string::npos) << r.out;
    r = cli({"run", "--units", "si", "--json"});
    const auto j = nlohmann::json::parse(r.out);
    // 174400 × 0.3048² = 16202.290176 m² exactly.
    EXPECT_DOUBLE_EQ(j["results"]["plume_area"]["value"].get<double>(), 16202.290176);
    // The label shows the area as an integer, in three significant digits, and in hectares.
    EXPECT_EQ(j["labels"]["frmoutnum.lblarea"], "16202 (or, 1.62E+04) m² = 1.62 ha");
}

// Source zones on the command line, in the command's units: the same plume in US and SI units and
// µg/L; the JSON lists them and the source's width and concentration they define; one zone is the
// boxes' source.
TEST_F(CommandLineTest, SourceZonesInEveryUnit)
{
    // Zone widths in ft and concentrations in mg/L.
    CliResult us = cli({"run", "--json", "model=coc-only", "source_zones=14:13.68,74:2.508,130:0.057"});
    ASSERT_EQ(us.status, 0) << us.err;
    const auto u = nlohmann::json::parse(us.out);
    // The same zones in m and µg/L: 14 × 0.3048 = 4.2672, 74 × 0.3048 = 22.5552, 130 × 0.3048 =
    // 39.624, and 13.68 mg/L = 13680 µg/L.
    CliResult si = cli({"run", "--json", "--units", "si", "--concentration", "ug/L", "model=coc-only",
                        "source_zones=4.2672:13680,22.5552:2508,39.624:57"});
    ASSERT_EQ(si.status, 0) << si.err;
    const auto s = nlohmann::json::parse(si.out);
    // Both runs must give identical plume length and area in the state.
    EXPECT_EQ(s["state"]["PlumeLen"], u["state"]["PlumeLen"]);
    EXPECT_EQ(s["state"]["PlumeArea"], u["state"]["PlumeArea"]);
    // The boxes take the last and widest zone's width, 130, and the first zone's concentration,
    // 13.68.
    EXPECT_EQ(u["inputs"]["source_width"]["value"], "130");
    EXPECT_EQ(u["inputs"]["coc_source_concentration"]["value"], "13.68");
    // Zones are listed with width and concentration as strings in the command's units.
    EXPECT_EQ(s["inputs"]["source_zones"][1]["width"]["value"], "22.5552");
    EXPECT_EQ(s["inputs"]["source_zones"][1]["concentration"]["unit"], "µg/L");

    // One zone must run exactly like typing its width and concentration into the boxes.
    CliResult one = cli({"run", "--json", "model=coc-only", "source_zones=130:13.68"});
    CliResult boxes = cli({"run", "--json", "model=coc-only", "source_width=130", "coc_source_concentration=13.68"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(nlohmann::json::parse(one.out)["state"], nlohmann::json::parse(boxes.out)["state"]);
    // Three zones whose concentration falls off with width give a smaller plume than one zone at
    // 13.68 mg/L over the full 130 ft.
    EXPECT_LT(u["state"]["PlumeArea"].get<double>(), nlohmann::json::parse(one.out)["state"]["PlumeArea"].get<double>());
}

// µg/L: the overrides are read in µg/L (5 µg/L is the default 0.005 mg/L target, so the run is
// the default site's) and the concentrations are printed in µg/L.
TEST_F(CommandLineTest, MicrogramsPerLitre)
{
    // 5 µg/L = 0.005 mg/L, the default target, so the run is the default site.
    CliResult r = cli({"run", "--concentration", "ug/L", "txtCOCMCL=5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Concentrations in: µg/L\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ethanol zone length (Le): 198 ft\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Plume area: 174,400 sq ft (4.00 acres)\n"), std::string::npos) << r.out;
    // 96 mg/L × 1000 = 9.60E+04 µg/L.
    EXPECT_NE(r.out.find("Concentration at Le: 9.60E+04 µg/L\n"), std::string::npos) << r.out;
    CliResult j = cli({"run", "--concentration", "ug/L", "--units", "si", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    const auto json = nlohmann::json::parse(j.out);
    EXPECT_EQ(json["concentrationUnit"], "µg/L");
    EXPECT_EQ(json["results"]["virtual_source_concentration"]["unit"], "µg/L");
    // The state's Cv stays in mg/L; the result is that value times 1000.
    EXPECT_DOUBLE_EQ(json["results"]["virtual_source_concentration"]["value"].get<double>(),
                     json["state"]["Cv"].get<double>() * 1000);
    // Lengths in SI are the US references times 0.3048.
    EXPECT_DOUBLE_EQ(json["results"]["ethanol_zone_length"]["value"].get<double>(), 198 * 0.3048);
    EXPECT_EQ(json["labels"]["frmoutnum.lblcl"], "9.60E+04 µg/L");
}

TEST_F(CommandLineTest, ABadProjectFileIsReportedAndNothingRuns)
{
    TempFolder projects;
    // A JSON file that is not a kestrava project.
    std::ofstream(projects / "foreign.json") << R"({"name": "something else"})";
    // Both an unreadable project and a missing file must be refused.
    for (const std::string& file : {(projects / "foreign.json").string(), (projects / "absent.json").string()}) {
        CliResult r = cli({"run", "--project", file});
        EXPECT_EQ(r.status, 1) << file;
        // The error names the offending file's path.
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        // Nothing runs, so nothing is printed on standard output.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
}  // namespace kestrava::testing

namespace kestrava::testing {
namespace {

// --solution both: Domenico's run state exactly as before, the exact results beside it.
TEST_F(CommandLineTest, BothSolutionsSideBySide)
{
    // Domenico's COC-only point run with the exact solution beside it.
    CliResult r = cli({"run", "--json", "--solution", "both", "chkDomenico=1", "frmCOC=concentration"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["solution"], "both");
    EXPECT_NEAR(j["state"]["CObs"].get<double>(), 14.5689, 5e-5);
    // The exact block is filled only after a completed run (see ExactAfterUnfinishedRun).
    ASSERT_TRUE(j["exact"]["computed"].get<bool>());
    // 30-digit mpmath value of the default site at (100, 0, 0) (tests/model/data/exact-reference.json).
    const double exact = j["exact"]["results"]["concentration_at_point"];
    // Compared as a ratio to within a relative 1e-8.
    EXPECT_NEAR(exact / 14.604475090298777, 1, 1e-8);
    // The relative difference is (exact − Domenico) / Domenico, e.g. about 14.6045 against
    // 14.5689.
    EXPECT_NEAR(j["exact"]["relativeDifference"]["concentration_at_point"].get<double>(),
                (exact - j["state"]["CObs"].get<double>()) / j["state"]["CObs"].get<double>(), 1e-15);

    // The default two-zone site with the exact solution only.
    CliResult twoZone = cli({"run", "--json", "--solution", "exact"});
    ASSERT_EQ(twoZone.status, 0) << twoZone.err;
    auto k = nlohmann::json::parse(twoZone.out);
    EXPECT_EQ(k["state"]["Le"], 198);  // Domenico's reference values are untouched
    EXPECT_EQ(k["state"]["PlumeLen"], 697);
    EXPECT_EQ(k["state"]["PlumeArea"], 174400);
    ASSERT_TRUE(k["exact"]["computed"].get<bool>());
    // The exact plume is longer than its ethanol zone and has a positive area.
    EXPECT_GT(k["exact"]["results"]["plume_length"].get<double>(),
              k["exact"]["results"]["ethanol_zone_length"].get<double>());
    EXPECT_GT(k["exact"]["results"]["plume_area"].get<double>(), 0);
}

TEST_F(CommandLineTest, ZeroOrderRunsDomenicoAloneAndSaysSo)
{
    // optdecay=0 chooses zero-order decay, which the exact solution does not handle.
    CliResult r = cli({"run", "--solution", "both", "optdecay=0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Exact solution: not computed: The exact solution exists for first-order decay only"),
              std::string::npos)
        << r.out;
    // Domenico's results are still printed beside the note.
    EXPECT_NE(r.out.find("Plume length: "), std::string::npos);
}

// The exact solution follows a completed run only: a run that stopped (source decay too high for
// the time asked) or failed (the grid's row count overflows) gets no exact results.
struct UnfinishedRunCase {
    // Name used for the test instance's name.
    const char* name;
    // Assignments appended to the shared base arguments.
    std::vector<std::string> assignments;
    // Expected outcome text in the JSON.
    const char* outcome;
    // Expected exit status: 0 for stopped, 1 for failed.
    int status;
};

// Parameterized form of the fixture, so each instance keeps cli() and its own folder.
class ExactAfterUnfinishedRun : public CommandLineTest, public ::testing::WithParamInterface<UnfinishedRunCase> {};

TEST_P(ExactAfterUnfinishedRun, IsNotRun)
{
    const UnfinishedRunCase& k = GetParam();
    // Shared base: a transient run with a decaying source, no COC biodegradation, time 1e4 and
    // target 1e-3; the cases differ only in the assignments added.
    std::vector<std::string> args = {"run", "--json", "--solution", "both", "opttrans=1", "ChkDecaySr=1",
                                     "txtCOCLamda=0", "txttime=1e4", "txtCOCMCL=1e-3"};
    // The case's assignments come after the base, so they are read last.
    args.insert(args.end(), k.assignments.begin(), k.assignments.end());
    CliResult r = cli(args);
    EXPECT_EQ(r.status, k.status) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["outcome"], k.outcome);
    // No exact results follow a run that did not complete.
    EXPECT_FALSE(j["exact"]["computed"].get<bool>());
    EXPECT_EQ(j["exact"]["note"], "Not run: Domenico's run did not complete.");
    EXPECT_FALSE(j["exact"].contains("results"));

    // cli() took a copy, so args still has no --workdir and index 1 is "--json"; erasing it asks
    // for the text report.
    args.erase(args.begin() + 1);  // the text report says it too
    CliResult text = cli(args);
    EXPECT_NE(text.out.find("Exact solution: not computed: Not run: Domenico's run did not complete."),
              std::string::npos)
        << text.out;
    // No exact result lines in the text either.
    EXPECT_EQ(text.out.find("Exact plume_length"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Plume length:"), std::string::npos) << text.out;  // no result of a run that did not complete
}

// Instances are named after each case's name, giving Stopped and Failed.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExactAfterUnfinishedRun,
    ::testing::Values(UnfinishedRunCase{"Stopped", {"chkDomenico=1", "txtDecaySrCOC=0.0011"}, "stopped", 0},
                      UnfinishedRunCase{"Failed", {"txtDecaySrCOC=0.0005"}, "failed", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, SolutionChoiceIsChecked)
{
    // An unknown --solution value is a usage error that lists the accepted choices.
    CliResult r = cli({"run", "--solution", "approximate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--solution takes domenico, exact or both"), std::string::npos);
}

}  // namespace
}  // namespace kestrava::testing

namespace kestrava::testing {
namespace {

TEST_F(CommandLineTest, UncertaintyRunOfAProjectFile)
{
    // A hand-written project: format, version, one input and an uncertainty block with a
    // triangular alpha_x.
    const auto file = folder.path() / "site.json";
    std::ofstream(file) << R"({"format": "kestrava-project", "version": 1, "inputs": {"txtCOCMCL": "0.005"},
        "uncertainty": {"runs": 500, "seed": 5, "receptor_distance_ft": 700,
          "distributions": {"txtalfax": {"type": "triangular", "min": 5, "mode": 15, "max": 40}}}})";
    // --runs 64 and --lhs on the command line replace the project's runs and sampling.
    CliResult r = cli({"uncertainty", "--json", "--project", file.string(), "--runs", "64", "--lhs"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["runs"], 64);  // the command line overrides the project's 500
    EXPECT_EQ(j["sampling"], "latin-hypercube");
    // Every one of the 64 runs completed.
    EXPECT_EQ(j["completed"], 64);
    // P10 ≤ P50 ≤ P90, as percentiles of one sample must be.
    EXPECT_LE(j["PlumeLen"]["P10"].get<double>(), j["PlumeLen"]["P50"].get<double>());
    EXPECT_LE(j["PlumeLen"]["P50"].get<double>(), j["PlumeLen"]["P90"].get<double>());
    // The chance of reaching the receptor at 700 ft is a probability, from 0 to 1.
    const double p = j["receptor"]["probability"];
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
    // The reported CSV and workbook paths exist on disk after the run.
    EXPECT_TRUE(std::filesystem::exists(j["csv"].get<std::string>()));
    EXPECT_TRUE(std::filesystem::exists(j["workbook"].get<std::string>()));

    // A missing project file is a run error with exit status 1.
    CliResult missing = cli({"uncertainty", "--project", (folder.path() / "none.json").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("File not found"), std::string::npos);
}

}  // namespace
}  // namespace kestrava::testing
