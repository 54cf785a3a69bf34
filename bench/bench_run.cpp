// Whole requests as the user starts them: the default two-zone Run (searches, area and the plume
// workbook) and the centerline profile request after it.
#include "core/Frontend.h"
#include "core/MainWindowInputs.h"
#include "run/RunRequest.h"

#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrava {
namespace {

using bench::ScratchFolder;

void BM_DefaultRunWithPlumeWorkbook(benchmark::State& state)
{
    ScratchFolder folder;
    RunState rs;
    SilentFrontend ui;
    Session session{rs, ui, folder.path};
    const MainWindowInputs in = MainWindowInputs::defaults();
    LoadMainWindow(session, in);
    for (auto _ : state) {
        if (RunRequest(session, in) != RunOutcome::Completed)
            state.SkipWithError("the default run did not complete");
        benchmark::DoNotOptimize(rs.PlumeArea);
    }
}
BENCHMARK(BM_DefaultRunWithPlumeWorkbook)->Unit(benchmark::kMillisecond);

void BM_ProfileRequestAfterDefaultRun(benchmark::State& state)
{
    ScratchFolder folder;
    RunState rs;
    SilentFrontend ui;
    Session session{rs, ui, folder.path};
    const MainWindowInputs in = MainWindowInputs::defaults();
    LoadMainWindow(session, in);
    if (RunRequest(session, in) != RunOutcome::Completed)
        state.SkipWithError("the default run did not complete");
    for (auto _ : state) {
        if (ConcVsDistanceRequest(session, in) != RunOutcome::Completed)
            state.SkipWithError("the profile request did not complete");
    }
}
BENCHMARK(BM_ProfileRequestAfterDefaultRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrava
