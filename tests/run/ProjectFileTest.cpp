// Project files: what is saved comes back exactly; foreign, damaged and newer files are refused
// with a message naming the file and the fault; sections of other units are kept.
#include "run/ProjectFile.h"

#include "core/InputFile.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"
#include "support/RunErrorOf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace kestrava::testing {
namespace {

// Builds a project that sets inputs, options, the COC-only mode, the solution and the site
// details, with texts chosen to stress the file: long decimals, an exponent, padding, non-ASCII
// characters and a multi-line note.
Project siteProject()
{
    Project p;
    p.units = UnitSystem::SI;
    p.inputs.set("txtK", "3.0459137577002053");
    p.inputs.set("txtvel", "0.0761478439425051");
    p.inputs.set("txtCOCMCL", "5e-3");
    p.inputs.set("txtalfax", " 4.5720 ");  // typed texts come back as typed, blanks and zeros included
    // Non-ASCII characters in a path must come back byte for byte after the JSON round trip.
    p.inputs.set("txtrunfile", "/data/Grundwasser-Prüfung/input.csv");
    p.inputs.optrunsingle = false;
    p.inputs.optsteady = false;
    p.inputs.opttrans = true;
    p.inputs.ChkDecaySr = true;
    p.inputs.chkDomenico = true;
    p.inputs.ethFirstOrder = false;
    p.inputs.cocFirstOrder = false;
    p.cocOnlyRunMode = kRunCocOnlyArea;
    p.solution = Solution::Both;
    // The notes hold a comma and a newline, which the JSON writer escapes and the reader must turn
    // back into the same text.
    p.site = {"Main Street station", "A. Hydrogeologist, P.G.", "Two 10,000-gal USTs removed 2019;\nE10 release."};
    return p;
}

// Binary mode writes the bytes as given, with no newline conversion; the tests use it to plant
// files the loader must refuse or the saver must replace.
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

TEST(ProjectFile, SaveAndLoadGiveTheSameProject)
{
    TempFolder folder;
    const Project saved = siteProject();
    // The comparison on the next line relies on Project's equality over all its fields, so any
    // field lost in saving or loading fails it.
    saveProject(saved, folder / "site.kestrava.json");
    EXPECT_EQ(loadProject(folder / "site.kestrava.json"), saved);
    // Nothing but the project is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ProjectFile, DefaultsRoundTripAndNameTheirUnits)
{
    // A default project is in US units; its inputs are written under readable names, each as an
    // object with the typed text as "value" and the unit only where the input has one.
    const std::string text = projectToJson(Project{});
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["format"], "kestrava-project");
    EXPECT_EQ(j["version"], 2);
    EXPECT_EQ(j["units"], "US");
    // The value is the text "3650", not a number, so what was typed is what is stored.
    EXPECT_EQ(j["inputs"]["hydraulic_conductivity"]["value"], "3650");
    EXPECT_EQ(j["inputs"]["hydraulic_conductivity"]["unit"], "ft/yr");
    EXPECT_FALSE(j["inputs"]["porosity"].contains("unit"));
    EXPECT_EQ(j["inputs"]["batch_file"]["value"], "");
    // No control name such as txtK appears among the written inputs, and the batch file goes under
    // "inputs" as batch_file, not as a top-level key.
    EXPECT_FALSE(j["inputs"].contains("txtK"));
    EXPECT_FALSE(j.contains("batchFile"));
    EXPECT_EQ(j["options"]["dataset"], "single");
    EXPECT_EQ(j["options"]["model"], "two-zone");
    EXPECT_EQ(j["options"]["simulation"], "steady");
    EXPECT_EQ(j["options"]["ethanol_decay"], "first");
    EXPECT_EQ(j["options"]["decaying_source"], "no");
    EXPECT_FALSE(j["options"].contains("coc_only_result"));  // not chosen yet
    // Reading the written text gives back the default project; the second argument only names the
    // file in error messages.
    EXPECT_EQ(projectFromJson(text, "defaults"), Project{});
}

// A project in µg/L says so and names µg/L on each concentration; it comes back exactly. A
// project in mg/L is written as before (no key), so every build reads it.
TEST(ProjectFile, MicrogramsPerLitreRoundTripAndNameTheirUnit)
{
    Project p = siteProject();
    p.concentration = ConcentrationUnit::UgPerL;
    // The target is typed in µg/L, so it is "5" here where the mg/L project holds "5e-3".
    p.inputs.set("txtCOCMCL", "5");
    const std::string text = projectToJson(p);
    const auto j = nlohmann::json::parse(text);
    // The top-level "concentrationUnit" key is written only for µg/L; the last check of this block
    // shows a mg/L project writes no such key at all.
    EXPECT_EQ(j["concentrationUnit"], "µg/L");
    EXPECT_EQ(j["inputs"]["coc_target_concentration"]["unit"], "µg/L");
    EXPECT_EQ(j["inputs"]["coc_zero_order_rate"]["unit"], "µg/L/yr");
    // Length units still follow the project's SI system; only concentrations follow the
    // concentration unit.
    EXPECT_EQ(j["inputs"]["alpha_x"]["unit"], "m");
    EXPECT_EQ(projectFromJson(text, "ug"), p);
    EXPECT_FALSE(nlohmann::json::parse(projectToJson(siteProject())).contains("concentrationUnit"));

    // Boxes left out keep the default in the file's units; a file in mg/L naming µg/L is refused.
    const Project shortFile = projectFromJson(
        R"({"format":"kestrava-project","version":1,"concentrationUnit":"ug/L","inputs":{"txtK":3650}})", "short");
    // The file gives "ug/L" as its concentration unit and no target or source concentration, so
    // both come back as their defaults expressed in µg/L.
    EXPECT_EQ(shortFile.inputs["txtCOCMCL"], "5");
    EXPECT_EQ(shortFile.inputs["txtCOCConc"], "100000");
    // A file without "concentrationUnit" is in mg/L, so an input labelled µg/L contradicts it and
    // is refused; the message names the control, txtCOCMCL.
    const RunError e = runErrorOf([] {
        projectFromJson(R"({"format":"kestrava-project","version":1,"inputs":{"txtCOCMCL":{"value":"5","unit":"µg/L"}}})",
                        "mixed");
    });
    EXPECT_NE(e.description().find("txtCOCMCL"), std::string::npos) << e.description();
}

TEST(ProjectFile, SectionsOfOtherUnitsAreKeptAndWrittenBack)
{
    Project p;
    // section() hands back a writable JSON value for a section this unit does not read; such
    // sections are kept as they are and written back with the project.
    p.section("sensitivity")["realisations"] = 1000;  // a section of a newer build
    p.otherSections["solution"] = "exact";
    const Project back = projectFromJson(projectToJson(p), "extended");
    // findSection returns a pointer, null for an absent name; ASSERT stops the test before the
    // next line dereferences it.
    ASSERT_NE(back.findSection("sensitivity"), nullptr);
    EXPECT_EQ((*back.findSection("sensitivity"))["realisations"], 1000);
    EXPECT_EQ(*back.findSection("solution"), "exact");
    EXPECT_EQ(back.findSection("absent"), nullptr);
    // Names of sections the project reads itself are refused by section() with
    // std::invalid_argument.
    EXPECT_THROW(p.section("inputs"), std::invalid_argument);
    EXPECT_THROW(p.section("uncertainty"), std::invalid_argument);  // read and written by this unit
}

TEST(ProjectFile, BoxesLeftOutKeepTheDefaultInTheProjectsUnits)
{
    // An SI file that gives only txtK: the other inputs take their defaults converted to SI, while
    // txtK's number 3 is read back as the text "3".
    const Project p = projectFromJson(R"({"format":"kestrava-project","version":1,"units":"SI",
                                          "inputs":{"txtK":3}})",
                                      "short");
    EXPECT_EQ(p.inputs["txtK"], "3");
    // The default of 15 ft becomes 15 × 0.3048 = 4.572 m, written with no trailing zeros.
    EXPECT_EQ(p.inputs["txtalfax"], "4.572");  // 15 ft
    EXPECT_EQ(p.inputs["txtLd"], "304800");
    // Porosity has no unit, so its default is the same in both systems.
    EXPECT_EQ(p.inputs["txtn"], "0.2");
}

// One refused file: the name the parameterised test is given, the JSON text, and a fragment its
// error message must contain.
struct BadFile {
    const char* name;
    const char* text;
    const char* says;
};

class ProjectFileRefuses : public ::testing::TestWithParam<BadFile> {};

// Every refused text must raise RunError number 321 with a message that starts from the file name
// passed to projectFromJson, then ": ", then the fault.
TEST_P(ProjectFileRefuses, WithAMessageNamingTheFault)
{
    const RunError e = runErrorOf([] { projectFromJson(GetParam().text, "site.kestrava.json"); });
    EXPECT_EQ(e.number(), 321);
    EXPECT_NE(e.description().find("site.kestrava.json: "), std::string::npos) << e.description();
    EXPECT_NE(e.description().find(GetParam().says), std::string::npos) << e.description();
}

// Cases cover broken JSON, JSON that is no project, a newer version, one input named by both its
// control and its readable name, bad option words, values of the wrong JSON kind, unknown keys, a
// number beyond the range of double, duplicate keys at every depth (including objects inside
// arrays of an unknown section), and source-zone lists that are no list, lack a concentration,
// hold an unknown entry or more than five zones. The last lambda turns each case's name into the
// test's name.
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
        BadFile{"solution", R"({"format":"kestrava-project","version":1,"options":{"solution":"fast"}})",
                "\"solution\""},
        BadFile{"site_kind", R"({"format":"kestrava-project","version":1,"site":{"notes":7}})", "notes"},
        BadFile{"site_entry", R"({"format":"kestrava-project","version":1,"site":{"client":"x"}})", "client"},
        BadFile{"batch_file", R"({"format":"kestrava-project","version":1,"batchFile":7})", "batchFile"},
        BadFile{"number_overflow", R"({"format":"kestrava-project","version":1,"inputs":{"txtLd":1e400}})",
                "number too large"},
        // A key given twice would silently keep its last value.
        BadFile{"duplicate_section", R"({"format":"kestrava-project","version":1,"units":"SI","units":"US"})",
                "the key \"units\" appears twice; keep one of them"},
        BadFile{"duplicate_input",
                R"({"format":"kestrava-project","version":1,"inputs":{"txtK":"3650","txtn":"0.2","txtK":"36"}})",
                "the key \"txtK\" appears twice in \"inputs\""},
        BadFile{"duplicate_in_a_distribution",
                R"({"format":"kestrava-project","version":1,"uncertainty":{"distributions":)"
                R"({"txtK":{"type":"uniform","min":1,"max":2,"max":3}}}})",
                "the key \"max\" appears twice in \"txtK\""},
        BadFile{"source_zones_kind", R"({"format":"kestrava-project","version":2,"source_zones":{"width":1}})",
                "\"source_zones\" must be a list"},
        BadFile{"source_zones_missing_concentration",
                R"({"format":"kestrava-project","version":2,"source_zones":[{"width":10}]})",
                "\"source_zones\" zone 1 has no \"concentration\""},
        BadFile{"source_zones_value_kind",
                R"({"format":"kestrava-project","version":2,"source_zones":[{"width":[1],"concentration":2}]})",
                "\"width\" must be a number"},
        BadFile{"source_zones_unknown_entry",
                R"({"format":"kestrava-project","version":2,"source_zones":[{"width":1,"concentration":2,"c":3}]})",
                "unknown entry \"c\""},
        BadFile{"source_zones_six",
                R"({"format":"kestrava-project","version":2,"source_zones":[{"width":1,"concentration":6},)"
                R"({"width":2,"concentration":5},{"width":3,"concentration":4},{"width":4,"concentration":3},)"
                R"({"width":5,"concentration":2},{"width":6,"concentration":1}]})",
                "holds 6 zones; at most 5"},
        BadFile{"duplicate_in_an_array_of_objects",
                R"({"format":"kestrava-project","version":1,"x":{"wells":[{"id":1},{"id":2,"id":3}]}})",
                "the key \"id\" appears twice in \"wells\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Source zones: a list of {"width", "concentration"} numbers in the project's units, read back
// as typed; converted with the boxes when a run reads them in the model's units; set from the
// command line's W1:C1,W2:C2 form, which names source_zones when it is wrong.
TEST(ProjectFile, SourceZonesRoundTripAndConvertWithTheBoxes)
{
    // An SI project in µg/L with three zones whose widths grow, typed as texts in the project's
    // units.
    Project project;
    project.units = UnitSystem::SI;
    project.concentration = ConcentrationUnit::UgPerL;
    project.inputs.sourceZones = {{"4.2672", "13680"}, {"22.5552", "2508"}, {"39.624", "57"}};
    const std::string text = projectToJson(project);
    const nlohmann::json written = nlohmann::json::parse(text);
    ASSERT_TRUE(written["source_zones"].is_array()) << text;
    // Zones are written as JSON numbers, not strings, so the comparisons are numeric.
    EXPECT_EQ(written["source_zones"][1]["width"], 22.5552);
    EXPECT_EQ(written["source_zones"][1]["concentration"], 2508);
    // Reading back gives the same texts as were typed, so a round trip does not reformat them.
    const Project read = projectFromJson(text, "zones.kestrava.json");
    EXPECT_EQ(read.inputs.sourceZones, project.inputs.sourceZones);

    // 4.2672 m = 14 ft, 13680 µg/L = 13.68 mg/L.
    const MainWindowInputs model = inputsInModelUnits(read.inputs, read.unitChoice(), '.');
    ASSERT_EQ(model.sourceZones.size(), 3u);
    EXPECT_EQ(parseNumber(model.sourceZones[0].width), 14);
    EXPECT_EQ(parseNumber(model.sourceZones[0].concentration), 13.68);
    EXPECT_EQ(parseNumber(model.sourceZones[2].width), 130);
    EXPECT_EQ(parseNumber(model.sourceZones[2].concentration), 0.057);

    Project cli;
    // The command-line form is width:concentration pairs joined by commas; a space after a comma
    // is accepted and each text is kept as written.
    applyOverride(cli, "source_zones", "14:13.68, 74:2.508,130:0.057");
    EXPECT_EQ(cli.inputs.sourceZones, (SourceZoneTexts{{"14", "13.68"}, {"74", "2.508"}, {"130", "0.057"}}));
    try {
        // A second zone narrower than the first (10 after 14) is refused with a message that names
        // source_zones and the zone.
        applyOverride(cli, "source_zones", "14:13.68,10:2");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("source_zones: zone 2's width (10) must be greater"), std::string::npos)
            << e.what();
    }
    // A semicolon in place of the colon is not the width:concentration form and throws.
    EXPECT_THROW(applyOverride(cli, "source_zones", "14;13.68"), std::invalid_argument);
    // A project without zones writes no section: files of one rectangle read as before.
    EXPECT_EQ(nlohmann::json::parse(projectToJson(Project{})).count("source_zones"), 0u);
}

// The solution and the site's details are read from the file's own entries (and the solution is
// written only when it is not Domenico's, so older files read as before).
TEST(ProjectFile, SolutionAndSiteDetailsAreReadAndWritten)
{
    // The solution is read from "options" and the three site details from the "site" object by
    // their own keys.
    const Project p = projectFromJson(R"({"format":"kestrava-project","version":1,"options":{"solution":"exact"},
                                          "site":{"name":"Elm St.","preparedBy":"J. Doe","notes":"MW-3 dry"}})",
                                      "site.kestrava.json");
    EXPECT_EQ(p.solution, Solution::Exact);
    EXPECT_EQ(p.site, (SiteDetails{"Elm St.", "J. Doe", "MW-3 dry"}));
    // A default project writes neither a "solution" nor a "site" key, and reading it back gives
    // Domenico's solution.
    const std::string plain = projectToJson(Project{});
    EXPECT_EQ(plain.find("solution"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("\"site\""), std::string::npos) << plain;
    EXPECT_EQ(projectFromJson(plain, "x").solution, Solution::Domenico);
}

// Distributions move with their boxes when the units change: 1 ft = 0.3048 m, 1 yr = 365.25 d,
// 1 mg/L = 1000 µg/L (reference values worked by hand, not by the code under test).
TEST(ProjectFile, UncertaintyConvertsWithTheBoxes)
{
    // Four distributions of different kinds on inputs of different unit kinds: a rate per year, a
    // concentration, a conductivity and a length.
    UncertaintySettings us;
    Distribution alfax{.kind = DistributionKind::Triangular, .mode = 26, .min = 13, .max = 52};
    Distribution K{.kind = DistributionKind::LogNormal, .mean = 8.2, .sd = 0.5, .min = 100};
    Distribution lambda{.kind = DistributionKind::Uniform, .min = 0.1, .max = 1};
    Distribution target{.kind = DistributionKind::Normal, .mean = 0.005, .sd = 0.001, .min = 0.001};
    us.plan.inputs = {{"txtCOCLamda", lambda}, {"txtCOCMCL", target}, {"txtK", K}, {"txtalfax", alfax}};
    us.receptorDistance = 800;
    // Converting from one system to the same system gives back settings equal to the original.
    const UncertaintySettings si = convertUncertainty(us, UnitSystem::SI, UnitSystem::SI);
    EXPECT_EQ(si, us);

    // US to SI with µg/L; the results are taken by index, in the order the inputs were assigned
    // above.
    const UncertaintySettings m = convertUncertainty(us, UnitSystem::US, UnitChoice{UnitSystem::SI, ConcentrationUnit::UgPerL});
    const Distribution& lambdaM = m.plan.inputs[0].distribution;
    const Distribution& targetM = m.plan.inputs[1].distribution;
    const Distribution& KM = m.plan.inputs[2].distribution;
    const Distribution& alfaxM = m.plan.inputs[3].distribution;
    EXPECT_EQ(lambdaM, lambda);  // 1/yr in both
    // Each bound and the mode scale by 0.3048: 13 ft → 3.9624 m, 26 ft → 7.9248 m, 52 ft → 15.8496
    // m.
    EXPECT_DOUBLE_EQ(alfaxM.min, 3.9624);
    EXPECT_DOUBLE_EQ(alfaxM.mode, 7.9248);
    EXPECT_DOUBLE_EQ(alfaxM.max, 15.8496);
    // Mean, sd and min scale by 1000: 0.005 → 5, 0.001 → 1, 0.001 → 1; the max, left at its
    // default, stays infinite.
    EXPECT_DOUBLE_EQ(targetM.mean, 5);
    EXPECT_DOUBLE_EQ(targetM.sd, 1);
    EXPECT_DOUBLE_EQ(targetM.min, 1);
    EXPECT_TRUE(std::isinf(targetM.max));
    // ln(K m/d) = ln(K ft/yr) + ln(0.3048 / 365.25): mu shifts, sigma stays, the bound scales.
    EXPECT_NEAR(KM.mean, 8.2 + std::log(0.3048 / 365.25), 1e-12);
    EXPECT_DOUBLE_EQ(KM.sd, 0.5);
    // The lower bound is a value of K, not of its logarithm, so it scales: 100 × 0.3048 / 365.25 ≈
    // 0.08345 m/d.
    EXPECT_NEAR(KM.min, 100 * 0.3048 / 365.25, 1e-15);
    EXPECT_EQ(m.receptorDistance, 800);  // the section holds it in feet in every system

    // Converting back recovers the US values to within rounding: 52 for alpha_x's max and 8.2 for
    // K's mean.
    const UncertaintySettings back = convertUncertainty(m, UnitChoice{UnitSystem::SI, ConcentrationUnit::UgPerL}, UnitSystem::US);
    EXPECT_NEAR(back.plan.inputs[3].distribution.max, 52, 1e-12);
    EXPECT_NEAR(back.plan.inputs[2].distribution.mean, 8.2, 1e-12);
}

// A project whose section "x" holds arrays nested `levels` deep below the top-level object.
std::string nestedProject(int levels)
{
    // Opens and closes `levels` arrays in a row; levels 2 gives "x":[[]].
    return R"({"format":"kestrava-project","version":1,"x":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}";
}

TEST(ProjectFile, NestingIsBoundedBeforeAnythingRecursesOverIt)
{
    // 63 arrays below the top-level object: 64 levels, kept and written back.
    const Project kept = projectFromJson(nestedProject(63), "deep.kestrava.json");
    // The 63-deep section must survive a save and a second read unchanged.
    EXPECT_EQ(projectFromJson(projectToJson(kept), "again"), kept);
    // One more level, and a file deep enough to overflow the stack when copied: refused.
    for (int levels : {64, 100000}) {
        const RunError e = runErrorOf([&] { projectFromJson(nestedProject(levels), "deep.kestrava.json"); });
        EXPECT_EQ(e.number(), 321);
        EXPECT_NE(e.description().find("deep.kestrava.json: "), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("nested deeper than 64 levels"), std::string::npos) << e.description();
    }
}

// What is no project file of ours is refused by its name before it is read whole.
TEST(ProjectFile, ReadsOnlyAFileOfBoundedSize)
{
    TempFolder folder;
    // One byte over kMaxProjectFileBytes is enough to be refused as too large.
    writeFile(folder / "large.kestrava.json", std::string(kMaxProjectFileBytes + 1, ' '));
    // The length 18 is passed so the zero bytes are kept; built from the pointer alone, the string
    // would end at the first zero.
    writeFile(folder / "utf16.kestrava.json", std::string("{\0\"\0f\0o\0r\0m\0a\0t\0\"\0", 18));
    // Each case: the path to load, the RunError number expected and a fragment of its message; 53
    // for a missing file, 75 for what is no regular file or is too large, 321 for text that cannot
    // be a project.
    const struct {
        std::filesystem::path file;
        int number;
        std::string says;
    } cases[] = {
        {folder / "none.kestrava.json", 53, "File not found"},
        {folder.path(), 75, folder.path().string() + " is a folder, not a file"},
        {"/dev/zero", 75, "the project file /dev/zero is a device, not a file"},
        {folder / "large.kestrava.json", 75, "is larger than the 16 MB it may hold"},
        {folder / "utf16.kestrava.json", 321, "looks like UTF-16 (little-endian) text without a byte-order mark"},
    };
    for (const auto& c : cases) {
        const RunError e = runErrorOf([&] { loadProject(c.file); });
        EXPECT_EQ(e.number(), c.number) << c.file;
        EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
    }
}

// Reads the file's bytes whole, in binary mode, for comparing its contents after a save.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A save refused (a read-only file) or failing keeps the old file and leaves no temporary.
TEST(ProjectFile, AReadOnlyProjectIsRefusedNamingIt)
{
    TempFolder folder;
    const auto file = folder / "site.kestrava.json";
    writeFile(file, "old");
    // Only read permissions remain, so the save must be refused instead of replacing the file.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const RunError e = runErrorOf([&] { saveProject(siteProject(), file); });
    EXPECT_EQ(e.number(), 75);
    EXPECT_NE(e.description().find(file.string() + " (it is read-only"), std::string::npos) << e.description();
    // The old contents and the lone directory entry show the refused save changed nothing and left
    // no temporary.
    EXPECT_EQ(fileText(file), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// A save writes a temporary no one else can have named in advance: a link planted at the name an
// earlier version wrote through (NAME.saving) receives nothing.
TEST(ProjectFile, APlantedLinkAtATemporaryNameReceivesNothing)
{
    TempFolder folder;
    const auto file = folder / "site.kestrava.json";
    writeFile(folder / "victim", "not to be written");
    // A link at NAME.saving points at another file; a save that wrote through that name would
    // overwrite the victim.
    std::filesystem::create_symlink(folder / "victim", folder / "site.kestrava.json.saving");
    saveProject(siteProject(), file);
    EXPECT_EQ(fileText(folder / "victim"), "not to be written");
    // The save still succeeds and reads back as the saved project.
    EXPECT_EQ(loadProject(file), siteProject());
}

// A project opened through a link is saved into the file the link points at; the link stays.
struct LinkedProject {
    // Names the parameterised case.
    const char* name;
    // Makes the link(s) in `folder`; returns the name the project is saved by.
    std::filesystem::path (*make)(const std::filesystem::path& folder);
};

class ProjectSavedThroughALink : public ::testing::TestWithParam<LinkedProject> {};

TEST_P(ProjectSavedThroughALink, ReplacesTheFileItPointsAt)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "sites");
    const auto real = folder / "sites" / "real.kestrava.json";
    const std::filesystem::path opened = GetParam().make(folder.path());
    // The link's own target is recorded before the save, to check afterwards that the save left
    // the link itself alone.
    const std::filesystem::path link = std::filesystem::read_symlink(opened);

    saveProject(siteProject(), opened);
    // The opened path is still a link with the same target, so the save replaced the file the link
    // points at, not the link.
    EXPECT_TRUE(std::filesystem::is_symlink(opened));
    EXPECT_EQ(std::filesystem::read_symlink(opened), link);
    EXPECT_EQ(loadProject(real), siteProject());
    // Any entry whose name starts with a dot counts as a temporary left behind by the save.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "sites"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary left: " << entry.path();
}

// Four link shapes: a relative target, resolved from the link's folder; an absolute target; a link
// to a link; and a link whose target does not exist yet, which the save must create.
INSTANTIATE_TEST_SUITE_P(
    Links, ProjectSavedThroughALink,
    ::testing::Values(
        LinkedProject{"Relative",
                      [](const std::filesystem::path& folder) {
                          writeFile(folder / "sites" / "real.kestrava.json", "old");
                          std::filesystem::create_symlink("sites/real.kestrava.json", folder / "site.kestrava.json");
                          return folder / "site.kestrava.json";
                      }},
        LinkedProject{"Absolute",
                      [](const std::filesystem::path& folder) {
                          writeFile(folder / "sites" / "real.kestrava.json", "old");
                          std::filesystem::create_symlink(folder / "sites" / "real.kestrava.json",
                                                          folder / "site.kestrava.json");
                          return folder / "site.kestrava.json";
                      }},
        LinkedProject{"LinkToALink",
                      [](const std::filesystem::path& folder) {
                          writeFile(folder / "sites" / "real.kestrava.json", "old");
                          // This target is relative to the folder of the link, "sites", where the
                          // real file lies.
                          std::filesystem::create_symlink("real.kestrava.json", folder / "sites" / "current");
                          std::filesystem::create_symlink("sites/current", folder / "site.kestrava.json");
                          return folder / "site.kestrava.json";
                      }},
        LinkedProject{"LinkToAFileNotYetThere",
                      [](const std::filesystem::path& folder) {
                          // No real file is written, so the save must create
                          // sites/real.kestrava.json through the link.
                          std::filesystem::create_symlink("sites/real.kestrava.json", folder / "site.kestrava.json");
                          return folder / "site.kestrava.json";
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectFile, LinksInALoopAreRefused)
{
    TempFolder folder;
    // a points at b and b at a, so following the links never reaches a file; the save gives
    // RunError 75.
    std::filesystem::create_symlink("b", folder / "a");
    std::filesystem::create_symlink("a", folder / "b");
    const RunError e = runErrorOf([&] { saveProject(Project{}, folder / "a"); });
    EXPECT_EQ(e.number(), 75);
    EXPECT_NE(e.description().find("links in a loop"), std::string::npos) << e.description();
}

// The faces that run a file as it is name a box that holds no number.
TEST(ProjectFile, ATextThatIsNoNumberIsNamedWithItsInput)
{
    const struct {
        const char* box;
        const char* text;
        const char* name;
    } cases[] = {{"txtZs", "5 ft", "source_thickness"}, {"txtvel", "91,25", "velocity"}, {"txtx", "", "x"}};
    for (const auto& c : cases) {
        Project project;
        project.inputs.set(c.box, c.text);
        const RunError e = runErrorOf([&] { checkNumberTexts(project, "site.kestrava.json"); });
        EXPECT_EQ(e.number(), 321);
        EXPECT_NE(e.description().find(std::string("site.kestrava.json: input \"") + c.name + "\" takes a number, not \"" +
                                       c.text + "\""),
                  std::string::npos)
            << e.description();
    }
    Project fine;
    // A file-name input is not checked as a number, and blanks around a number with an exponent
    // are accepted.
    fine.inputs.set("txtrunfile", "sites.csv");  // a file name, not a number
    fine.inputs.set("txtK", " 1e3 ");
    // No exception is expected; a throw here fails the test.
    checkNumberTexts(fine, "site.kestrava.json");
}

TEST(ProjectFile, DecimalMarksOfTheWindowAndOfTheFile)
{
    // withWindowMark rewrites the numeric texts with the window's comma as decimal mark, as the
    // default "3,0" shows.
    MainWindowInputs window = withWindowMark(MainWindowInputs::defaults(), ',');
    EXPECT_EQ(window["txtEthTh"], "3,0");
    window.set("txtgrad", "0,005");
    window.set("txtx", "abc,d");
    window.set("txtrunfile", "/data/a,b.csv");
    // withPeriodMark turns numeric texts back to '.', leaving a text that is no number ("abc,d")
    // and the file name untouched.
    const MainWindowInputs file = withPeriodMark(window, ',');
    EXPECT_EQ(file["txtgrad"], "0.005");
    EXPECT_EQ(file["txtx"], "abc,d");
    EXPECT_EQ(file["txtrunfile"], "/data/a,b.csv");
    // Converting to the file's mark and back gives the window's texts exactly.
    EXPECT_EQ(withWindowMark(file, ','), window);
}

// A version-1 file (controls and the options' own names, as saved before) opens as the same site
// as its version-2 counterpart (readable names), and is saved as version 2.
TEST(ProjectFile, VersionOneFilesOpenAsTheSameSite)
{
    // Both files are read from the source tree, fixed at build time by KESTRAVA_SOURCE_DIR.
    const std::string dir = KESTRAVA_SOURCE_DIR "/tests/run/data/";
    const Project v1 = loadProject(dir + "site-version1.kestrava.json");
    const Project v2 = loadProject(dir + "site-version2.kestrava.json");
    EXPECT_EQ(v1, v2);
    // Inputs can be looked up by readable name or by control, whichever the file used.
    EXPECT_EQ(v1.inputs["alpha_x"], "4.572");
    EXPECT_EQ(v1.inputs["txtrunfile"], "/data/sites.csv");
    EXPECT_TRUE(v1.inputs.chkDomenico);
    EXPECT_FALSE(v1.inputs.cocFirstOrder);
    EXPECT_TRUE(v1.inputs.opttrans);
    EXPECT_EQ(v1.cocOnlyRunMode, kRunCocOnlyConcentration);
    ASSERT_TRUE(v1.uncertainty);
    ASSERT_EQ(v1.uncertainty->plan.inputs.size(), 2u);
    // Saving the version-1 project writes version 2, its options as words and its distributions
    // under readable names.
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
    // The file names distributions partly by readable name and partly by control, in an order that
    // is not the controls' order.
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
    // alpha_x and txtalfax name the same input, so two distributions of it are refused.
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
    // A normal porosity without a max may exceed 1 and is refused; with a max of 0.5 it is
    // accepted. A retardation from 0.5, a negative decay rate and a width from 0 are refused,
    // while y may go below zero.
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
        // An empty message fragment means the file must be accepted.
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
    // Each override takes a readable name and the word the project file uses for it.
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
    // Choosing the coc-only model sets chkDomenico, and a decaying source "yes" sets ChkDecaySr.
    EXPECT_TRUE(p.inputs.chkDomenico);
    EXPECT_TRUE(p.inputs.ChkDecaySr);
    // The result word "point" selects kRunCocOnlyConcentration, the same mode the version-1 file
    // saves as "point".
    EXPECT_EQ(p.cocOnlyRunMode, kRunCocOnlyConcentration);
    try {
        applyOverride(p, "coc_decay", "second");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        // The message lists the accepted words separated by " | " and quotes the refused one.
        EXPECT_STREQ(e.what(), "coc_decay takes first | zero, not 'second'");
    }
}

TEST(ProjectFile, OverridesNameControlsAndOptions)
{
    Project p;
    applyOverride(p, "txtK", "7300");
    // By control name, opttrans "1" selects the transient run and clears optsteady; optdecay "0"
    // clears ethFirstOrder.
    applyOverride(p, "opttrans", "1");
    applyOverride(p, "optdecay", "0");
    applyOverride(p, "frmCOC", "concentration");
    EXPECT_EQ(p.inputs["txtK"], "7300");
    EXPECT_TRUE(p.inputs.opttrans);
    EXPECT_FALSE(p.inputs.optsteady);
    EXPECT_FALSE(p.inputs.ethFirstOrder);
    EXPECT_EQ(p.cocOnlyRunMode, kRunCocOnlyConcentration);
    // An unknown control throws, and a control that takes 1 or 0 refuses "yes".
    EXPECT_THROW(applyOverride(p, "txtQ", "1"), std::invalid_argument);
    EXPECT_THROW(applyOverride(p, "opttrans", "yes"), std::invalid_argument);
}

}  // namespace
}  // namespace kestrava::testing
