// The wells file and the project's "wells" section: what a row means (detects, non-detects, the
// project's units), the rows refused by line and column, and a project that keeps its wells; the
// calibration of a project as the faces run it.
#include "run/Calibration.h"
#include "run/PlumeOverTime.h"
#include "run/ReadInputs.h"
#include "run/Wells.h"

#include "support/RunErrorOf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kestrava {
namespace {

using testing::runErrorOf;

const std::string kSource = "wells.csv";

TEST(WellsFile, ReadsDetectsNonDetectsAndAnyColumnOrder)
{
    const std::string text = "Well,X,y,z,time,concentration,detection_limit\r\n"
                             "MW-1,32,0,0,6,5,\r\n"
                             "\"MW-2, deep\",64,-3.5,12,6,<0.005,\r\n"
                             "MW-3,100,4,0,,,0.01\r\n"
                             "\r\n"
                             "MW-4,0,0,0,2.5,12,0.001\r\n";
    const std::vector<Well> wells = parseWellsCsv(text, UnitSystem::US, kSource);
    ASSERT_EQ(wells.size(), 4u);
    EXPECT_EQ(wells[0].name, "MW-1");
    EXPECT_EQ(wells[0].x, 32);
    EXPECT_EQ(wells[0].time, 6.0);
    EXPECT_EQ(wells[0].concentration, 5.0);
    // A blank detection_limit field leaves the optional value empty rather than setting it to
    // zero.
    EXPECT_FALSE(wells[0].detectionLimit);
    EXPECT_EQ(wells[1].name, "MW-2, deep");
    EXPECT_EQ(wells[1].y, -3.5);
    EXPECT_EQ(wells[1].z, 12);
    EXPECT_FALSE(wells[1].detected());
    EXPECT_EQ(wells[1].detectionLimit, 0.005);
    EXPECT_FALSE(wells[2].detected());
    EXPECT_FALSE(wells[2].time);  // the run's time
    EXPECT_EQ(wells[2].detectionLimit, 0.01);
    EXPECT_EQ(wells[2].line, 4);
    // MW-4 is at 0,0,0, which inSource reports as inside the source.
    EXPECT_TRUE(wells[3].inSource());
    EXPECT_EQ(wells[3].line, 6);

    // Columns are found by their header name, not their position. The detection_limit column may
    // be left out entirely.
    const std::vector<Well> reordered =
        parseWellsCsv("concentration,time,z,y,x,well\n5,6,0,0,32,MW-1\n", UnitSystem::US, kSource);
    ASSERT_EQ(reordered.size(), 1u);
    EXPECT_EQ(reordered[0].x, 32);
    EXPECT_EQ(reordered[0].concentration, 5.0);
}

TEST(WellsFile, TakesTheProjectsUnits)
{
    // Values are converted into the model's units as they are read: 30.48 m becomes 100 ft, 3.048
    // m becomes 10 ft, and 5000 µg/L becomes 5 mg/L.
    const std::vector<Well> si = parseWellsCsv("well,x,y,z,time,concentration\nMW-1,30.48,3.048,0,6,5000\n",
                                               UnitChoice{UnitSystem::SI, ConcentrationUnit::UgPerL}, kSource);
    ASSERT_EQ(si.size(), 1u);
    EXPECT_NEAR(si[0].x, 100, 1e-12);
    EXPECT_NEAR(si[0].y, 10, 1e-12);
    EXPECT_NEAR(*si[0].concentration, 5, 1e-12);  // mg/L
}

// `expected` is a substring that the refusal's description must contain, not the whole message.
struct BadRow {
    std::string name;
    std::string text;
    std::string expected;
};

class WellsFileRefusal : public ::testing::TestWithParam<BadRow> {};

// Every refusal is a RunError numbered InvalidFileFormat, whatever the fault in the row.
TEST_P(WellsFileRefusal, NamesTheLineAndColumn)
{
    const RunError e = runErrorOf([&] { parseWellsCsv(GetParam().text, UnitSystem::US, kSource); });
    EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::InvalidFileFormat));
    EXPECT_NE(e.description().find(GetParam().expected), std::string::npos) << e.description();
}

const std::string kHeader = "well,x,y,z,time,concentration,detection_limit\n";

INSTANTIATE_TEST_SUITE_P(
    BadRows, WellsFileRefusal,
    ::testing::Values(
        BadRow{"Empty", "", "the file is empty"},
        BadRow{"HeaderOnly", kHeader, "names no well"},
        BadRow{"UnknownColumn", "well,x,y,z,time,concentration,depth\n", "line 1: unknown column 'depth'"},
        BadRow{"MissingColumn", "well,x,y,time,concentration\nMW-1,1,0,6,5\n", "no column 'z'"},
        BadRow{"ColumnTwice", "well,x,x,y,z,time,concentration\n", "'x' is named twice"},
        BadRow{"TextForX", kHeader + "MW-1,32,0,0,6,5,\nMW-2,far,0,0,6,1,\n",
               "wells.csv, line 3 (well MW-2), column x: 'far' is no number"},
        BadRow{"TimeZero", kHeader + "MW-1,32,0,0,0,5,\n", "line 2 (well MW-1), column time: '0' must be above 0"},
        BadRow{"NegativeConcentration", kHeader + "MW-1,32,0,0,6,-5,\n", "column concentration: '-5'"},
        BadRow{"ZeroConcentration", kHeader + "MW-1,32,0,0,6,0,\n", "a detected concentration is above 0"},
        BadRow{"BlankWithoutLimit", kHeader + "MW-1,32,0,0,6,,\n", "a non-detect needs its limit"},
        BadRow{"BadLimit", kHeader + "MW-1,32,0,0,6,<abc,\n", "column concentration: 'abc' is no number"},
        BadRow{"FieldCount", kHeader + "MW-1,32,0,0,6\n", "line 2: 5 fields, but the header names 7"},
        BadRow{"NoName", kHeader + ",32,0,0,6,5,\n", "line 2, column well: blank"}),
    [](const auto& info) { return info.param.name; });

TEST(WellsFile, IsReadThroughTheBoundedReader)
{
    testing::TempFolder folder;
    // A missing file and a path that is a folder are told apart by their error numbers.
    const RunError missing = runErrorOf([&] { readWellsFile(folder / "none.csv", UnitSystem::US); });
    EXPECT_EQ(missing.number(), static_cast<int>(ErrorNumber::FileNotFound));
    const RunError aFolder = runErrorOf([&] { readWellsFile(folder.path(), UnitSystem::US); });
    EXPECT_EQ(aFolder.number(), static_cast<int>(ErrorNumber::PathFileAccess));
}

TEST(ProjectWells, ASavedProjectKeepsItsWellsInItsUnits)
{
    Project project;
    project.units = UnitSystem::SI;
    // The rows are read as SI, so wells holds feet: MW-1's 30.48 m becomes 100 ft. MW-2 is a
    // non-detect with no time.
    const std::vector<Well> wells =
        parseWellsCsv(kHeader + "MW-1,30.48,0,0,6,5,\nMW-2,60.96,1,2,,<0.005,\n", UnitSystem::SI, kSource);
    setProjectWells(project, wells);
    // The round trip goes through JSON text and back, then projectWells converts the section into
    // model units again.
    const Project reread = projectFromJson(projectToJson(project), "site.kestrava.json");
    const std::vector<Well> back = projectWells(reread, "site.kestrava.json");
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].name, wells[i].name);
        // A relative tolerance is used because x goes from feet to metres and back.
        EXPECT_NEAR(back[i].x, wells[i].x, 1e-12 * wells[i].x);
        EXPECT_EQ(back[i].time, wells[i].time);
        EXPECT_EQ(back[i].detected(), wells[i].detected());
    }
    EXPECT_NEAR(back[1].y, wells[1].y, 1e-12);
    EXPECT_NEAR(*back[1].detectionLimit, 0.005, 1e-15);
    const nlohmann::json& section = *reread.findSection(kWellsSection);
    EXPECT_NEAR(section[0]["x"].get<double>(), 30.48, 1e-12);  // written in the project's metres
    // A non-detect stores no concentration key, only its limit.
    EXPECT_FALSE(section[1].contains("concentration"));
}

TEST(ProjectWells, FollowAChangeOfTheProjectsUnits)
{
    // rewriteWellsInProjectUnits is given the units the section was last written in, here US. The
    // project's fields already hold the new choice, so it converts between the two.
    Project project;  // US, mg/L
    setProjectWells(project, parseWellsCsv(kHeader + "MW-1,100,10,0,6,5,\n", UnitSystem::US, kSource));
    project.units = UnitSystem::SI;
    project.concentration = ConcentrationUnit::UgPerL;
    rewriteWellsInProjectUnits(project, UnitSystem::US);
    const nlohmann::json& well = (*project.findSection(kWellsSection))[0];
    EXPECT_NEAR(well["x"].get<double>(), 30.48, 1e-12);
    // 5 mg/L is stored as 5000 µg/L, while reading the well back still gives 100 ft in model
    // units.
    EXPECT_NEAR(well["concentration"].get<double>(), 5000, 1e-9);
    EXPECT_NEAR(projectWells(project, "site")[0].x, 100, 1e-12);
}

TEST(ProjectWells, ADamagedSectionIsRefusedNamingTheWell)
{
    Project project;
    // x is stored as a string to damage the entry. The message counts wells from 1.
    project.section(kWellsSection) = nlohmann::json::array({{{"well", "MW-1"}, {"x", "far"}}});
    const RunError e = runErrorOf([&] { projectWells(project, "site.kestrava.json"); });
    EXPECT_NE(e.description().find("section \"wells\", well 1: \"x\" must be a number"), std::string::npos)
        << e.description();
}

// A COC-only project whose wells were computed with coc_decay_rate 1.5 /yr, started from 4.5.
Project calibrationProject()
{
    // applyOverride uses key=value names and sets the project's input texts. domain_length 5000
    // gives room for wells out to 300 ft.
    Project project;
    applyOverride(project, "model", "coc-only");
    applyOverride(project, "simulation", "transient");
    applyOverride(project, "coc_decay_rate", "1.5");
    applyOverride(project, "domain_length", "5000");
    return project;
}

TEST(RunCalibration, FitsTheProjectsWellsAndWritesTheEstimateBack)
{
    Project project = calibrationProject();
    // Wells at 50..300 ft after 10 yr with the concentrations of the site at 1.5 /yr.
    const RunState truth = ReadSingleRunState(runInputsOf(project));
    // The wells' concentrations come from a run at rate 1.5, so an exact fit exists. The start is
    // then moved to 4.5 so that the fit has to travel to reach it.
    std::vector<Well> wells;
    for (int i = 1; i <= 6; ++i) {
        Well w;
        w.name = "MW-" + std::to_string(i);
        w.x = 50.0 * i;
        w.y = i % 2 == 0 ? 10.0 : 0.0;
        w.time = 10;
        // The final false is passed as WellConcentration's third argument.
        w.concentration = WellConcentration(truth, w, false);
        wells.push_back(w);
    }
    setProjectWells(project, wells);
    applyOverride(project, "coc_decay_rate", "4.5");
    CalibrationRequest request;
    request.parameters = {FitParameter::CocDecayRate};
    const CalibrationResults fitted = RunCalibration(project, request);
    // The fit is checked as a ratio to 1.5, within 1e-4, and the start is recorded as given.
    EXPECT_NEAR(fitted.fit.estimates[0].value / 1.5, 1.0, 1e-4);
    EXPECT_EQ(fitted.fit.estimates[0].start, 4.5);

    Project saved = project;
    applyEstimates(saved, fitted.fit);
    // The estimate lies within 1e-4 of 1.5 and is written as "1.5" in txtCOCLamda.
    EXPECT_EQ(saved.inputs.text.at("txtCOCLamda"), "1.5");  // the digits a run reads back as the estimate
    EXPECT_EQ(saved.inputs.text.at("txtalfax"), project.inputs.text.at("txtalfax"));  // not fitted, not touched
}

