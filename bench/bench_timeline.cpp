// The plume over time: a 50-step series of the default two-zone site (each step a whole transient
// run: the ethanol zone, the COC's length, the area count, the receptor's concentration and mass
// discharge), from a month to the domain's travel time, on every core; and one step alone.
#include "model/plume/PlumeTimeline.h"
#include "run/PlumeOverTime.h"

#include <benchmark/benchmark.h>

namespace kestrava {
namespace {

// The default times up to the travel time of the 1,000,000 ft domain at 91.25 ft/yr.
const std::vector<double>& fiftyTimes()
{
    static const std::vector<double> times = DefaultTimelineTimes(1000000 / 91.25, 50);
    return times;
}

void BM_Timeline50StepsDefaultTwoZone(benchmark::State& state)
{
    const Project project;
    for (auto _ : state) {
        const TimelineResults r = RunPlumeTimeline(project, {fiftyTimes(), {}});
        benchmark::DoNotOptimize(r.steps.back().plumeArea);
    }
    state.counters["steps"] = static_cast<double>(fiftyTimes().size());
}
BENCHMARK(BM_Timeline50StepsDefaultTwoZone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimelineOneStepDefaultTwoZone(benchmark::State& state)
{
    const MainWindowInputs in = runInputsOf(Project{});
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateTimelineStep(in, true, 100, 10).plumeArea);
}
BENCHMARK(BM_TimelineOneStepDefaultTwoZone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrava
