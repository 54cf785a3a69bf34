// The transport model alone: one evaluation of Erfc and of each point solution, the default
// two-zone computation (ethanol scan to 198 ft, COC scan from Cv to 697 ft, area on the 10 ft x
// 5 ft grid), a length scan through the whole default domain of 1,000,000 ft that never reaches
// its target (and its first 4096 ft, which one thread scans alone), and the area count on the default
// grid and on a 1 ft x 1 ft grid of the default plume (698 x 301 cells).
//
// The argument of the scan and area benchmarks is the number of threads (0: every core). The
// counter "target" is the time this 2-core machine should reach, in the benchmark's unit; the
// per-point figures (items_per_second) compare with BM_Exp, the cost of one standard exp.
#include "core/Frontend.h"
#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "model/solutions/ErrorFunction.h"
#include "model/solutions/Exponential.h"
#include "model/solutions/DecayConstants.h"
#include "model/solutions/LaneKernels.h"
#include "model/plume/PlumeArea.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/Searches.h"
#include "model/plume/SourceDecay.h"
#include "model/plume/TwoZoneChain.h"
#include "run/ReadInputs.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <vector>

namespace kestrava {
namespace {

// The run state as the main window's default texts leave it, read the way a Run reads them.
RunState defaultState()
{
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    rs.SimTime = 100;  // steady state
    return rs;
}

// The steps of the default two-zone run that compute (no workbook).
void twoZoneComputation(RunState& rs, Frontend& ui)
{
    FindEthanolZone(rs, ui, EthanolDecay(rs));
    CheckZone2SourceDecay(rs, ui, rs.Le, rs.C0Coc, 0);
    FindSecondZone(rs, ui);
    ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
}

// Runs the benchmark's loop body with the threads its argument allows (0: the default arena).
template <class F>
void withThreads(const benchmark::State& state, F f)
{
    const int threads = static_cast<int>(state.range(0));
    if (threads == 0) {
        f();
        return;
    }
    const tbb::global_control allow(tbb::global_control::max_allowed_parallelism, threads);
    tbb::task_arena arena(threads);
    arena.execute(f);
}

// One exponential at a time over the exponents the Erfc fit meets (-800..0).
template <class Exp>
void exponentLoop(benchmark::State& state, Exp&& exponential)
{
    double x = -0.01;
    for (auto _ : state) {
        benchmark::DoNotOptimize(exponential(x));
        x = x > -780 ? x - 3.7 : -0.01;
    }
}

// The standard exp, the unit of the figures below.
void BM_Exp(benchmark::State& state)
{
    exponentLoop(state, [](double x) { return std::exp(x); });
}
BENCHMARK(BM_Exp);

// The model's own exponential (Exponential.h), over the same arguments.
void BM_ModelExponential(benchmark::State& state)
{
    exponentLoop(state, [](double x) { return detail::exponential(x); });
}
BENCHMARK(BM_ModelExponential);

// The argument of the benchmarks below: the instruction set of the model's loops (0 SSE2,
// 1 AVX2, 2 AVX-512); skipped where the machine lacks it.
bool useInstructionSet(benchmark::State& state)
{
    const auto set = static_cast<detail::InstructionSet>(state.range(0));
    if (!detail::isAvailable(set)) {
        state.SkipWithError("this machine lacks the instruction set");
        return false;
    }
    detail::limitInstructionSet(set);
    state.SetLabel(detail::nameOf(set));
    return true;
}

// The exponential lane by lane over 4096 Erfc exponents.
void BM_ExponentialLanes(benchmark::State& state)
{
    if (!useInstructionSet(state))
        return;
    std::vector<double> x(4096);
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = -0.01 - 0.19 * static_cast<double>(k);
    std::vector<double> r(x.size());
    for (auto _ : state) {
        detail::exponentialsOf(detail::widestInstructionSet(), x, r);
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(x.size()));
    detail::limitInstructionSet(detail::InstructionSet::Avx512);
}
BENCHMARK(BM_ExponentialLanes)->DenseRange(0, 2);

void BM_Erfc(benchmark::State& state)
{
    double x = 0.01;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Erfc(x));
        x = x < 6 ? x + 0.37 : -5.9;
    }
}
BENCHMARK(BM_Erfc);

void BM_ConcFirstOrder(benchmark::State& state)
{
    double x = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ConcFirstOrder(Transport{91.25f, 91.25f, 15, 1.5f, 0.0001f, 100}, Source{100, 10, 0},
                           FirstOrderDecay{2.26f}, Point{x, 5, 0}, 100));
        x = x < 900 ? x + 1 : 1;
    }
}
BENCHMARK(BM_ConcFirstOrder);

void BM_ConcZeroOrder(benchmark::State& state)
{
    double x = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ConcZeroOrder(Transport{91.25f, 91.25f, 15, 1.5f, 0.0001f, 100}, Source{100, 10, 0}, ZeroOrderDecay{2},
                          Point{x, 5, 0}, 100));
        x = x < 900 ? x + 1 : 1;
    }
}
BENCHMARK(BM_ConcZeroOrder);

void BM_DefaultTwoZoneComputation(benchmark::State& state)
{
    RunState rs = defaultState();
    SilentFrontend ui;
    for (auto _ : state) {
        twoZoneComputation(rs, ui);
        if (rs.Le != 198 || rs.PlumeLen != 697)
            state.SkipWithError("not the default plume");
        benchmark::DoNotOptimize(rs.PlumeArea);
    }
    state.counters["target"] = 50;
}
BENCHMARK(BM_DefaultTwoZoneComputation)->Unit(benchmark::kMicrosecond);

void BM_ScanWholeDomainWithoutReachingTarget(benchmark::State& state)
{
    // A COC that does not degrade, 100,000 years after release: still 1 mg/L at 1,000,000 ft.
    RunState rs = defaultState();
    SilentFrontend ui;
    withThreads(state, [&] {
        for (auto _ : state) {
            FindLengthFirstOrder(rs, ui, rs.RCoc, 100000, 0, rs.C0Coc, rs.CocMCL, 0);
            if (rs.PlumeLen != 0)
                state.SkipWithError("the scan reached its target");
        }
    });
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.counters["target"] = 3;
}
BENCHMARK(BM_ScanWholeDomainWithoutReachingTarget)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first 4096 ft of a scan run on the calling thread alone. The scan passes over the stretches
// it proves to stay above the target, so this is far less than 4096 evaluations.
void BM_ScanFirst4096FeetOnOneThread(benchmark::State& state)
{
    RunState rs = defaultState();
    rs.DomainLen = 4096;
    SilentFrontend ui;
    for (auto _ : state)
        FindLengthFirstOrder(rs, ui, rs.RCoc, 100000, 0, rs.C0Coc, rs.CocMCL, 0);
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ScanFirst4096FeetOnOneThread)->Unit(benchmark::kMicrosecond);

// The cost of one centre-line point, a block of distances at a time as a scan evaluates the feet it
// cannot pass over, at each instruction set: what the vector unit's width gives.
void BM_CenterlinePointsByInstructionSet(benchmark::State& state)
{
    if (!useInstructionSet(state))
        return;
    const RunState rs = defaultState();
    const auto set = static_cast<detail::InstructionSet>(state.range(0));
    const int lanes = detail::centerlineBlockLanes(set);
    const detail::FirstOrderConstants c =
        detail::constantsOf(TransportOf(rs, rs.RCoc, 100000), SourceOf(rs, 0), FirstOrderDecay{0}, rs.C0Coc);
    double x[detail::kMaxCenterlineBlockLanes];
    double conc[detail::kMaxCenterlineBlockLanes];
    for (auto _ : state) {
        for (double first = 1; first + lanes <= 4097; first += lanes) {
            for (int k = 0; k < lanes; ++k)
                x[k] = first + k;
            if (!detail::centerlineBlock(set, c, x, conc))
                state.SkipWithError("a block left the plain path");
            benchmark::DoNotOptimize(conc);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4096);
    detail::limitInstructionSet(detail::InstructionSet::Avx512);
}
BENCHMARK(BM_CenterlinePointsByInstructionSet)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The area count of the default run alone, on its 10 ft x 5 ft grid (71 x 61 cells), after the
// scans that give its length: the part of the default computation a grid column's count takes.
void BM_AreaOnDefaultGrid(benchmark::State& state)
{
    RunState rs = defaultState();
    SilentFrontend ui;
    twoZoneComputation(rs, ui);
    for (auto _ : state) {
        ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
        if (rs.PlumeArea != 174400)
            state.SkipWithError("not the default area");
    }
    state.SetItemsProcessed(state.iterations() * 71 * 61);
}
BENCHMARK(BM_AreaOnDefaultGrid)->Unit(benchmark::kMicrosecond);

// The COC-only length and area of the default site from one source (range 0: the rectangle's
// own path) and from three zones of the same outer width and inner concentration (range 1: the
// zones' path, one Erfc pair per zone and cell, no lanes).
void BM_CocOnlyLengthAndArea(benchmark::State& state)
{
    RunState rs = defaultState();
    rs.RunMode = kRunCocOnlyArea;
    if (state.range(0) == 1)
        rs.Zones = {{20, 100}, {60, 20}, {100, 2}};
    SilentFrontend ui;
    for (auto _ : state) {
        FindLength(rs, ui, rs.RCoc, rs.SimTime, CocDecay(rs), rs.C0Coc, rs.CocMCL, 0);
        ComputeCocOnlyArea(rs, ui, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    }
    state.SetLabel(state.range(0) == 1 ? "three zones" : "one source");
}
BENCHMARK(BM_CocOnlyLengthAndArea)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AreaOnOneFootGrid(benchmark::State& state)
{
    RunState rs = defaultState();
    SilentFrontend ui;
    twoZoneComputation(rs, ui);
    rs.ColSp = 1;
    rs.RowSp = 1;
    withThreads(state, [&] {
        for (auto _ : state) {
            ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
            benchmark::DoNotOptimize(rs.PlumeArea);
        }
    });
    state.SetItemsProcessed(state.iterations() * 698 * 301);
    state.counters["target"] = 0.6;
}
BENCHMARK(BM_AreaOnOneFootGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrava
