// The exact rectangular-source solution against numbers from outside the code: the published
// example of the exact-solution spreadsheet (data/bioscreen-at-example.json, with its source),
// 30-digit mpmath values (data/exact-reference.json, written by exact_reference.py), and
// Domenico's solution where it is exact (one dimension: both transverse factors are 2).
#include "model/exact/ExactSolution.h"

#include "model/solutions/PointSolution.h"

#include "RunErrorMatchers.h"

#include "support/ReferenceData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace kestrava {
namespace {

double relative(double value, double reference) { return std::fabs(value - reference) / std::fabs(reference); }

// Every published value of at least 1e-4 mg/L, within 1e-3 relative (the spreadsheet prints its
// integral to about four digits); x = 0 is the source plane and matches exactly.
TEST(ExactSolution, ReproducesThePublishedExample)
{
    const nlohmann::json data = testing::referenceData("bioscreen-at-example.json");
    const nlohmann::json& in = data["inputs"];
    const double R = in["retardation"];
    ExactSite site;
    site.vp = in["seepage_velocity_ft_per_yr"].get<double>() / R;
    site.ax = in["alpha_x_ft"];
    site.ay = in["alpha_y_ft"];
    site.az = in["alpha_z_ft"];
    site.Ys = in["source_width_ft"];
    site.Zs = in["source_thickness_ft"];
    site.C0 = in["source_concentration_mg_per_L"];

    int compared = 0;
    for (const auto& [caseName, caseInputs] : in["cases"].items()) {
        site.lambda = caseInputs["first_order_rate_per_yr"];
        const nlohmann::json& table = data["concentration"][caseName];
        for (std::size_t it = 0; it < data["t_yr"].size(); ++it) {
            site.t = data["t_yr"][it];
            const ExactSolution exact(site);
            for (std::size_t iy = 0; iy < data["y_ft"].size(); ++iy) {
                for (std::size_t ix = 0; ix < data["x_ft"].size(); ++ix) {
                    const double published = table[it][iy][ix];
                    const double x = data["x_ft"][ix];
                    const double y = data["y_ft"][iy];
                    const double c = exact.concentration(x, y, 0);
                    SCOPED_TRACE(caseName + " t=" + std::to_string(site.t) + " x=" + std::to_string(x) +
                                 " y=" + std::to_string(y));
                    if (x == 0) {
                        EXPECT_EQ(c, published);
                    } else if (published >= 1e-4) {
                        EXPECT_LT(relative(c, published), 1e-3) << c << " vs " << published;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 200);
}

TEST(ExactSolution, MeetsItsAccuracyAgainstThirtyDigitValues)
{
    const nlohmann::json data = testing::referenceData("exact-reference.json");
    for (const nlohmann::json& v : data["values"]) {
        const nlohmann::json& s = data["sites"][v["site"].get<std::string>()];
        const ExactSite site{s["vp"], s["ax"], s["ay"], s["az"], s["t"], s["lambda"], s["Ys"], s["Zs"], s["C0"], s["Ks"]};
        const double c = ExactSolution(site).concentration(v["x"], v["y"], v["z"]);
        EXPECT_LT(relative(c, v["C"]), 1e-8) << v.dump() << " gives " << c;
    }
}

// Domenico's solution with both transverse factors 2 is the exact one-dimensional solution; the
// two then differ only by the Erfc fit of the point solutions (1.2e-7 per evaluation).
struct OneDimensionalCase {
    const char* name;
    float ay, az, Ys, Zs, t, lambda, Ks;
};

class ExactOneDimensionalLimit : public ::testing::TestWithParam<OneDimensionalCase> {};

TEST_P(ExactOneDimensionalLimit, AgreesWithDomenico)
{
    const OneDimensionalCase& k = GetParam();
    const float vp = 91.25f, ax = 15;
    const double C0 = 100;
    int compared = 0;
    for (double x = 1; x <= 3000; x += 37) {
        const Transport tr{vp, vp, ax, k.ay, k.az, k.t};
        const Source source{k.Ys, k.Zs, k.Ks};
        const double domenico = ConcFirstOrder(tr, source, FirstOrderDecay{k.lambda}, Point{x, 0, 0}, C0);
        const double exact = ExactConcFirstOrder(tr, source, FirstOrderDecay{k.lambda}, Point{x, 0, 0}, C0);
        if (domenico < 1e-6 * C0)
            break;  // the fit's relative accuracy is lost in the far tail
        EXPECT_LT(relative(exact, domenico), 2e-6) << "x = " << x << ": exact " << exact << ", Domenico " << domenico;
        ++compared;
    }
    EXPECT_GT(compared, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactOneDimensionalLimit,
    ::testing::Values(OneDimensionalCase{"WideThickSourceSteady", 1.5f, 0.0001f, 1e7f, 1e7f, 100, 0.05f, 0},
                      OneDimensionalCase{"WideThickSourceTransient", 1.5f, 0.5f, 1e7f, 1e7f, 5, 0.1f, 0},
                      OneDimensionalCase{"TinyTransverseDispersion", 1e-6f, 1e-6f, 100, 10, 10, 0.2f, 0},
                      OneDimensionalCase{"DecayingSource", 1e-6f, 1e-6f, 100, 10, 8, 0.3f, 0.1f},
                      OneDimensionalCase{"NoBiodegradation", 1e-6f, 1e-6f, 100, 10, 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExactSolution, IsEvenInYAndZAndZeroOutsideTheSourcePlane)
{
    const ExactSolution exact({91.25, 15, 1.5, 0.1, 10, 0.5, 100, 10, 100, 0});
    EXPECT_EQ(exact.concentration(120, 35, 2), exact.concentration(120, -35, -2));
    EXPECT_EQ(exact.concentration(0, 0, 0), 100.0);
    EXPECT_EQ(exact.concentration(0, 50, 0), 50.0);  // on the source's edge
    EXPECT_EQ(exact.concentration(0, 51, 0), 0.0);
    EXPECT_EQ(ExactSolution({91.25, 15, 1.5, 0.1, 0, 0.5, 100, 10, 100, 0}).concentration(10, 0, 0), 0.0);
}

// Towards the source plane the solution tends to the source's own value: C0 inside, half of it on
// the edge, nothing outside (the 30-digit table checks x down to 1e-6 ft; below that a fault
// shows as a refusal or a wrong limit, e.g. 0 once x² underflows).
TEST(ExactSolution, TendsToTheSourcePlaneValue)
{
    const ExactSolution exact({91.25, 15, 1.5, 0.0001, 100, 2.26, 100, 10, 100, 0});
    for (double x : {1e-300, 1e-100, 1e-30, 1e-12}) {
        SCOPED_TRACE("x = " + std::to_string(x));
        EXPECT_NEAR(exact.concentration(x, 0, 0), 100.0, 1e-9);
        EXPECT_NEAR(exact.concentration(x, 50, 0), 50.0, 1e-9);
        EXPECT_NEAR(exact.concentration(x, 0, 10), 50.0, 1e-9);
        EXPECT_LT(exact.concentration(x, 51, 0), 1e-10);
    }
}

TEST(ExactSolution, RefusesWhatItCannotCompute)
{
    const ExactSite site{91.25, 15, 1.5, 0.1, 10, 0.5, 100, 10, 100, 0};
    EXPECT_RUN_ERROR(ExactSolution(site).concentration(-1, 0, 0), 5);
    EXPECT_RUN_ERROR(ExactSolution(site).concentration(NAN, 0, 0), 5);
    ExactSite still = site;
    still.vp = 0;
    EXPECT_RUN_ERROR(ExactSolution{still}, 11);
    ExactSite noDispersion = site;
    noDispersion.ax = 0;
    EXPECT_RUN_ERROR(ExactSolution{noDispersion}, 11);
    ExactSite negative = site;
    negative.ay = -1;
    EXPECT_RUN_ERROR(ExactSolution{negative}, 5);
}

}  // namespace
}  // namespace kestrava
