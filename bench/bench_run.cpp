// Whole requests as the user starts them: the default two-zone Run (searches, area and the plume
// workbook) on a thread new to oneTBB's pool (as `kestrava-cli run`) and on one in it, and the
// centerline profile request after it. bench_process times whole kestrava-cli processes.
#include "core/Frontend.h"
#include "core/MainWindowInputs.h"
#include "run/RunRequest.h"

#include "ScratchFolder.h"

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrava {
namespace {

// The main window just loaded with its default texts, on a scratch application folder.
struct LoadedWindow {
    LoadedWindow() { LoadMainWindow(session, in); }

    bench::ScratchFolder folder;
    RunState rs;
    SilentFrontend ui;
    Session session{rs, ui, folder.path};
    const MainWindowInputs in = MainWindowInputs::defaults();
};

void BM_DefaultRunWithPlumeWorkbook(benchmark::State& state)
{
    LoadedWindow w;
    for (auto _ : state) {
        if (RunRequest(w.session, w.in) != RunOutcome::Completed)
            state.SkipWithError("the default run did not complete");
        benchmark::DoNotOptimize(w.rs.PlumeArea);
    }
    state.counters["target"] = 5;  // ms on this 2-core machine
}
BENCHMARK(BM_DefaultRunWithPlumeWorkbook)->Unit(benchmark::kMillisecond);

// The same run on a thread that already works with oneTBB's pool (the desktop's run thread after
// its first run): the plume grid's columns go to every core.
void BM_DefaultRunWithPlumeWorkbookInThePool(benchmark::State& state)
{
    LoadedWindow w;
    tbb::task_arena arena;
    arena.execute([&] {
        for (auto _ : state) {
            if (RunRequest(w.session, w.in) != RunOutcome::Completed)
                state.SkipWithError("the default run did not complete");
            benchmark::DoNotOptimize(w.rs.PlumeArea);
        }
    });
    state.counters["target"] = 5;  // ms on this 2-core machine
}
BENCHMARK(BM_DefaultRunWithPlumeWorkbookInThePool)->Unit(benchmark::kMillisecond);

void BM_ProfileRequestAfterDefaultRun(benchmark::State& state)
{
    LoadedWindow w;
    if (RunRequest(w.session, w.in) != RunOutcome::Completed)
        state.SkipWithError("the default run did not complete");
    for (auto _ : state) {
        if (ConcVsDistanceRequest(w.session, w.in) != RunOutcome::Completed)
            state.SkipWithError("the profile request did not complete");
    }
}
BENCHMARK(BM_ProfileRequestAfterDefaultRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrava
