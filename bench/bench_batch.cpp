// A multiple-dataset run of 10,000 generated sites, from reading the batch file to output.txt
// and "OutMult.xlsx": the default site with velocity, dispersivities, concentrations and decay
// rates varied over realistic ranges (no source decay), two-zone model, first-order decay.
// Argument: the number of datasets computed at the same time (0: one per core).
#include "batch/BatchRunner.h"
#include "core/Frontend.h"

#include "GeneratedBatch.h"
#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kestrava {
namespace {

using bench::ScratchFolder;

// Counts the messages a batch shows: the generated sites should need none.
class CountingFrontend : public SilentFrontend {
public:
    void handle(const FrontendEvent& e) override { messages += needsAnswer(e) ? 1 : 0; }
    int messages = 0;
};

void BM_TwoZoneBatchOf10000(benchmark::State& state)
{
    constexpr int kDatasets = 10000;
    ScratchFolder folder;
    const BatchRequest request{bench::writeGeneratedBatch(folder.path, kDatasets).string(), "1000000"};
    RunState rs;
    rs.EthOrder = 1;
    rs.CocOrder = 1.0f;
    rs.RunMode = kRunTwoZone;
    CountingFrontend ui;
    Session session{rs, ui, folder.path};
    const BatchExecution execution{static_cast<unsigned>(state.range(0))};
    for (auto _ : state)
        RunBatchTwoZone(session, request, execution);
    if (!std::filesystem::exists(folder.path / "OutMult.xlsx"))
        state.SkipWithError("no results workbook");
    state.counters["messages"] = ui.messages;
    state.SetItemsProcessed(state.iterations() * kDatasets);
}
BENCHMARK(BM_TwoZoneBatchOf10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace kestrava
