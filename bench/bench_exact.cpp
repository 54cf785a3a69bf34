// The exact rectangular-source solution: one point evaluation of the default COC plume (steady
// state, 100 yr) along the centre line and off it, and the exact length search of the default
// COC-only plume (the first foot at or below 0.005 mg/L, about 510 ft), its area, and the
// default two-zone run with its area.
#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "model/exact/ExactPlume.h"
#include "model/exact/ExactSolution.h"
#include "run/ReadInputs.h"

#include <benchmark/benchmark.h>

namespace kestrava {
namespace {

void BM_ExactPointEvaluation(benchmark::State& state)
{
    const ExactSolution exact({91.25, 15, 1.5, 0.0001, 100, 2.26, 100, 10, 100, 0});
    const double y = static_cast<double>(state.range(0));
    double x = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(exact.concentration(x, y, 0));
        x = x < 700 ? x + 7 : 1;
    }
}
BENCHMARK(BM_ExactPointEvaluation)->Arg(0)->Arg(60);

void BM_ExactLengthSearchDefaultCocOnly(benchmark::State& state)
{
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    rs.SimTime = 100;
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExactFirstCrossing(coc, rs.DomainLen, rs.CocMCL));
}
BENCHMARK(BM_ExactLengthSearchDefaultCocOnly)->Unit(benchmark::kMillisecond);

void BM_ExactAreaDefaultCocOnly(benchmark::State& state)
{
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    rs.SimTime = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(ExactCocOnlyArea(rs).PlumeArea);
}
BENCHMARK(BM_ExactAreaDefaultCocOnly)->Unit(benchmark::kMillisecond);

// The default two-zone site up to its area: Le, Cl, Cv, the second zone's length and the area.
void BM_ExactTwoZoneDefault(benchmark::State& state)
{
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    rs.SimTime = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(ExactTwoZone(rs).PlumeArea);
}
BENCHMARK(BM_ExactTwoZoneDefault)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrava
