// Project files: what is saved comes back exactly; foreign, damaged and newer files are refused
// with a message naming the file and the fault; sections of other units are kept.
#include "run/ProjectFile.h"

#include "core/RunState.h"
#include "support/RunErrorOf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace kestrava::testing {
namespace {

Project siteProject()
{
    Project p;
    p.units = UnitSystem::SI;
    p.inputs.set("txtK", "3.0459137577002053");
    p.inputs.set("txtvel", "0.0761478439425051");
    p.inputs.set("txtCOCMCL", "5e-3");
    p.inputs.set("txtalfax", " 4.5720 ");  // typed texts come back as typed, blanks and zeros included
    p.inputs.set("txtrunfile", "/data/Grundwasser-Prüfung/input.csv");
    p.inputs.optrunsingle = false;
    p.inputs.optsteady = false;
    p.inputs.opttrans = true;
    p.inputs.ChkDecaySr = true;
    p.inputs.chkDomenico = true;
    p.inputs.ethFirstOrder = false;
    p.inputs.cocFirstOrder = false;
    p.cocOnlyRunMode = kRunCocOnlyArea;
    return p;
}

void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

TEST(ProjectFile, SaveAndLoadGiveTheSameProject)
{
    TempFolder folder;
    const Project saved = siteProject();
    saveProject(saved, folder / "site.kestrava.json");
    EXPECT_EQ(loadProject(folder / "site.kestrava.json"), saved);
    EXPECT_FALSE(std::filesystem::exists(folder / "site.kestrava.json.saving"));
}

TEST(ProjectFile, DefaultsRoundTripAndNameTheirUnits)
{
    const std::string text = projectToJson(Project{});
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["format"], "kestrava-project");
    EXPECT_EQ(j["version"], 2);
    EXPECT_EQ(j["units"], "US");
    EXPECT_EQ(j["inputs"]["hydraulic_conductivity"]["value"], "3650");
    EXPECT_EQ(j["inputs"]["hydraulic_conductivity"]["unit"], "ft/yr");
    EXPECT_FALSE(j["inputs"]["porosity"].contains("unit"));
    EXPECT_EQ(j["inputs"]["batch_file"]["value"], "");
    EXPECT_FALSE(j["inputs"].contains("txtK"));
    EXPECT_FALSE(j.contains("batchFile"));
    EXPECT_EQ(j["options"]["dataset"], "single");
    EXPECT_EQ(j["options"]["model"], "two-zone");
    EXPECT_EQ(j["options"]["simulation"], "steady");
    EXPECT_EQ(j["options"]["ethanol_decay"], "first");
    EXPECT_EQ(j["options"]["decaying_source"], "no");
    EXPECT_FALSE(j["options"].contains("coc_only_result"));  // not chosen yet
    EXPECT_EQ(projectFromJson(text, "defaults"), Project{});
}

// A project in µg/L says so and names µg/L on each concentration; it comes back exactly. A
// project in mg/L is written as before (no key), so every build reads it.
TEST(ProjectFile, MicrogramsPerLitreRoundTripAndNameTheirUnit)
{
    Project p = siteProject();
    p.concentration = ConcentrationUnit::UgPerL;
    p.inputs.set("txtCOCMCL", "5");
    const std::string text = projectToJson(p);
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["concentrationUnit"], "µg/L");
    EXPECT_EQ(j["inputs"]["coc_target_concentration"]["unit"], "µg/L");
    EXPECT_EQ(j["inputs"]["coc_zero_order_rate"]["unit"], "µg/L/yr");
    EXPECT_EQ(j["inputs"]["alpha_x"]["unit"], "m");
    EXPECT_EQ(projectFromJson(text, "ug"), p);
    EXPECT_FALSE(nlohmann::json::parse(projectToJson(siteProject())).contains("concentrationUnit"));

    // Boxes left out keep the default in the file's units; a file in mg/L naming µg/L is refused.
    const Project shortFile = projectFromJson(
        R"({"format":"kestrava-project","version":1,"concentrationUnit":"ug/L","inputs":{"txtK":3650}})", "short");
    EXPECT_EQ(shortFile.inputs["txtCOCMCL"], "5");
    EXPECT_EQ(shortFile.inputs["txtCOCConc"], "100000");
    const RunError e = runErrorOf([] {
        projectFromJson(R"({"format":"kestrava-project","version":1,"inputs":{"txtCOCMCL":{"value":"5","unit":"µg/L"}}})",
                        "mixed");
    });
    EXPECT_NE(e.description().find("txtCOCMCL"), std::string::npos) << e.description();
}

TEST(ProjectFile, SectionsOfOtherUnitsAreKeptAndWrittenBack)
{
    Project p;
    p.section("sensitivity")["realisations"] = 1000;  // a section of a newer build
    p.otherSections["solution"] = "exact";
    const Project back = projectFromJson(projectToJson(p), "extended");
    ASSERT_NE(back.findSection("sensitivity"), nullptr);
    EXPECT_EQ((*back.findSection("sensitivity"))["realisations"], 1000);
    EXPECT_EQ(*back.findSection("solution"), "exact");
    EXPECT_EQ(back.findSection("absent"), nullptr);
    EXPECT_THROW(p.section("inputs"), std::invalid_argument);
    EXPECT_THROW(p.section("uncertainty"), std::invalid_argument);  // read and written by this unit
}

TEST(ProjectFile, BoxesLeftOutKeepTheDefaultInTheProjectsUnits)
{
    const Project p = projectFromJson(R"({"format":"kestrava-project","version":1,"units":"SI",
                                          "inputs":{"txtK":3}})",
                                      "short");
    EXPECT_EQ(p.inputs["txtK"], "3");
    EXPECT_EQ(p.inputs["txtalfax"], "4.572");  // 15 ft
    EXPECT_EQ(p.inputs["txtLd"], "304800");
    EXPECT_EQ(p.inputs["txtn"], "0.2");
}

struct BadFile {
    const char* name;
    const char* text;
    const char* says;
};

class ProjectFileRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(ProjectFileRefuses, WithAMessageNamingTheFault)
{
    const RunError e = runErrorOf([] { projectFromJson(GetParam().text, "site.kestrava.json"); });
    EXPECT_EQ(e.number(), 321);
    EXPECT_NE(e.description().find("site.kestrava.json: "), std::string::npos) << e.description();
    EXPECT_NE(e.description().find(GetParam().says), std::string::npos) << e.description();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProjectFileRefuses,
    ::testing::Values(
        BadFile{"empty", "", "not valid JSON"},
        BadFile{"truncated", R"({"format":"kestrava-project","version":1,"inputs":{)", "not valid JSON"},
        BadFile{"foreign_json", R"({"name":"my-package","version":"1.0.0"})", "not a Kestrava project file"},
        BadFile{"array", "[1,2]", "not a Kestrava project file"},
        BadFile{"newer", R"({"format":"kestrava-project","version":3})", "newer version"},
        BadFile{"input_twice",
                R"({"format":"kestrava-project","version":2,"inputs":{"txtK":"1","hydraulic_conductivity":"2"}})",
                "input \"txtK\" is given twice (also as \"hydraulic_conductivity\")"},
        BadFile{"option_word", R"({"format":"kestrava-project","version":2,"options":{"model":"coc only"}})",
                "option \"model\" must be \"two-zone\" or \"coc-only\", not \"coc only\""},
        BadFile{"batch_file_number", R"({"format":"kestrava-project","version":2,"inputs":{"batch_file":7}})",
                "batch_file"},
        BadFile{"version_text", R"({"format":"kestrava-project","version":"1"})", "version"},
        BadFile{"units", R"({"format":"kestrava-project","version":1,"units":"imperial"})", "\"units\""},
        BadFile{"concentration_unit",
                R"({"format":"kestrava-project","version":1,"concentrationUnit":"ppb"})", "\"concentrationUnit\""},
        BadFile{"unknown_box", R"({"format":"kestrava-project","version":1,"inputs":{"txtQ":"1"}})", "txtQ"},
        BadFile{"wrong_unit",
                R"({"format":"kestrava-project","version":1,"units":"US","inputs":{"txtK":{"value":"1","unit":"m/d"}}})",
                "txtK"},
        BadFile{"value_kind", R"({"format":"kestrava-project","version":1,"inputs":{"txtK":[1]}})", "txtK"},
        BadFile{"option_value", R"({"format":"kestrava-project","version":1,"options":{"cocOnly":"yes"}})",
                "cocOnly"},
        BadFile{"unknown_option", R"({"format":"kestrava-project","version":1,"options":{"turbo":true}})",
                "turbo"},
        BadFile{"batch_file", R"({"format":"kestrava-project","version":1,"batchFile":7})", "batchFile"},
        BadFile{"number_overflow", R"({"format":"kestrava-project","version":1,"inputs":{"txtLd":1e400}})",
                "number too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A project whose section "x" holds arrays nested `levels` deep below the top-level object.
std::string nestedProject(int levels)
{
    return R"({"format":"kestrava-project","version":1,"x":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}";
}

TEST(ProjectFile, NestingIsBoundedBeforeAnythingRecursesOverIt)
{
    // 63 arrays below the top-level object: 64 levels, kept and written back.
    const Project kept = projectFromJson(nestedProject(63), "deep.kestrava.json");
    EXPECT_EQ(projectFromJson(projectToJson(kept), "again"), kept);
    // One more level, and a file deep enough to overflow the stack when copied: refused.
    for (int levels : {64, 100000}) {
        const RunError e = runErrorOf([&] { projectFromJson(nestedProject(levels), "deep.kestrava.json"); });
        EXPECT_EQ(e.number(), 321);
        EXPECT_NE(e.description().find("deep.kestrava.json: "), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("nested deeper than 64 levels"), std::string::npos) << e.description();
    }
}

TEST(ProjectFile, MissingFileAndFolderAreRunErrors)
{
    TempFolder folder;
    EXPECT_EQ(runErrorOf([&] { loadProject(folder / "none.kestrava.json"); }).number(), 53);
    EXPECT_EQ(runErrorOf([&] { loadProject(folder.path()); }).number(), 75);
}

TEST(ProjectFile, AFailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    const auto file = folder / "site.kestrava.json";
    writeFile(file, "old");
    std::filesystem::create_directory(folder / "site.kestrava.json.saving");  // the temporary cannot be made
    EXPECT_EQ(runErrorOf([&] { saveProject(Project{}, file); }).number(), 75);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

TEST(ProjectFile, DecimalMarksOfTheWindowAndOfTheFile)
{
    MainWindowInputs window = withWindowMark(MainWindowInputs::defaults(), ',');
    EXPECT_EQ(window["txtEthTh"], "3,0");
    window.set("txtgrad", "0,005");
    window.set("txtx", "abc,d");
    window.set("txtrunfile", "/data/a,b.csv");
    const MainWindowInputs file = withPeriodMark(window, ',');
    EXPECT_EQ(file["txtgrad"], "0.005");
    EXPECT_EQ(file["txtx"], "abc,d");
    EXPECT_EQ(file["txtrunfile"], "/data/a,b.csv");
    EXPECT_EQ(withWindowMark(file, ','), window);
}

// A version-1 file (controls and the options' own names, as saved before) opens as the same site
// as its version-2 counterpart (readable names), and is saved as version 2.
TEST(ProjectFile, VersionOneFilesOpenAsTheSameSite)
{
    const std::string dir = KESTRAVA_SOURCE_DIR "/tests/run/data/";
    const Project v1 = loadProject(dir + "site-version1.kestrava.json");
    const Project v2 = loadProject(dir + "site-version2.kestrava.json");
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(v1.inputs["alpha_x"], "4.572");
    EXPECT_EQ(v1.inputs["txtrunfile"], "/data/sites.csv");
    EXPECT_TRUE(v1.inputs.chkDomenico);
    EXPECT_FALSE(v1.inputs.cocFirstOrder);
    EXPECT_TRUE(v1.inputs.opttrans);
    EXPECT_EQ(v1.cocOnlyRunMode, kRunCocOnlyConcentration);
    ASSERT_TRUE(v1.uncertainty);
    ASSERT_EQ(v1.uncertainty->plan.inputs.size(), 2u);
    const auto saved = nlohmann::json::parse(projectToJson(v1));
    EXPECT_EQ(saved["version"], 2);
    EXPECT_EQ(saved["options"]["coc_only_result"], "point");
    EXPECT_EQ(saved["uncertainty"]["distributions"].count("source_width"), 1u);
    EXPECT_EQ(projectFromJson(projectToJson(v1), "again"), v1);
}

// The realisations draw the inputs in the order of their control names whatever names the file
// uses, so a seed draws the same values from a version-1 and a version-2 file.
TEST(ProjectFile, DistributionsDrawInTheOrderOfTheirControls)
{
    const Project p = projectFromJson(R"({"format":"kestrava-project","version":2,"uncertainty":{"distributions":{
        "alpha_x": {"type": "fixed", "value": 15}, "txtCOCLamda": {"type": "fixed", "value": 2},
        "hydraulic_conductivity": {"type": "fixed", "value": 3650}}}})",
                                      "order");
    ASSERT_TRUE(p.uncertainty);
    std::vector<std::string> names;
    for (const UncertainInput& input : p.uncertainty->plan.inputs)
        names.push_back(input.name);
    // txtCOCLamda < txtK < txtalfax
    EXPECT_EQ(names, (std::vector<std::string>{"coc_decay_rate", "hydraulic_conductivity", "alpha_x"}));
    const RunError twice = runErrorOf([] {
        projectFromJson(R"({"format":"kestrava-project","version":2,"uncertainty":{"distributions":{
            "alpha_x": {"type": "fixed", "value": 15}, "txtalfax": {"type": "fixed", "value": 2}}}})",
                        "twice");
    });
    EXPECT_NE(twice.description().find("two distributions of alpha_x"), std::string::npos) << twice.description();
}

// Distributions keep every realisation inside the inputs' ranges: a porosity that may pass 1 or
// a retardation factor that may fall below 1 is refused when the file is read.
TEST(ProjectFile, DistributionsStayWithinTheInputsRanges)
{
    struct Case {
        const char* distribution;
        const char* says;  // empty: accepted
    };
    const Case cases[] = {
        {R"("porosity": {"type": "normal", "mean": 0.3, "sd": 0.05, "min": 0.1})", "greater than 0 and at most 1"},
        {R"("porosity": {"type": "normal", "mean": 0.3, "sd": 0.05, "min": 0.1, "max": 0.5})", ""},
        {R"("coc_retardation": {"type": "uniform", "min": 0.5, "max": 2})", "1 or more"},
        {R"("coc_retardation": {"type": "uniform", "min": 1, "max": 2})", ""},
        {R"("source_decay_rate": {"type": "uniform", "min": -0.1, "max": 0.2})", "the rate must not be negative"},
        {R"("source_width": {"type": "uniform", "min": 0, "max": 20})", "must stay above 0"},
        {R"("y": {"type": "uniform", "min": -20, "max": 20})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distribution);
        const std::string text = std::string(R"({"format":"kestrava-project","version":2,"uncertainty":{"distributions":{)") +
                                 c.distribution + "}}}";
        if (std::string(c.says).empty()) {
            EXPECT_NO_THROW(projectFromJson(text, "ranges"));
            continue;
        }
        const RunError e = runErrorOf([&] { projectFromJson(text, "ranges"); });
        EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
    }
}

TEST(ProjectFile, OverridesNameInputsAndOptionsByReadableNames)
{
    Project p;
    applyOverride(p, "hydraulic_conductivity", "7300");
    applyOverride(p, "simulation", "transient");
    applyOverride(p, "ethanol_decay", "zero");
    applyOverride(p, "model", "coc-only");
    applyOverride(p, "coc_only_result", "point");
    applyOverride(p, "decaying_source", "yes");
    EXPECT_EQ(p.inputs["txtK"], "7300");
    EXPECT_TRUE(p.inputs.opttrans);
    EXPECT_FALSE(p.inputs.optsteady);
    EXPECT_FALSE(p.inputs.ethFirstOrder);
    EXPECT_TRUE(p.inputs.chkDomenico);
    EXPECT_TRUE(p.inputs.ChkDecaySr);
    EXPECT_EQ(p.cocOnlyRunMode, kRunCocOnlyConcentration);
    try {
        applyOverride(p, "coc_decay", "second");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "coc_decay takes first | zero, not 'second'");
    }
}

TEST(ProjectFile, OverridesNameControlsAndOptions)
{
    Project p;
    applyOverride(p, "txtK", "7300");
    applyOverride(p, "opttrans", "1");
    applyOverride(p, "optdecay", "0");
    applyOverride(p, "frmCOC", "concentration");
    EXPECT_EQ(p.inputs["txtK"], "7300");
    EXPECT_TRUE(p.inputs.opttrans);
    EXPECT_FALSE(p.inputs.optsteady);
    EXPECT_FALSE(p.inputs.ethFirstOrder);
    EXPECT_EQ(p.cocOnlyRunMode, kRunCocOnlyConcentration);
    EXPECT_THROW(applyOverride(p, "txtQ", "1"), std::invalid_argument);
    EXPECT_THROW(applyOverride(p, "opttrans", "yes"), std::invalid_argument);
}

}  // namespace
}  // namespace kestrava::testing
