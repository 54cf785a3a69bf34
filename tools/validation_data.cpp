// kestrava-validation-data: the numbers of docs/validation.md as JSON on standard output, for
// scripts/validation_figures.py to draw and tabulate:
//   - the published example of the exact-solution spreadsheet (tests/model/data/
//     bioscreen-at-example.json) beside the exact solution at the same points;
//   - Domenico's solution against the exact one along the centre line of that example and of the
//     main window's default COC plume.
// Usage: kestrava-validation-data EXAMPLE.json
#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "model/exact/ExactSolution.h"
#include "model/solutions/PointSolution.h"
#include "run/ReadInputs.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

namespace {

using namespace kestrava;
using nlohmann::json;

// Domenico and exact at x = 1 ... xMax ft on the centre line, every `step` ft.
json centerline(float v, float R, float ax, float ay, float az, float t, float lambda, float Ys, float Zs, double C0,
                double xMax, double step)
{
    const float vp = v / R;
    const ExactSolution exact({vp, ax, ay, az, t, lambda, Ys, Zs, C0, 0});
    json rows = json::array();
    for (double x = step; x <= xMax; x += step)
        rows.push_back({{"x", x},
                        {"domenico", ConcFirstOrder(Transport{v, vp, ax, ay, az, t}, Source{Ys, Zs, 0},
                                                    FirstOrderDecay{lambda}, Point{x, 0, 0}, C0)},
                        {"exact", exact.concentration(x, 0, 0)}});
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: kestrava-validation-data EXAMPLE.json\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "kestrava-validation-data: cannot read " << argv[1] << '\n';
        return 1;
    }
    const json example = json::parse(in);
    const json& inputs = example["inputs"];
    const double R = inputs["retardation"];
    ExactSite site;
    site.vp = inputs["seepage_velocity_ft_per_yr"].get<double>() / R;
    site.ax = inputs["alpha_x_ft"];
    site.ay = inputs["alpha_y_ft"];
    site.az = inputs["alpha_z_ft"];
    site.Ys = inputs["source_width_ft"];
    site.Zs = inputs["source_thickness_ft"];
    site.C0 = inputs["source_concentration_mg_per_L"];

    json out;
    out["published"] = example;
    json& computed = out["exact_at_published_points"];
    for (const auto& [name, c] : inputs["cases"].items()) {
        site.lambda = c["first_order_rate_per_yr"];
        json byTime = json::array();
        for (double t : example["t_yr"]) {
            site.t = t;
            const ExactSolution exact(site);
            json byY = json::array();
            for (double y : example["y_ft"]) {
                json byX = json::array();
                for (double x : example["x_ft"])
                    byX.push_back(exact.concentration(x, y, 0));
                byY.push_back(byX);
            }
            byTime.push_back(byY);
        }
        computed[name] = byTime;
    }

    // The example at 5 years with its 10-year half-life, single-precision inputs as a run holds them.
    const float lambda = static_cast<float>(inputs["cases"]["lineardecay"]["first_order_rate_per_yr"].get<double>());
    out["example_centerline"] =
        centerline(inputs["seepage_velocity_ft_per_yr"].get<float>(), static_cast<float>(R), inputs["alpha_x_ft"].get<float>(),
                   inputs["alpha_y_ft"].get<float>(), inputs["alpha_z_ft"].get<float>(), 5, lambda,
                   inputs["source_width_ft"].get<float>(), inputs["source_thickness_ft"].get<float>(),
                   inputs["source_concentration_mg_per_L"].get<double>(), 1500, 10);

    // The main window's default COC-only plume, steady state.
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    out["default_centerline"] = centerline(rs.Vel, rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, 100, rs.LamdaCoc, rs.Ys,
                                           rs.Zs, rs.C0Coc, 800, 5);
    std::cout << out.dump(1) << '\n';
    return 0;
}