// Wells of a site whose three zones are all twice the project's: the zones' scale comes back as 2,
// and accepting it doubles every zone's concentration (and the source concentration's box) in
// the project's own texts, which then reproduce the wells.
TEST(RunCalibration, TheZonesScaleFitsAndMultipliesEveryZone)
{
    // In "width:concentration" zones, the truth keeps the project's widths 20, 50 and 90 and
    // doubles each concentration (10 to 20, 4 to 8, 1 to 2).
    Project truthProject = calibrationProject();
    applyOverride(truthProject, "source_zones", "20:20,50:8,90:2");
    const RunState truth = ReadSingleRunState(runInputsOf(truthProject));
    std::vector<Well> wells;
    for (int i = 1; i <= 6; ++i) {
        Well w;
        w.name = "MW-" + std::to_string(i);
        w.x = 50.0 * i;
        w.y = i % 2 == 0 ? 30.0 : 0.0;
        w.time = 10;
        w.concentration = WellConcentration(truth, w, false);
        wells.push_back(w);
    }
    Project project = calibrationProject();
    applyOverride(project, "source_zones", "20:10,50:4,90:1");
    setProjectWells(project, wells);
    CalibrationRequest request;
    // The scale starts at 1.0, meaning the zones exactly as typed.
    request.parameters = parseFitList("source_zones_scale");
    const CalibrationResults fitted = RunCalibration(project, request);
    EXPECT_NEAR(fitted.fit.estimates[0].value / 2.0, 1.0, 1e-4);
    EXPECT_EQ(fitted.fit.estimates[0].start, 1.0);

    applyEstimates(project, fitted.fit);
    ASSERT_EQ(project.inputs.sourceZones.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::stod(project.inputs.sourceZones[i].concentration) /
                        std::stod(truthProject.inputs.sourceZones[i].concentration), 1.0, 1e-4) << i;
        EXPECT_EQ(project.inputs.sourceZones[i].width, truthProject.inputs.sourceZones[i].width);
    }
    // The source concentration box is multiplied by the same estimate as the zones. The ratio is
    // therefore compared with the fitted value, not with 2.
    EXPECT_NEAR(std::stod(project.inputs.text.at("txtCOCConc")) / std::stod(calibrationProject().inputs.text.at("txtCOCConc")),
                fitted.fit.estimates[0].value, 1e-6);
    request.parameters = {FitParameter::CocDecayRate};
    // A second fit of the decay rate only, with a near-zero misfit, shows that the rewritten texts
    // reproduce the wells.
    EXPECT_LT(RunCalibration(project, request).fit.rmsLog10, 1e-4);
}

// The project with its boxes and zones moved into other units, as the window's switch moves them.
Project inUnits(Project project, UnitChoice to)
{
    // Conversion has to happen before units and concentration are reassigned, because unitChoice()
    // still has to give the units the texts are in. Boxes with Quantity::None are left alone.
    for (auto& [box, text] : project.inputs.text)
        if (const Quantity q = boxQuantity(box); q != Quantity::None)
            text = convertText(text, q, project.unitChoice(), to, '.');
    project.inputs.sourceZones = convertSourceZones(project.inputs.sourceZones, project.unitChoice(), to, '.');
    project.units = to.system;
    project.concentration = to.concentration;
    return project;
}

// "Use as uncertainty": each interval becomes a log-normal whose 2.5 and 97.5 percentiles are the
// interval's ends, in the project's units (1 ft = 0.3048 m; 1 mg/L = 1000 µg/L); a distribution
// the section had for another input stays, one for a fitted input is replaced.
TEST(RunCalibration, TheIntervalsBecomeTheUncertaintyRunsDistributions)
{
    // The last two numbers of each estimate are the interval's ends, as the expectations below
    // read them: 1.7–11.15, 10–100 and 0.5–3.
    WellCalibration fit;
    fit.estimates = {{FitParameter::CocDecayRate, 4.62, 4.35, 1.7, 11.15},
                     {FitParameter::AlphaX, 32.5, 30, 10, 100},
                     {FitParameter::SourceZonesScale, 1, 1.2, 0.5, 3}};
    struct Case {
        const char* name;
        UnitChoice units;
        // Expected ends are scaled by these factors. For example, the alfax interval of 10–100 ft
        // becomes 3.048–30.48 m in SI.
        double length;         // one ft in the project's units
        double concentration;  // one mg/L
    };
    for (const Case& c : {Case{"US", {}, 1.0, 1.0},
                          Case{"SI, µg/L", {UnitSystem::SI, ConcentrationUnit::UgPerL}, 0.3048, 1000.0}}) {
        SCOPED_TRACE(c.name);
        Project project = calibrationProject();
        applyOverride(project, "source_zones", "20:10,50:4,90:1");
        project = inUnits(project, c.units);
        UncertaintySettings before;
        before.plan.runs = 250;
        // txtK is not fitted, so its uniform distribution must survive. txtCOCLamda is fitted, so
        // its normal distribution must be replaced. That leaves 4 inputs: txtK plus the three
        // fitted boxes.
        before.plan.inputs = {{"txtK", {DistributionKind::Uniform, 0, 0, 0, 0, 5000, 20000}},
                              {"txtCOCLamda", {DistributionKind::Normal, 0, 3, 1, 0, 0.1, 10}}};
        project.uncertainty = before;

        const UncertaintySettings after = uncertaintyFromCalibration(project, fit);
        EXPECT_EQ(after.plan.runs, 250);
        ASSERT_EQ(after.plan.inputs.size(), 4u);
        // A missing box is recorded as a failure and a default Distribution is returned, so the
        // checks that follow still run.
        auto distributionOf = [&](std::string_view box) {
            for (const UncertainInput& u : after.plan.inputs)
                if (u.name == box)
                    return u.distribution;
            ADD_FAILURE() << box << " has no distribution";
            return Distribution{};
        };
        EXPECT_EQ(distributionOf("txtK"), before.plan.inputs[0].distribution);
        struct Expected {
            const char* box;
            double lower, upper;
        };
        // The scale's interval of 0.5–3 lands on txtCOCConc as a multiple of 10 mg/L, which
        // becomes 5000–30000 in µg/L.
        for (const Expected& e : {Expected{"txtCOCLamda", 1.7, 11.15},
                                  Expected{"txtalfax", 10 * c.length, 100 * c.length},
                                  Expected{"txtCOCConc", 0.5 * 10 * c.concentration, 3 * 10 * c.concentration}}) {
            const Distribution d = distributionOf(e.box);
            EXPECT_EQ(d.kind, DistributionKind::LogNormal) << e.box;
            // The ends are checked as ratios, so that one tolerance fits intervals of any size.
            // min must be non-negative, as a log-normal never goes below zero.
            EXPECT_NEAR(d.quantile(0.025) / e.lower, 1.0, 1e-6) << e.box;
            EXPECT_NEAR(d.quantile(0.975) / e.upper, 1.0, 1e-6) << e.box;
            EXPECT_GE(d.min, 0.0) << e.box;
        }
    }
}

TEST(RunCalibration, RefusesATwoZoneProjectAndAProjectWithoutWells)
{
    Project twoZone;
    CalibrationRequest request;
    request.parameters = {FitParameter::CocDecayRate};
    // Empty wells are given in the request, so the refusal can only come from the default project
    // not being coc-only.
    request.wells = std::vector<Well>{};
    EXPECT_NE(runErrorOf([&] { RunCalibration(twoZone, request); }).description().find("model=coc-only"),
              std::string::npos);
    // With request.wells reset, the project's own wells are used. The calibration project has
    // none, so the run is refused with "No wells".
    request.wells.reset();
    EXPECT_NE(runErrorOf([&] { RunCalibration(calibrationProject(), request); }).description().find("No wells"),
              std::string::npos);
    // A request for Solution::Both is refused even for a coc-only project.
    request.solution = Solution::Both;
    EXPECT_NE(runErrorOf([&] { RunCalibration(calibrationProject(), request); }).description().find("not both"),
              std::string::npos);
}

TEST(FitList, ReadsNamesAndControlsAndRefusesOthers)
{
    // Names are separated by commas, and spaces around them are ignored. A box name such as
    // txtalfay is accepted in place of the parameter's name.
    EXPECT_EQ(parseFitList("coc_decay_rate, alpha_x"),
              (std::vector<FitParameter>{FitParameter::CocDecayRate, FitParameter::AlphaX}));
    EXPECT_EQ(parseFitList("txtalfay"), std::vector<FitParameter>{FitParameter::AlphaY});
    try {
        // A name that cannot be fitted throws std::invalid_argument, not a RunError, and the
        // message quotes the name.
        parseFitList("coc_decay_rate,porosity");
        ADD_FAILURE() << "porosity was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'porosity' is no input a calibration fits"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrava
