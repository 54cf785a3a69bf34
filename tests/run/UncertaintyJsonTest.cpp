// The uncertainty results as JSON, the one form the command line and the page both give: the
// plan, the counts, the percentiles with plumes beyond the domain and results no realisation
// has, the receptor, and the realisations that did not complete.
#include "run/UncertaintyJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrava {
namespace {

using nlohmann::json;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBeyond = std::numeric_limits<double>::infinity();

TEST(UncertaintyJson, PercentilesBeyondTheDomainAndUnknownOnesAreData)
{
    EXPECT_EQ(PercentilesJson({10, 20, 30, 40, 50, 30, 0}, 2000),
              json::parse(R"({"P5": 10, "P10": 20, "P50": 30, "P90": 40, "P95": 50, "mean": 30, "beyondDomain": 0})"));
    // Two plumes beyond a 2000-ft domain: the upper percentiles among them, the mean a lower bound.
    EXPECT_EQ(PercentilesJson({10, 20, 30, kBeyond, kBeyond, 450, 2}, 2000),
              json::parse(R"({"P5": 10, "P10": 20, "P50": 30, "P90": {"greaterThan": 2000},
                              "P95": {"greaterThan": 2000}, "mean": {"atLeast": 450}, "beyondDomain": 2})"));
    EXPECT_EQ(PercentilesJson({kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0}, 2000),
              json::parse(R"({"P5": null, "P10": null, "P50": null, "P90": null, "P95": null, "mean": null,
                              "beyondDomain": 0})"));
}

TEST(UncertaintyJson, CarriesThePlanTheCountsAndTheUnfinishedRealisations)
{
    UncertaintySettings settings;
    settings.plan.runs = 4;
    settings.plan.seed = 7;
    settings.plan.latinHypercube = true;
    settings.exactSolution = true;
    settings.receptorDistance = 5000;  // beyond the domain a plume went beyond: not known
    UncertaintyResults results;
    results.runs = 4;
    results.completed = 2;
    results.beyondDomain = 1;
    results.stopped = 1;
    results.domainLength = 2000;
    results.PlumeLenValues = {500, 700, kBeyond};
    results.PlumeLen = {500, 500, 700, kBeyond, kBeyond, 1066.6666666666667, 1};
    results.PlumeArea = {1e5, 1e5, 2e5, 2e5, 2e5, 1.5e5, 0};
    results.notCompleted = {{3, RealisationStatus::BeyondDomain, "Plume has reached the end of the domain"},
                            {4, RealisationStatus::Stopped, std::string("No COC in \xff zone")}};

    const json j = UncertaintyJson(settings, results, false);
    EXPECT_EQ(j["command"], "uncertainty");
    EXPECT_EQ(j["runs"], 4);
    EXPECT_EQ(j["seed"], 7);
    EXPECT_EQ(j["sampling"], "latin-hypercube");
    EXPECT_EQ(j["solution"], "exact");
    EXPECT_EQ(j["completed"], 2);
    EXPECT_EQ(j["beyondDomain"], 1);
    EXPECT_EQ(j["stopped"], 1);
    EXPECT_EQ(j["failed"], 0);
    EXPECT_EQ(j["cancelled"], 0);
    EXPECT_EQ(j["domainLength"], 2000);
    EXPECT_FALSE(j.contains("Le"));  // COC only
    EXPECT_EQ(j["PlumeLen"]["P90"], json::parse(R"({"greaterThan": 2000})"));
    EXPECT_EQ(j["PlumeArea"]["P50"], 2e5);
    EXPECT_EQ(j["receptor"], json::parse(R"({"distance": 5000, "probability": null})"));
    ASSERT_EQ(j["notCompleted"].size(), 2u);
    EXPECT_EQ(j["notCompleted"][0],
              json::parse(R"({"realisation": 3, "status": "beyond domain",
                              "reason": "Plume has reached the end of the domain"})"));
    EXPECT_EQ(j["notCompleted"][1]["realisation"], 4);
    // A reason that is not UTF-8 is escaped, so the document can be written at all.
    EXPECT_NO_THROW(j.dump());

    settings.receptorDistance.reset();
    results.beyondDomain = 0;
    const json twoZone = UncertaintyJson(settings, results, true);
    EXPECT_TRUE(twoZone.contains("Le"));
    EXPECT_FALSE(twoZone.contains("receptor"));
    EXPECT_FALSE(twoZone.contains("domainLength"));
}

}  // namespace
}  // namespace kestrava
