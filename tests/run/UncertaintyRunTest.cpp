// Uncertainty runs of project files: percentiles against the deterministic run at the input's
// percentiles, the same results on any number of threads, every realisation counted, and the
// project file's checks of its uncertainty section.
#include "run/UncertaintyRun.h"

#include "core/ReplacementFile.h"
#include "core/RunError.h"
#include "core/StopRequest.h"
#include "export/Workbook.h"

#include "export/OpenpyxlSheet.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kestrava {
namespace {

// A project of the window's defaults with `sections` (JSON members, each followed by a comma)
// and the uncertainty section's members.
Project project(const std::string& sections, const std::string& uncertainty)
{
    return projectFromJson(R"({"format": "kestrava-project", "version": 1, )" + sections + R"( "uncertainty": {)" +
                               uncertainty + "}}",
                           "site.kestrava.json");
}

double lengthAt(const Project& p, double value)
{
    const RealisationResult r = EvaluateRealisationOf(p, {value});
    EXPECT_EQ(r.status, RealisationStatus::Completed) << r.reason;
    return r.PlumeLen;
}

// One uncertain input, the COC's first-order rate λ ~ uniform(1, 3), to which the COC-only
// plume length responds monotonically (a faster decay, a shorter plume): the length's P10, P50
// and P90 are the lengths at λ's P90, P50 and P10. The sample percentile's probability lies
// within ±3.29·√(p(1−p)/N) of p with 99.9 % confidence (N = 2000: ±0.022 at P10/P90, ±0.037 at
// P50), so the length's percentile must lie between the lengths at those λ, ±1 ft for whole feet.
TEST(UncertaintyProject, PercentilesOfAMonotoneResponseAreTheResponsesAtTheInputsPercentiles)
{
    const Project p = project(R"("options": {"cocOnly": true},)", R"("runs": 2000, "seed": 7,
        "distributions": {"txtCOCLamda": {"type": "uniform", "min": 1, "max": 3}})");
    const UncertaintyResults r = RunUncertaintyProject(p);
    ASSERT_EQ(r.completed, 2000);
    auto lambdaAt = [](double q) { return 1 + 2 * q; };
    auto check = [&](double percentile, double q) {
        const double band = 3.29 * std::sqrt(q * (1 - q) / 2000);
        const double shortest = lengthAt(p, lambdaAt(std::min(1.0, 1 - q + band)));
        const double longest = lengthAt(p, lambdaAt(std::max(0.0, 1 - q - band)));
        EXPECT_GE(percentile, shortest - 1) << "q = " << q;
        EXPECT_LE(percentile, longest + 1) << "q = " << q;
    };
    check(r.PlumeLen.P10, 0.10);
    check(r.PlumeLen.P50, 0.50);
    check(r.PlumeLen.P90, 0.90);
    EXPECT_LT(r.PlumeLen.P10, r.PlumeLen.P50);
    EXPECT_LT(r.PlumeLen.P50, r.PlumeLen.P90);
}

TEST(UncertaintyProject, SameSeedSameResultsOnOneTwoOrEightThreads)
{
    const Project p = project("", R"("runs": 120, "seed": 99, "sampling": "latin-hypercube",
        "distributions": {"txtK": {"type": "log-uniform", "min": 1150, "max": 11500},
                          "txtalfax": {"type": "triangular", "min": 5, "mode": 15, "max": 40},
                          "txtCOCLamda": {"type": "log-normal", "mu": 0.8, "sigma": 0.3, "min": 0.01}})");
    std::vector<UncertaintyResults> runs;
    std::vector<std::vector<Realisation>> realisations;
    for (int threads : {1, 2, 8}) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        UncertaintyHooks hooks;
        realisations.emplace_back();
        hooks.realisation = [&](const Realisation& r) { realisations.back().push_back(r); };
        runs.push_back(RunUncertaintyProject(p, hooks));
    }
    ASSERT_EQ(runs[0].completed, 120);
    ASSERT_EQ(realisations[0].size(), 120u);
    for (std::size_t k = 1; k < runs.size(); ++k) {
        ASSERT_EQ(realisations[k].size(), 120u);
        for (std::size_t i = 0; i < realisations[0].size(); ++i) {
            const Realisation& a = realisations[0][i];
            const Realisation& b = realisations[k][i];
            EXPECT_EQ(a.values, b.values);
            EXPECT_EQ(a.result.Le, b.result.Le);
            EXPECT_EQ(a.result.PlumeLen, b.result.PlumeLen);
            EXPECT_EQ(a.result.PlumeArea, b.result.PlumeArea);
        }
        EXPECT_EQ(runs[0].PlumeArea.P50, runs[k].PlumeArea.P50);
    }
}

std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// Domains shorter than the ethanol zone (198 ft): every plume is longer than its domain. Each is
// counted beyond the domain with its own first message (not the "No COC in the 2nd Zone" that
// follows it), and written so.
TEST(UncertaintyProject, PlumesBeyondTheDomainAreCountedWithTheirFirstReasonAndWritten)
{
    const Project p = project("", R"("runs": 20, "distributions": {"txtLd": {"type": "uniform", "min": 100, "max": 150}})");
    testing::TempFolder folder;
    const UncertaintyRunResult run = RunUncertaintyInto(p, folder.path());
    const UncertaintyResults& r = run.results;
    EXPECT_EQ(r.beyondDomain, 20);
    EXPECT_EQ(r.completed, 0);
    EXPECT_EQ(r.stopped, 0);
    ASSERT_EQ(r.notCompleted.size(), 20u);
    EXPECT_EQ(r.notCompleted[3].reason, "Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again");
    EXPECT_GE(r.domainLength, 100);
    EXPECT_TRUE(std::isinf(r.PlumeLen.P5));
    EXPECT_TRUE(std::isinf(r.Le.P50)) << "the ethanol zone itself reaches the end of the domain";

    const std::vector<std::string> csv = lines(folder.path() / "Uncertainty.csv");
    ASSERT_EQ(csv.size(), 21u);
    EXPECT_EQ(csv[0], "realisation,domain_length (ft),status,ethanol_zone_length (ft),plume_length (ft),plume_area (sq ft),reason\r");
    EXPECT_NE(csv[1].find(",beyond domain,,,,Plume has reached the end of the domain."), std::string::npos) << csv[1];
    const SheetCells summary = readWorksheet(folder.path() / "Uncertainty.xlsx", "Summary");
    EXPECT_EQ(summary.at({3, 1}).text, "Beyond the domain");
    EXPECT_EQ(summary.at({3, 2}).number, 20);
    const SheetCells sheet = readWorksheet(folder.path() / "Uncertainty.xlsx");
    EXPECT_EQ(sheet.at({21, 3}).text, "beyond domain");
    EXPECT_EQ(sheet.count({22, 1}), 0u);
}

// The default site with a 2,000-ft domain and a receptor at 1,500 ft: 55 of 2,000 plumes reach
// the end of the domain. Counted as longer than it, the probability of reaching the receptor is
// 0.123 and P95 1,806 ft (independent figures: the 55 added to the completed plumes' tally by hand);
// left out they were 0.098 and 1,672 ft.
TEST(UncertaintyProject, PlumesBeyondTheDomainEnterTheStatistics)
{
    const Project p = project(R"("inputs": {"txtK": {"value": "3650", "unit": "ft/yr"}, "txtgrad": {"value": "0.005"}, "txtn": {"value": "0.2"},
                                            "txtLd": {"value": "2000", "unit": "ft"}},)",
                              R"("runs": 2000, "seed": 20261215, "sampling": "latin-hypercube", "receptor_distance_ft": 1500,
        "distributions": {"txtK": {"type": "log-uniform", "min": 1150, "max": 11500},
                          "txtalfax": {"type": "triangular", "min": 5, "mode": 15, "max": 40},
                          "txtCOCLamda": {"type": "log-normal", "mu": 0.8, "sigma": 0.3, "min": 0.01},
                          "txtEthConc": {"type": "normal", "mean": 4000, "sd": 500, "min": 100}})");
    const UncertaintyResults r = RunUncertaintyProject(p);
    EXPECT_EQ(r.beyondDomain, 55);
    EXPECT_EQ(r.completed, 1945);
    EXPECT_EQ(r.domainLength, 2000);
    EXPECT_NEAR(ExceedanceProbability(r, 1500), 0.123, 0.0005);
    EXPECT_NEAR(r.PlumeLen.P95, 1806, 0.5);
    EXPECT_EQ(r.PlumeLen.censored, 55);
    for (const NotCompleted& x : r.notCompleted) {
        EXPECT_EQ(x.status, RealisationStatus::BeyondDomain) << x.index;
        EXPECT_EQ(x.reason, "Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again");
    }
}

// The default site's COC-only plume with the exact solution: a few hundred evaluations each.
Project exactProject(int runs)
{
    return project(R"("options": {"cocOnly": true},)", R"("runs": )" + std::to_string(runs) + R"(, "solution": "exact",
        "distributions": {"txtalfax": {"type": "uniform", "min": 10, "max": 20}})");
}

// A realisation that needs more work than the limit is stopped with that reason; the others
// complete, and whether a realisation is stopped does not depend on the threads.
TEST(UncertaintyProject, AnExactRealisationPastItsWorkLimitStopsWithThatReason)
{
    const Project p = exactProject(4);
    const UncertaintyResults ordinary = RunUncertaintyProject(p);
    EXPECT_EQ(ordinary.completed, 4);
    RealisationLimits tight;
    tight.exactEvaluations = 5;
    const UncertaintyResults limited = RunUncertaintyProject(p, {}, tight);
    EXPECT_EQ(limited.stopped, 4);
    ASSERT_EQ(limited.notCompleted.size(), 4u);
    EXPECT_EQ(limited.notCompleted[0].reason,
              "Stopped after 5 evaluations of the exact solution, the limit for one realisation");
}

// The stop is heard inside an exact realisation, at an evaluation, not only between them.
TEST(UncertaintyProject, AnExactRealisationHearsTheStopWhileItRuns)
{
    const Project p = exactProject(1);
    int asked = 0;
    EXPECT_THROW(EvaluateRealisationOf(p, {15.0}, {}, [&] { return ++asked > 3; }), RunCancelled);
    EXPECT_EQ(asked, 4);
}

// When Cancel is pressed: never, as the first realisation is done, or once the last one has been
// written and the files are being completed.
enum class Cancel { Never, AtFirstRealisation, WhileCompletingTheFiles };

struct FilesCase {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> prepare;  // done to the folder before the run
    Cancel cancel;
    const char* said;  // the failure's message, or empty for a run that is cancelled or completes
};

class UncertaintyFilesTest : public ::testing::TestWithParam<FilesCase> {};

// Uncertainty.csv and Uncertainty.xlsx change together: a cancelled run, or one whose files
// cannot both be replaced, leaves both as they were (and says so), with no temporary file.
TEST_P(UncertaintyFilesTest, KeepsBothPreviousFilesUnlessTheRunCompletes)
{
    const FilesCase& c = GetParam();
    testing::TempFolder folder;
    const auto csv = folder.path() / "Uncertainty.csv";
    const auto workbook = folder.path() / "Uncertainty.xlsx";
    std::ofstream(csv, std::ios::binary) << "earlier csv";
    std::ofstream(workbook, std::ios::binary) << "earlier workbook";
    c.prepare(folder.path());
    const Project p = project(R"("options": {"cocOnly": true},)", R"("runs": 5000,
        "distributions": {"txtalfax": {"type": "uniform", "min": 10, "max": 20}})");
    std::atomic<bool> stop{false};
    int written = 0;
    UncertaintyHooks hooks;
    hooks.progress = [&](int, int) { stop = stop || c.cancel == Cancel::AtFirstRealisation; };
    hooks.realisation = [&](const Realisation&) {
        stop = stop || (++written == 5000 && c.cancel == Cancel::WhileCompletingTheFiles);
    };
    hooks.stopRequested = [&] { return stop.load(); };
    std::string said;
    UncertaintyRunResult run;
    try {
        run = RunUncertaintyInto(p, folder.path(), hooks);
    } catch (const RunError& e) {
        said = e.description();
    }
    EXPECT_EQ(run.cancelled, c.cancel != Cancel::Never);
    if (*c.said) {
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    } else {
        EXPECT_EQ(said, "");
    }
    EXPECT_EQ(read(csv), "earlier csv");
    if (std::filesystem::is_regular_file(workbook)) {
        EXPECT_EQ(read(workbook), "earlier workbook");
    }
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncertaintyFilesTest,
    ::testing::Values(
        FilesCase{"CancelledAtItsFirstRealisation", [](const std::filesystem::path&) {}, Cancel::AtFirstRealisation, ""},
        FilesCase{"CancelledWhileTheFilesAreCompleted", [](const std::filesystem::path&) {},
                  Cancel::WhileCompletingTheFiles, ""},
        FilesCase{"TheWorkbookIsAFolder",
                  [](const std::filesystem::path& folder) {
                      std::filesystem::remove(folder / "Uncertainty.xlsx");
                      std::filesystem::create_directories(folder / "Uncertainty.xlsx" / "inside");
                  },
                  Cancel::Never, "Uncertainty.csv and Uncertainty.xlsx are as they were"},
        FilesCase{"TheWorkbookIsReadOnly",
                  [](const std::filesystem::path& folder) {
                      std::filesystem::permissions(folder / "Uncertainty.xlsx", std::filesystem::perms::owner_write,
                                                   std::filesystem::perm_options::remove);
                  },
                  Cancel::Never, "read-only"}),
    [](const auto& info) { return std::string(info.param.name); });

// Links planted at the names the run's temporary files would take receive nothing.
TEST(UncertaintyFiles, LinksAtTheNextTemporaryNamesReceiveNothing)
{
    testing::TempFolder folder;
    const auto precious = folder.path() / "precious.txt";
    std::ofstream(precious, std::ios::binary) << "keep me";
    unsigned next = 0;
    {
        const ReplacementFile probe(folder.path() / "probe");
        const std::string name = probe.temporary().filename().string();
        next = static_cast<unsigned>(std::stoul(name.substr(name.rfind('-') + 1))) + 1;
    }
    for (const char* output : {"Uncertainty.csv", "Uncertainty.xlsx"})
        for (unsigned counter = next; counter < next + 4; ++counter)
            std::filesystem::create_symlink(precious, folder.path() / ("." + std::string(output) + "." +
                                                                       std::to_string(::getpid()) + "-" +
                                                                       std::to_string(counter) + ".tmp"));
    const Project p = project("", R"("runs": 10, "distributions": {"txtalfax": {"type": "uniform", "min": 10, "max": 20}})");
    const UncertaintyRunResult run = RunUncertaintyInto(p, folder.path());
    EXPECT_EQ(run.results.completed, 10);
    EXPECT_EQ(read(precious), "keep me");
    EXPECT_EQ(lines(folder.path() / "Uncertainty.csv").size(), 11u);
    EXPECT_EQ(readWorksheet(folder.path() / "Uncertainty.xlsx").at({11, 1}).number, 10);
}

// The workbook a colleague opens: a first sheet "Summary" with the percentiles, the probability
// at the receptor and a chart that carries its values, then every realisation under readable
// headings with units. A fixed αx of 15 ft is the default site in every realisation: Le 198 ft,
// length 697 ft, area 174400 sq ft (4.0037 acres), reaching 600 ft always.
TEST(UncertaintyProject, WorkbookOpensOnASummaryBeforeTheRealisations)
{
    const Project p = project("", R"("runs": 4, "receptor_distance_ft": 600,
                                       "distributions": {"txtalfax": {"type": "fixed", "value": 15}})");
    testing::TempFolder folder;
    const UncertaintyRunResult run = RunUncertaintyInto(p, folder.path());
    ASSERT_EQ(run.results.completed, 4);
    const auto file = folder.path() / "Uncertainty.xlsx";

    const auto summary = testing::readWithOpenpyxl(file, "Summary");
    EXPECT_EQ(summary.sheetNames, (std::vector<std::string>{"Summary", "sheet1"}));
    auto row = [&](const std::string& name) {
        for (const auto& [position, cell] : summary.cells)
            if (position.second == 1 && cell.text == name)
                return position.first;
        ADD_FAILURE() << "no row " << name;
        return 0;
    };
    const int header = row("Result");
    EXPECT_EQ(summary.cells.at({header, 4}), FieldValue::ofText("P50"));
    EXPECT_EQ(summary.cells.at({row("Le (ft)"), 4}), FieldValue::ofNumber(198));
    EXPECT_EQ(summary.cells.at({row("Plume length (ft)"), 4}), FieldValue::ofNumber(697));
    EXPECT_EQ(summary.cells.at({row("Plume area (sq ft)"), 7}), FieldValue::ofNumber(174400));
    EXPECT_NEAR(summary.cells.at({row("Plume area (acres)"), 4}).number, 174400 / 43560.0, 1e-12);
    EXPECT_EQ(summary.cells.at({row("Probability that the plume reaches 600 ft"), 2}), FieldValue::ofNumber(1));
    EXPECT_EQ(summary.cells.at({row("Completed"), 2}), FieldValue::ofNumber(4));
    ASSERT_EQ(summary.chartCaches.size(), 1u);
    EXPECT_EQ(summary.chartCaches[0].first, (std::vector<double>{5, 10, 50, 90, 95}));
    EXPECT_EQ(summary.chartCaches[0].second, std::vector<double>(5, 697));

    const auto realisations = testing::readWithOpenpyxl(file, "sheet1");
    std::vector<std::string> headings;
    for (int column = 1; realisations.cells.contains({1, column}); ++column)
        headings.push_back(realisations.cells.at({1, column}).text);
    EXPECT_EQ(headings, (std::vector<std::string>{"realisation", "alpha_x (ft)", "status", "ethanol_zone_length (ft)",
                                                  "plume_length (ft)", "plume_area (sq ft)", "reason"}));
    EXPECT_EQ(realisations.cells.at({5, 5}), FieldValue::ofNumber(697));
    for (int column = 1; column <= static_cast<int>(headings.size()); ++column)
        EXPECT_GT(realisations.columnWidths.at(column), static_cast<double>(headings[column - 1].size()));
}

struct BadProject {
    const char* name;
    const char* json;
    const char* message;
};

// The section is the project file's own: saved and opened again it is the same, and its values
// are in the project's units (an SI project's 4.572 m is the US project's 15 ft).
TEST(UncertaintyProject, SectionIsKeptInTheProjectsUnits)
{
    const std::string section = R"("runs": 30, "seed": 3, "sampling": "latin-hypercube", "solution": "domenico",
        "receptor_distance_ft": 750, "distributions": {
          "txtalfax": {"type": "triangular", "min": 1.524, "mode": 4.572, "max": 12.192},
          "txtCOCLamda": {"type": "log-normal", "mu": 0.8, "sigma": 0.3, "min": 0.01}})";
    const Project si = project(R"("units": "SI",)", section);
    ASSERT_TRUE(si.uncertainty);
    EXPECT_EQ(projectFromJson(projectToJson(si), "again"), si);
    EXPECT_EQ(si.uncertainty->plan.inputs.size(), 2u);
    EXPECT_EQ(si.uncertainty->receptorDistance, 750);

    const Project us = project("", R"("distributions": {"txtalfax": {"type": "fixed", "value": 15}})");
    const RealisationResult inFeet = EvaluateRealisationOf(us, {15.0});
    const RealisationResult inMetres = EvaluateRealisationOf(si, {2.26, 4.572});  // in the names' order: txtCOCLamda, txtalfax
    ASSERT_EQ(inFeet.status, RealisationStatus::Completed) << inFeet.reason;
    EXPECT_EQ(inMetres.PlumeLen, inFeet.PlumeLen);
    EXPECT_EQ(inMetres.Le, inFeet.Le);
}

// A µg/L project's drawn concentrations, and the defaults it holds in µg/L, reach the model in
// mg/L: 5 µg/L drawn for the target gives the mg/L project's plume at 0.005 mg/L.
TEST(UncertaintyProject, DrawnConcentrationsAreInTheProjectsConcentrationUnit)
{
    const Project micrograms =
        project(R"("concentrationUnit": "µg/L",)", R"("distributions": {"txtCOCMCL": {"type": "fixed", "value": 5}})");
    const Project milligrams = project("", R"("distributions": {"txtCOCMCL": {"type": "fixed", "value": 0.005}})");
    const RealisationResult inMicrograms = EvaluateRealisationOf(micrograms, {5.0});
    const RealisationResult inMilligrams = EvaluateRealisationOf(milligrams, {0.005});
    ASSERT_EQ(inMilligrams.status, RealisationStatus::Completed) << inMilligrams.reason;
    ASSERT_EQ(inMicrograms.status, RealisationStatus::Completed) << inMicrograms.reason;
    EXPECT_EQ(inMicrograms.Le, inMilligrams.Le);
    EXPECT_EQ(inMicrograms.PlumeLen, inMilligrams.PlumeLen);
    EXPECT_EQ(inMicrograms.PlumeArea, inMilligrams.PlumeArea);
}

// A project without an uncertainty section reads (it is a site), but has nothing to run.
TEST(UncertaintyProject, WithoutDistributionsIsRefusedByTheRun)
{
    const Project site = projectFromJson(R"({"format": "kestrava-project", "version": 1})", "site.kestrava.json");
    EXPECT_FALSE(site.uncertainty);
    try {
        RunUncertaintyProject(site);
        ADD_FAILURE() << "ran";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_NE(e.description().find("no uncertainty section"), std::string::npos) << e.description();
    }
}

class UncertaintyProjectFile : public ::testing::TestWithParam<BadProject> {};

TEST_P(UncertaintyProjectFile, IsRefusedNamingWhatIsWrong)
{
    try {
        projectFromJson(GetParam().json, "site.kestrava.json");
        ADD_FAILURE() << "accepted";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 321);
        EXPECT_EQ(e.description().rfind("site.kestrava.json: ", 0), 0u) << e.description();
        EXPECT_NE(e.description().find(GetParam().message), std::string::npos) << e.description();
    }
}

#define KESTRAVA_PROJECT R"({"format": "kestrava-project", "version": 1, "uncertainty": )"
INSTANTIATE_TEST_SUITE_P(
    Cases, UncertaintyProjectFile,
    ::testing::Values(
        BadProject{"NotJson", "{", "not valid JSON"},
        BadProject{"NotAProject", R"({"format_version": 1, "uncertainty": {"distributions": {}}})",
                   "not a Kestrava project file"},
        BadProject{"SectionNotAnObject", KESTRAVA_PROJECT R"([1, 2]})", "\"uncertainty\" must be an object"},
        BadProject{"UnknownEntry", KESTRAVA_PROJECT R"({"run": 5}})", "unknown entry \"run\""},
        BadProject{"UnknownInput", KESTRAVA_PROJECT R"({"distributions": {"txtfoo": {"type": "fixed", "value": 1}}}})",
                   "no numeric input named 'txtfoo'"},
        BadProject{"UnknownKind", KESTRAVA_PROJECT R"({"distributions": {"txtK": {"type": "gamma"}}}})",
                   "unknown distribution 'gamma'"},
        BadProject{"PositiveInputUnbounded", KESTRAVA_PROJECT R"({"distributions": {"txtalfax": {"type": "normal", "mean": 15, "sd": 5}}}})",
                   "must stay above 0"},
        BadProject{"NegativeRate", KESTRAVA_PROJECT R"({"distributions": {"txtCOCLamda": {"type": "uniform", "min": -1, "max": 1}}}})",
                   "must not be negative"},
        BadProject{"MissingParameter", KESTRAVA_PROJECT R"({"distributions": {"txtYs": {"type": "uniform", "min": 50}}}})",
                   "needs \"max\""},
        BadProject{"BadRuns", KESTRAVA_PROJECT R"({"runs": 0, "distributions": {}}})", "\"runs\" must be"},
        BadProject{"BadSolution", KESTRAVA_PROJECT R"({"solution": "both"}})", "\"solution\" must be"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef KESTRAVA_PROJECT

}  // namespace
}  // namespace kestrava
