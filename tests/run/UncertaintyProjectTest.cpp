// Uncertainty runs of project files: percentiles against the deterministic run at the input's
// percentiles, the same results on any number of threads, every realisation counted, and the
// project file's checks.
#include "run/UncertaintyProject.h"

#include "core/RunError.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace kestrava {
namespace {

// Splices the two member lists into a version-1 project document, so "" yields an empty object and
// callers pass members without their enclosing braces.
UncertaintyProject project(const std::string& inputs, const std::string& uncertainty)
{
    return ParseUncertaintyProject(R"({"format_version": 1, "inputs": {)" + inputs + R"(}, "uncertainty": {)" +
                                   uncertainty + "}}");
}

double lengthAt(const UncertaintyProject& p, double value)
{
    // Runs the deterministic model once with the only uncertain input set to value; the status
    // check reports the model's reason, but PlumeLen is returned even when the realisation did not
    // complete.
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
    const UncertaintyProject p = project(R"("chkDomenico": "1")", R"("runs": 2000, "seed": 7,
        "distributions": {"txtCOCLamda": {"type": "uniform", "min": 1, "max": 3}})");
    const UncertaintyResults r = RunUncertaintyProject(p);
    ASSERT_EQ(r.completed, 2000);
    // Quantile of uniform(1, 3): for example q = 0.9 gives λ = 2.8.
    auto lambdaAt = [](double q) { return 1 + 2 * q; };
    auto check = [&](double percentile, double q) {
        // For q = 0.10 or 0.90 this is 3.29·√(0.09/2000) ≈ 0.022, and for q = 0.50 it is ≈ 0.037.
        const double band = 3.29 * std::sqrt(q * (1 - q) / 2000);
        // A larger λ gives a shorter plume, so the length's q-percentile pairs with λ's (1−q); at
        // q = 0.10, 1 − 0.10 + 0.022 = 0.922 gives λ ≈ 2.844, clamped so λ never exceeds 3.
        const double shortest = lengthAt(p, lambdaAt(std::min(1.0, 1 - q + band)));
        // The other edge of the band: at q = 0.10, 0.878 gives λ ≈ 2.756, clamped so λ never falls
        // below 1.
        const double longest = lengthAt(p, lambdaAt(std::max(0.0, 1 - q - band)));
        EXPECT_GE(percentile, shortest - 1) << "q = " << q;
        EXPECT_LE(percentile, longest + 1) << "q = " << q;
    };
    check(r.PlumeLen.P10, 0.10);
    check(r.PlumeLen.P50, 0.50);
    check(r.PlumeLen.P90, 0.90);
    // Strict order rules out a run whose lengths all came out equal, which the band checks alone
    // would let through.
    EXPECT_LT(r.PlumeLen.P10, r.PlumeLen.P50);
    EXPECT_LT(r.PlumeLen.P50, r.PlumeLen.P90);
}

TEST(UncertaintyProject, SameSeedSameResultsOnOneTwoOrEightThreads)
{
    const UncertaintyProject p = project("", R"("runs": 120, "seed": 99, "sampling": "latin-hypercube",
        "distributions": {"txtK": {"type": "log-uniform", "min": 1150, "max": 11500},
                          "txtalfax": {"type": "triangular", "min": 5, "mode": 15, "max": 40},
                          "txtCOCLamda": {"type": "log-normal", "mu": 0.8, "sigma": 0.3, "min": 0.01}})");
    std::vector<UncertaintyResults> runs;
    for (int threads : {1, 2, 8}) {
        // The limit holds only while this loop pass lasts, so each of the three runs is made under
        // its own thread cap.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        runs.push_back(RunUncertaintyProject(p));
    }
    ASSERT_EQ(runs[0].completed, 120);
    for (std::size_t k = 1; k < runs.size(); ++k) {
        // Realisations are compared by index with exact equality: the same seed must give
        // bit-identical draws and results, whatever the scheduling.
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
    const UncertaintyProject p = project("", R"("runs": 20, "distributions": {"txtLd": {"type": "uniform", "min": 100, "max": 150}})");
    const UncertaintyResults r = RunUncertaintyProject(p);
    // Every one of the 20 realisations lands in the stopped count, none in completed.
    EXPECT_EQ(r.stopped, 20);
    EXPECT_EQ(r.completed, 0);
    // The reason is matched in full, including the advice that follows the first sentence.
    EXPECT_EQ(r.realisations[3].result.reason,
              "Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again");

    testing::TempFolder folder;
    WriteRealisationsCsv(folder.path() / "u.csv", p, r);
    std::ifstream in(folder.path() / "u.csv");
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    // The trailing \r is left by getline on CRLF line ends; the one uncertain input's name sits
    // between the index and status columns.
    EXPECT_EQ(header, "realisation,txtLd,status,Le_ft,PlumeLen_ft,PlumeArea_sqft,reason\r");
    EXPECT_NE(first.find(",stopped,"), std::string::npos);
    // Starts at 1 for the row already read into first, so the total must equal the 20
    // realisations.
    int rows = 1;
    for (std::string line; std::getline(in, line);)
        ++rows;
    EXPECT_EQ(rows, 20);
    WriteRealisationsWorkbook(folder.path() / "u.xlsx", p, r);
    // Only that the workbook is written is checked here, not its contents.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "u.xlsx"));
}

// name becomes the test's suffix, json is the whole file text, and message must appear somewhere
// in the error's description.
struct BadProject {
    const char* name;
    const char* json;
    const char* message;
};

class UncertaintyProjectFile : public ::testing::TestWithParam<BadProject> {};

TEST_P(UncertaintyProjectFile, IsRefusedNamingWhatIsWrong)
{
    // Only RunError is caught, so any other exception escapes and fails the test; returning
    // normally is a failure too.
    try {
        ParseUncertaintyProject(GetParam().json);
        ADD_FAILURE() << "accepted";
    } catch (const RunError& e) {
        // Every refused file is expected to carry the same error number, 13.
        EXPECT_EQ(e.number(), 13);
        EXPECT_NE(e.description().find(GetParam().message), std::string::npos) << e.description();
    }
}

// The generator turns each case's name into its test name, so names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, UncertaintyProjectFile,
    ::testing::Values(
        BadProject{"NotJson", "{", "not valid JSON"},
        BadProject{"NoVersion", R"({"uncertainty": {"distributions": {}}})", "\"format_version\" must be 1"},
        BadProject{"NoSection", R"({"format_version": 1})", "no \"uncertainty\" section"},
        BadProject{"UnknownInput", R"({"format_version": 1, "uncertainty": {"distributions": {"txtfoo": {"type": "fixed", "value": 1}}}})",
                   "no numeric input named 'txtfoo'"},
        BadProject{"UnknownKind", R"({"format_version": 1, "uncertainty": {"distributions": {"txtK": {"type": "gamma"}}}})",
                   "unknown distribution 'gamma'"},
        BadProject{"PositiveInputUnbounded", R"({"format_version": 1, "uncertainty": {"distributions": {"txtalfax": {"type": "normal", "mean": 15, "sd": 5}}}})",
                   "must stay above 0"},
        BadProject{"NegativeRate", R"({"format_version": 1, "uncertainty": {"distributions": {"txtCOCLamda": {"type": "uniform", "min": -1, "max": 1}}}})",
                   "must not be negative"},
        BadProject{"MissingParameter", R"({"format_version": 1, "uncertainty": {"distributions": {"txtYs": {"type": "uniform", "min": 50}}}})",
                   "needs \"max\""},
        BadProject{"BadRuns", R"({"format_version": 1, "uncertainty": {"runs": 0, "distributions": {}}})", "\"runs\" must be"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava
