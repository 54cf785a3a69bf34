// Uncertainty runs of project files: percentiles against the deterministic run at the input's
// percentiles, the same results on any number of threads, every realisation counted, and the
// project file's checks of its uncertainty section.
#include "run/UncertaintyRun.h"

#include "core/RunError.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <fstream>
#include <sstream>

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
    for (int threads : {1, 2, 8}) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        runs.push_back(RunUncertaintyProject(p));
    }
    ASSERT_EQ(runs[0].completed, 120);
    for (std::size_t k = 1; k < runs.size(); ++k) {
        for (std::size_t i = 0; i < runs[0].realisations.size(); ++i) {
            const Realisation& a = runs[0].realisations[i];
            const Realisation& b = runs[k].realisations[i];
            EXPECT_EQ(a.values, b.values);
            EXPECT_EQ(a.result.Le, b.result.Le);
            EXPECT_EQ(a.result.PlumeLen, b.result.PlumeLen);
            EXPECT_EQ(a.result.PlumeArea, b.result.PlumeArea);
        }
        EXPECT_EQ(runs[0].PlumeArea.P50, runs[k].PlumeArea.P50);
    }
}

TEST(UncertaintyProject, StoppedRealisationsAreCountedWithTheirReasonAndWritten)
{
    // Domains shorter than the ethanol zone (198 ft) stop every realisation at the end of the domain.
    const Project p = project("", R"("runs": 20, "distributions": {"txtLd": {"type": "uniform", "min": 100, "max": 150}})");
    const UncertaintyResults r = RunUncertaintyProject(p);
    EXPECT_EQ(r.stopped, 20);
    EXPECT_EQ(r.completed, 0);
    EXPECT_EQ(r.realisations[3].result.reason,
              "Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again");

    testing::TempFolder folder;
    WriteRealisationsCsv(folder.path() / "u.csv", p, r);
    std::ifstream in(folder.path() / "u.csv");
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    EXPECT_EQ(header, "realisation,domain_length (ft),status,ethanol_zone_length (ft),plume_length (ft),plume_area (sq ft),reason\r");
    EXPECT_NE(first.find(",stopped,"), std::string::npos);
    int rows = 1;
    for (std::string line; std::getline(in, line);)
        ++rows;
    EXPECT_EQ(rows, 20);
    WriteRealisationsWorkbook(folder.path() / "u.xlsx", p, r);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "u.xlsx"));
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
