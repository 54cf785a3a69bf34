// Uncertainty runs: 10,000 Latin hypercube realisations of the default two-zone site (Le, plume
// length and area of each, Domenico's solution) with the conductivity, longitudinal
// dispersivity and the COC's rate uncertain, on every core.
#include "run/ProjectFile.h"
#include "run/UncertaintyRun.h"

#include <benchmark/benchmark.h>

namespace kestrava {
namespace {

void BM_Uncertainty10000DefaultTwoZone(benchmark::State& state)
{
    const Project project = projectFromJson(R"({"format": "kestrava-project", "version": 1,
        "uncertainty": {"runs": 10000, "seed": 1, "sampling": "latin-hypercube", "distributions": {
          "txtK": {"type": "log-uniform", "min": 1150, "max": 11500},
          "txtalfax": {"type": "triangular", "min": 5, "mode": 15, "max": 40},
          "txtCOCLamda": {"type": "log-normal", "mu": 0.8, "sigma": 0.3, "min": 0.01}}}})", "benchmark");
    for (auto _ : state) {
        const UncertaintyResults r = RunUncertaintyProject(project);
        benchmark::DoNotOptimize(r.PlumeArea.P50);
        state.counters["completed"] = r.completed;
    }
}
BENCHMARK(BM_Uncertainty10000DefaultTwoZone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kestrava
