// Calibration against monitoring wells: a two-parameter fit (the COC's rate and the longitudinal
// dispersivity) to a dozen wells, from a start a factor 3 away, with its intervals, correlation
// and residuals, by Domenico's solution (target: 50 ms or less) and by the exact one (2 s or less).
#include "model/fit/WellCalibration.h"
#include "support/WellSite.h"

#include <benchmark/benchmark.h>

namespace kestrava {
namespace {

// Twelve wells with a fixed scatter, so the fit ends on residuals as a real one does.
WellCalibrationRequest twelveWells(bool exact)
{
    WellCalibrationRequest request;
    request.site = testing::wellSite();
    request.wells = testing::wellsOf(request.site, exact, 12, testing::WellScatter::Alternating);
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
