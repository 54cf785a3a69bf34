// The exact rectangular-source solution: one point evaluation of the default COC plume (steady
// state, 100 yr) along the centre line and off it.
#include "model/ExactSolution.h"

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

}  // namespace
}  // namespace kestrava
