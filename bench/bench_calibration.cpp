// Calibration against monitoring wells: a two-parameter fit (the COC's rate and the longitudinal
// dispersivity) to a dozen wells, from a start a factor 3 away, with its intervals, correlation
// and residuals, by Domenico's solution (target: 50 ms or less) and by the exact one (2 s or less).
#include "model/fit/WellCalibration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrava {
namespace {

RunState benchSite()
{
    RunState rs;
    rs.Vel = 100;
    rs.RCoc = 1.25f;
    rs.AlfaX = 20;
    rs.AlfaY = 2;
    rs.AlfaZ = 0.5f;
    rs.SimTime = 100;
    rs.Ys = 50;
    rs.Zs = 10;
    rs.LamdaCoc = 1.5f;
    rs.C0Coc = 10;
    rs.CocOrder = 1;
    rs.DomainLen = 2000;
    rs.RunMode = kRunCocOnlyConcentration;
    return rs;
}

// Twelve wells at 20..240 ft, on and off the centre line, at 3, 5 and 8 yr, with a fixed
// log-normal scatter (±0.1 in log10), so the fit ends on residuals as a real one does.
WellCalibrationRequest twelveWells(bool exact)
{
    WellCalibrationRequest request;
    const RunState truth = benchSite();
    const double offsets[] = {0, 8, -15};
    const double times[] = {3, 5, 8};
    for (int i = 0; i < 12; ++i) {
        Well w;
        w.name = "MW-" + std::to_string(i + 1);
        w.x = 20.0 * (i + 1);
        w.y = offsets[i % 3];
        w.time = times[i % 3];
        w.concentration = WellConcentration(truth, w, exact) * std::pow(10.0, i % 2 == 0 ? 0.1 : -0.1);
        request.wells.push_back(w);
    }
    request.site = truth;
    request.site.LamdaCoc = 4.5f;
    request.site.AlfaX = 20.0f / 3;
    request.parameters = {FitParameter::CocDecayRate, FitParameter::AlphaX};
    request.exact = exact;
    return request;
}

void BM_CalibrateTwoInputsTwelveWells(benchmark::State& state)
{
    const WellCalibrationRequest request = twelveWells(state.range(0) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(CalibrateToWells(request));
    state.SetLabel(state.range(0) == 1 ? "exact" : "domenico");
}
BENCHMARK(BM_CalibrateTwoInputsTwelveWells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrava
