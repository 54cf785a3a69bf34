// A multiple-dataset run of 10,000 generated sites, from reading the batch file to output.txt
// and "OutMult.xlsx": the default site with velocity, dispersivities, concentrations and decay
// rates varied over realistic ranges (no source decay), two-zone model, first-order decay.
// Argument: the number of datasets computed at the same time (0: one per core).
#include "batch/BatchRunner.h"
#include "core/Frontend.h"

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
    void showMessage(const Message&) override { ++messages; }
    int messages = 0;
};

std::filesystem::path writeGeneratedBatch(const std::filesystem::path& folder, int count)
{
    std::mt19937 random(20240611);
    auto between = [&](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    const auto path = folder / "generated.csv";
    std::ofstream out(path, std::ios::binary);
    out << count << ",Site,K,n,i,ax,ay,az,Zs,Ys,C0 ethanol,threshold,rate ethanol,R ethanol,C0 COC,MCL,"
                    "rate COC,R COC,col spacing,row spacing,Ks,time\r\n";
    char line[512];
    for (int n = 1; n <= count; ++n) {
        const double ax = between(10, 20);
        std::snprintf(line, sizeof line,
                      "\"Site %d\",%.0f,0.2,0.005,%.2f,%.3f,0.0001,10,100,%.0f,3,%.2f,1,%.1f,0.005,%.2f,1,10,5,0,100\r\n",
                      n, between(2500, 5000), ax, ax / between(8, 12), between(2000, 6000), between(4, 6),
                      between(50, 150), between(1.8, 3));
        out << line;
    }
    return path;
}

void BM_TwoZoneBatchOf10000(benchmark::State& state)
{
    constexpr int kDatasets = 10000;
    ScratchFolder folder;
    const BatchRequest request{writeGeneratedBatch(folder.path, kDatasets).string(), "1000000"};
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
    state.counters["target"] = 250;  // ms on this 2-core machine
    state.SetItemsProcessed(state.iterations() * kDatasets);
}
BENCHMARK(BM_TwoZoneBatchOf10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace kestrava
