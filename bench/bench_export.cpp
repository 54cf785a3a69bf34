// The workbook exports on the default run's state: the plume grid (91 x 46 point solutions and
// the 91 x 91 workbook), the centerline profile, the profile reset, and the writer alone on a
// grid-sized sheet (cells in any order, and in sheet order) to show where the time goes.
#include "core/Frontend.h"
#include "core/MainWindowInputs.h"
#include "export/ConcVsDistanceExport.h"
#include "export/PlumeGridExport.h"
#include "export/Workbook.h"
#include "run/RunRequest.h"

#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrava {
namespace {

using bench::ScratchFolder;

// A session whose run state holds the default two-zone run (Le 198, Cv 4498.43, PlumeLen 697).
struct DefaultRun {
    ScratchFolder folder;
    RunState rs;
    SilentFrontend ui;
    Session session{rs, ui, folder.path};
    bool completed = false;

    DefaultRun()
    {
        const MainWindowInputs in = MainWindowInputs::defaults();
        LoadMainWindow(session, in);
        completed = RunRequest(session, in) == RunOutcome::Completed;
    }
};

void BM_TwoZoneGridExport(benchmark::State& state)
{
    DefaultRun run;
    if (!run.completed)
        state.SkipWithError("the default run did not complete");
    RunState& rs = run.rs;
    for (auto _ : state)
        ExportTwoZoneGrid(run.session, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen);
}
BENCHMARK(BM_TwoZoneGridExport)->Unit(benchmark::kMillisecond);

void BM_CocOnlyGridExport(benchmark::State& state)
{
    DefaultRun run;
    RunState& rs = run.rs;
    for (auto _ : state)
        ExportCocOnlyGrid(run.session, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * 504);
}
BENCHMARK(BM_CocOnlyGridExport)->Unit(benchmark::kMillisecond);

void BM_ProfileExport(benchmark::State& state)
{
    DefaultRun run;
    if (!run.completed)
        state.SkipWithError("the default run did not complete");
    RunState& rs = run.rs;
    for (auto _ : state)
        ExportConcVsDistance(run.session, rs.SimTime, rs.C0Coc, rs.Cv, 0, rs.PlumeLen, rs.Le);
}
BENCHMARK(BM_ProfileExport)->Unit(benchmark::kMillisecond);

void BM_ProfileReset(benchmark::State& state)
{
    ScratchFolder folder;
    for (auto _ : state)
        ResetConcVsDistanceWorkbook(folder.path);
}
BENCHMARK(BM_ProfileReset)->Unit(benchmark::kMillisecond);

// The writer alone: 92 x 92 numbers, a third of them coloured, saved and renamed; column by column
// into the cell buffer, or row by row as the plume grid writes them, each cell going to the
// worksheet at once with no copy kept and no sort (the difference is the writer's own).
void writeSheetOfGridSize(const std::filesystem::path& file, WorkbookContent content)
{
    const bool rowByRow = content == WorkbookContent::CellsInSheetOrder;
    WorkbookWriter book(file, content);
    const auto filled = book.addStyle({.fill = 0xC0504D, .numberFormat = ";;;"});
    const auto clear = book.addStyle({.fill = std::nullopt, .numberFormat = ";;;"});
    for (int outer = 1; outer <= 92; ++outer)
        for (int inner = 1; inner <= 92; ++inner) {
            const int row = rowByRow ? outer : inner;
            const int column = rowByRow ? inner : outer;
            book.setNumber(row, column, row * 0.1 + column, (row + column) % 3 == 0 ? filled : clear);
        }
    book.save();
}

void BM_WorkbookOfGridSize(benchmark::State& state)
{
    ScratchFolder folder;
    for (auto _ : state)
        writeSheetOfGridSize(folder.path / "Grid.xlsx", WorkbookContent::Cells);
}
BENCHMARK(BM_WorkbookOfGridSize)->Unit(benchmark::kMillisecond);

void BM_WorkbookOfGridSizeInSheetOrder(benchmark::State& state)
{
    ScratchFolder folder;
    for (auto _ : state)
        writeSheetOfGridSize(folder.path / "Grid.xlsx", WorkbookContent::CellsInSheetOrder);
}
BENCHMARK(BM_WorkbookOfGridSizeInSheetOrder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrava
