// The plume figure workbook: the 91 x 91 mask with its distance and offset labels, the zone of
// each column, the grid spacings shown in the plume window, and a failure that leaves the
// previous workbook whole.
//
// Reference values: the default run's numbers (Le = 198 ft, PlumeLen = 697 ft, so the two-zone
// extent is 1.05 x 697 = 731.85 ft; COC only PlumeLen = 504 ft, extent 529.2 ft; PlotWidth = 300 ft
// at steady state). The grid spacings follow by hand: 731.85 / 90 = 8.1317 -> 8.13 ft,
// 300 / 45 = 6.667 -> 6.67 ft; COC only 529.2 / 90 = 5.88 -> 6 ft, 6.667 -> 7 ft.
#include "export/PlumeGridExport.h"
#include "export/PlumeGridLayout.h"

#include "support/DefaultRunState.h"
#include "OpenpyxlSheet.h"
#include "core/RunError.h"
#include "export/Workbook.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/SecondZone.h"
#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"
#include "support/WithThreads.h"

#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <numeric>
#include <set>
#include <thread>

namespace kestrava {
namespace {

using testing::RecordingFrontend;
using testing::TempFolder;

constexpr int kCenterRow = 47;

// Whether the COC reaches the target in grid column i (1..91) at offset y from the centerline.
using Reached = std::function<bool(int i, double x, float y)>;

// The sheet as the layout table describes it, cell by cell: row 1 the distances dx/2 + dx (i-1)
// in columns 2..92; column 1 the offsets, +45 dy at row 2 down through 0 at row 47 to -45 dy at
// row 92; the mask, the target where the COC reaches it and 0 elsewhere.
SheetCells layout(double dx, float dy, float target, const Reached& reached)
{
    SheetCells cells;
    for (int column = 2; column <= 92; ++column)
        cells[{1, column}] = FieldValue::ofNumber(dx / 2 + dx * (column - 2));
    for (int row = 2; row <= 92; ++row) {
        const float offset = dy * std::abs(row - kCenterRow);
        cells[{row, 1}] = FieldValue::ofNumber(row <= kCenterRow ? offset : -offset);
        for (int column = 2; column <= 92; ++column) {
            const int i = column - 1;
            cells[{row, column}] =
                FieldValue::ofNumber(reached(i, dx / 2 + dx * (i - 1), offset) ? static_cast<double>(target) : 0.0);
        }
    }
    return cells;
}

double concentrationAt(const RunState& rs, float rate, double x, float y, double C0)
{
    return ConcFirstOrder(Transport{rs.Vel, rs.Vel / rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime},
                          Source{rs.Ys, rs.Zs, rs.Ks}, FirstOrderDecay{rate}, Point{x, y, 0}, C0);
}

std::set<std::pair<int, int>> cellsHolding(const SheetCells& cells, double value)
{
    std::set<std::pair<int, int>> at;
    for (const auto& [position, cell] : cells)
        if (position.first > 1 && position.second > 1 && cell == FieldValue::ofNumber(value))
            at.insert(position);
    return at;
}

class PlumeGridExport : public ::testing::Test {
protected:
    TempFolder folder;
    RunState rs = testing::defaultRunState();
    RecordingFrontend ui;
    Session session{rs, ui, folder.path()};

    std::filesystem::path workbook() const { return folder / std::string(kPlumeWorkbook); }

    // Every written cell, read back by openpyxl and by our reader; the coloured cells are exactly
    // those that hold the target.
    void expectWorkbook(const SheetCells& expected, float target)
    {
        const auto sheet = testing::readWithOpenpyxl(workbook());
        testing::expectSameCells(expected, sheet.cells, "openpyxl");
        testing::expectSameCells(expected, readWorksheet(workbook()), "readWorksheet");
        std::set<std::pair<int, int>> coloured;
        for (const auto& [row, column, rgb] : sheet.filled)
            coloured.insert({row, column});
        EXPECT_EQ(coloured, cellsHolding(sheet.cells, static_cast<double>(target)));
    }
};

TEST_F(PlumeGridExport, DefaultTwoZoneGridHasTheExactLayoutAndEndsAtThePlumeLength)
{
    rs.Le = 198;
    rs.Cl = concentrationAt(rs, 0, rs.Le, 0, rs.C0Coc);
    rs.Cv = Zone2ConcFirstOrder(Transport{rs.Vel, rs.Vel / rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime},
                                Source{rs.Ys, rs.Zs, rs.Ks}, FirstOrderDecay{rs.LamdaCoc}, Point{rs.Le, 0, 0}, rs.Cl);
    ASSERT_NEAR(rs.Cv, 4498.43, 0.005);
    const double L = 1.05 * 697;
    ASSERT_EQ(L, 731.85);

    const FigureSpacing spacing = ExportTwoZoneGrid(session, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, L);

    EXPECT_EQ(rs.PlotWidth, 300);
    EXPECT_EQ(spacing.dx, 8.13);  // 731.85 / 90, to 2 decimals
    EXPECT_EQ(spacing.dy, 6.67f); // 300 / 45
    // Le / dx = 198 / 8.13 = 24.35: columns 1..24 lie in the ethanol zone.
    const Reached reached = [&](int i, double x, float y) {
        const bool firstZone = i <= 24;
        return concentrationAt(rs, firstZone ? 0.0f : rs.LamdaCoc, x, y, firstZone ? rs.C0Coc : rs.Cv) >=
               rs.CocMCL;
    };
    const SheetCells expected = layout(8.13, 6.67f, rs.CocMCL, reached);
    expectWorkbook(expected, rs.CocMCL);

    // The centerline is marked up to the plume length of 697 ft and not beyond: column 86 lies at
    // 695.18 ft, column 87 at 703.31 ft.
    const double target = static_cast<double>(rs.CocMCL);
    EXPECT_EQ(expected.at({kCenterRow, 87}), FieldValue::ofNumber(target));
    EXPECT_EQ(expected.at({kCenterRow, 88}), FieldValue::ofNumber(0));
    EXPECT_EQ(expected.at({2, 2}), FieldValue::ofNumber(0));  // 300 ft off the axis

    // Widths a spreadsheet shows the numbers in, not "####": the offsets ("0.0", up to
    // "-300.0") fit column A; the distances stand upright in row 1, so each of their columns is
    // at least as wide as a line of the default 11-point font is high (about 2.2 characters).
    const auto sheet = testing::readWithOpenpyxl(workbook());
    EXPECT_GT(sheet.columnWidths.at(plumegrid::kOffsetColumn), 7.0);
    for (int column = plumegrid::columnOf(1); column <= plumegrid::columnOf(plumegrid::kColumns); ++column)
        EXPECT_GE(sheet.columnWidths.at(column), 2.2) << "column " << column;
}

TEST_F(PlumeGridExport, DefaultCocOnlyGridSpacesInWholeFeet)
{
    const double L = 1.05 * 504;
    ASSERT_EQ(L, 529.2);
    const FigureSpacing spacing = ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, L);

    EXPECT_EQ(spacing.dx, 6.0);
    EXPECT_EQ(spacing.dy, 7.0f);
    const Reached reached = [&](int, double x, float y) {
        return concentrationAt(rs, rs.LamdaCoc, x, y, rs.C0Coc) >= rs.CocMCL;
    };
    expectWorkbook(layout(6, 7, rs.CocMCL, reached), rs.CocMCL);
}

// The progress window counts the 91 columns; the two-zone grid hides it before the spacings are
// shown, the COC-only grid after the viewer has re-read the workbook.
TEST_F(PlumeGridExport, ProgressAndViewerFollowTheOrderOfEachGrid)
{
    using Events = std::vector<std::string>;
    std::vector<double> steps{0};
    for (int i = 1; i <= 91; ++i)
        steps.push_back(i);

    rs.Le = 198;
    ExportTwoZoneGrid(session, 4498.43, rs.C0Coc, rs.CocMCL, rs.SimTime, 731.85);
    EXPECT_EQ(ui.events, (Events{"showProgress", "hideProgress", "refresh:plume-grid"}));
    EXPECT_EQ(ui.progressMaximum, 91);
    EXPECT_EQ(ui.progressValues, steps);

    ui.events.clear();
    ui.progressValues.clear();
    ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 529.2);
    EXPECT_EQ(ui.events, (Events{"showProgress", "refresh:plume-grid", "hideProgress"}));
    EXPECT_EQ(ui.progressValues, steps);
}

// The columns are computed on every core: the workbook, the progress and a failure in the middle
// of the grid are those of a column-by-column export, with 1, 2 and 8 threads.
class PlumeGridThreads : public PlumeGridExport, public ::testing::WithParamInterface<int> {
protected:
    template <class F>
    void withThreads(F f)
    {
        testing::withThreads(GetParam(), f);
    }
};

TEST_P(PlumeGridThreads, CocOnlyGridIsThatOfAColumnByColumnExport)
{
    withThreads([&] { ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 529.2); });
    const Reached reached = [&](int, double x, float y) {
        return concentrationAt(rs, rs.LamdaCoc, x, y, rs.C0Coc) >= rs.CocMCL;
    };
    testing::expectSameCells(layout(6, 7, rs.CocMCL, reached), readWorksheet(workbook()), "readWorksheet");
    std::vector<double> steps(92);
    std::iota(steps.begin(), steps.end(), 0.0);
    EXPECT_EQ(ui.progressValues, steps);
}

TEST_P(PlumeGridThreads, FailingColumnStopsTheProgressBeforeIt)
{
    // A time of 1e-34 yr makes the longitudinal spread about 7.4e-16 ft, so from about 13,600 ft
    // the exponent of the Erfc fit leaves the single range (6), mid-grid.
    constexpr float t = 1e-34f;
    const double L = 19400;
    const double dx = 216;  // Round(19400 / 90)
    int failingColumn = 0;
    for (int i = 1; failingColumn == 0 && i <= 91; ++i) {
        try {
            ConcFirstOrder(Transport{rs.Vel, rs.Vel / rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, t},
                           Source{rs.Ys, rs.Zs, rs.Ks}, FirstOrderDecay{rs.LamdaCoc},
                           Point{dx / 2 + dx * (i - 1), 0, 0}, rs.C0Coc);
        } catch (const RunError&) {
            failingColumn = i;
        }
    }
    ASSERT_GT(failingColumn, 40);
    try {
        withThreads([&] { ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, t, L); });
        ADD_FAILURE() << "the export succeeded";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::Overflow)) << e.what();
    }
    std::vector<double> steps(static_cast<std::size_t>(failingColumn));
    std::iota(steps.begin(), steps.end(), 0.0);
    EXPECT_EQ(ui.progressValues, steps);
    EXPECT_FALSE(std::filesystem::exists(workbook()));
}

INSTANTIATE_TEST_SUITE_P(Export, PlumeGridThreads, ::testing::Values(1, 2, 8),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

// Runs f on a thread that has never used oneTBB's pool, as the one thread of `kestrava-cli run`;
// true when f left it so (it started no workers), f's exception rethrown after the thread ended.
template <class F>
bool withoutThePool(F f)
{
    bool stillOutside = false;
    std::exception_ptr failure;
    std::thread([&] {
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
        }
        stillOutside = tbb::this_task_arena::current_thread_index() == tbb::task_arena::not_initialized;
    }).join();
    if (failure)
        std::rethrow_exception(failure);
    return stillOutside;
}

// A thread that has not joined the pool computes the columns itself rather than start the pool
// for them: the same workbook and progress as with two threads, and the same failing column.
TEST_F(PlumeGridExport, AThreadOutsideThePoolComputesTheColumnsAloneAndAlike)
{
    testing::withThreads(2, [&] { ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 529.2); });
    const SheetCells withPool = readWorksheet(workbook());
    const std::vector<double> progress = ui.progressValues;
    ui.progressValues.clear();
    EXPECT_TRUE(withoutThePool([&] { ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 529.2); }));
    EXPECT_EQ(readWorksheet(workbook()), withPool);
    EXPECT_EQ(ui.progressValues, progress);

    // As FailingColumnStopsTheProgressBeforeIt: the overflow of a column mid-grid ends the export
    // with the progress of the columns before it, the previous workbook kept.
    ui.progressValues.clear();
    try {
        withoutThePool([&] { ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, 1e-34f, 19400); });
        ADD_FAILURE() << "the export succeeded";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::Overflow)) << e.what();
    }
    ASSERT_GT(ui.progressValues.size(), 40u);
    EXPECT_LT(ui.progressValues.size(), 92u);
    EXPECT_EQ(ui.progressValues.back(), static_cast<double>(ui.progressValues.size() - 1));
    EXPECT_EQ(readWorksheet(workbook()), withPool);
}

// With an undecaying first zone far above the target and no COC in the second zone, the marked
// centerline cells count the first-zone columns m = Round(Le / dx) (dx = 900 / 90 = 10 ft).
struct ZoneSplitCase {
    const char* name;
    double Le;
    int firstZoneColumns;
};

class PlumeGridZoneSplit : public PlumeGridExport, public ::testing::WithParamInterface<ZoneSplitCase> {};

TEST_P(PlumeGridZoneSplit, FirstZoneColumnsRoundTiesToEven)
{
    rs.Le = GetParam().Le;
    ExportTwoZoneGrid(session, 0, 1e6, rs.CocMCL, rs.SimTime, 900);
    const SheetCells cells = readWorksheet(workbook());
    for (int i = 1; i <= 91; ++i) {
        const double expected = i <= GetParam().firstZoneColumns ? static_cast<double>(rs.CocMCL) : 0.0;
        EXPECT_EQ(cells.at({kCenterRow, i + 1}), FieldValue::ofNumber(expected)) << "column " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LeOverDx, PlumeGridZoneSplit,
    ::testing::Values(ZoneSplitCase{"TwoAndAHalfGivesTwo", 25, 2}, ZoneSplitCase{"ThreeAndAHalfGivesFour", 35, 4},
                      ZoneSplitCase{"OneAndAHalfGivesTwo", 15, 2}, ZoneSplitCase{"HalfASpacingGivesNone", 5, 0},
                      ZoneSplitCase{"ZeroGivesNone", 0, 0}, ZoneSplitCase{"BeyondTheGridGivesAll", 2000, 91}),
    [](const auto& info) { return std::string(info.param.name); });

// The plot half-width is held between L/5 and 1.25 L for the transverse spacing only; at steady
// state the width search gives 300 ft whatever the extent, and keeps it.
struct ClampCase {
    const char* name;
    double L;
    double dx;
    float dy;
};

class PlumeGridClamp : public PlumeGridExport, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PlumeGridClamp, HalfWidthIsClampedForThePlotOnly)
{
    const FigureSpacing spacing = ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, GetParam().L);
    EXPECT_EQ(rs.PlotWidth, 300);
    EXPECT_EQ(spacing.dx, GetParam().dx);
    EXPECT_EQ(spacing.dy, GetParam().dy);
}

INSTANTIATE_TEST_SUITE_P(
    PlotWidth300, PlumeGridClamp,
    ::testing::Values(ClampCase{"UpperBound250", 200, 2, 6},      // 250 / 45 = 5.56
                      ClampCase{"Unclamped300", 529.2, 6, 7},     // 300 / 45 = 6.67
                      ClampCase{"LowerBound400", 2000, 22, 9}),   // 400 / 45 = 8.89
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlumeGridExport, NoPointAtTheTargetGivesAnEmptyMaskWithItsLabels)
{
    const float target = 1e6f;
    ExportCocOnlyGrid(session, rs.C0Coc, target, rs.SimTime, 529.2);
    expectWorkbook(layout(6, 7, target, [](int, double, float) { return false; }), target);
}

// A failure stops the export before anything is saved: the previous workbook stays byte for
// byte, no temporary file is left, and the viewer is not touched.
struct FailureCase {
    const char* name;
    std::function<void(Session&)> exportGrid;
    int number;
};

class PlumeGridFailure : public PlumeGridExport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlumeGridFailure, LeavesThePreviousWorkbookWhole)
{
    ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 529.2);
    const std::string before = testing::fileBytes(workbook());
    const auto entries = testing::folderEntries(folder.path());
    ui.events.clear();

    try {
        GetParam().exportGrid(session);
        ADD_FAILURE() << "the export succeeded";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), GetParam().number) << e.what();
    }
    EXPECT_EQ(testing::fileBytes(workbook()), before);
    EXPECT_EQ(testing::folderEntries(folder.path()), entries);
    EXPECT_EQ(ui.events, std::vector<std::string>{"showProgress"});
}

INSTANTIATE_TEST_SUITE_P(
    Stops, PlumeGridFailure,
    ::testing::Values(
        // L below 0.45 ft: dx rounds to 0 even in hundredths, every column lies at the source,
        // where the solution divides by 0 (a plume of 45 ft or less is spaced in hundredths).
        FailureCase{"CocOnlyExtentOfAFractionOfAFoot",
                    [](Session& s) { ExportCocOnlyGrid(s, s.state.C0Coc, s.state.CocMCL, s.state.SimTime, 0.4); },
                    static_cast<int>(ErrorNumber::DivisionByZero)},
        // dx = Round(0.4 / 90, 2) = 0: the zone split Le / dx divides by 0.
        FailureCase{"TwoZoneSpacingOfZero",
                    [](Session& s) {
                        s.state.Le = 198;
                        ExportTwoZoneGrid(s, 4498.43, s.state.C0Coc, s.state.CocMCL, s.state.SimTime, 0.4);
                    },
                    static_cast<int>(ErrorNumber::DivisionByZero)},
        // The retarded velocity Vel / RCoc divides by 0.
        FailureCase{"RetardationOfZero",
                    [](Session& s) {
                        s.state.RCoc = 0;
                        ExportCocOnlyGrid(s, s.state.C0Coc, s.state.CocMCL, s.state.SimTime, 529.2);
                    },
                    static_cast<int>(ErrorNumber::DivisionByZero)}),
    [](const auto& info) { return std::string(info.param.name); });

// The workbook's temporary is created before the grid is computed: a folder that cannot hold it
// costs no computation.
TEST_F(PlumeGridExport, UnwritableFolderIsAFileAccessErrorBeforeTheComputation)
{
    Session elsewhere{rs, ui, folder / "missing"};
    try {
        ExportCocOnlyGrid(elsewhere, rs.C0Coc, rs.CocMCL, rs.SimTime, 529.2);
        ADD_FAILURE() << "the export succeeded";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::PathFileAccess));
        EXPECT_NE(e.description().find(std::string(kPlumeWorkbook)), std::string::npos) << e.description();
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_TRUE(std::find(ui.progressValues.begin(), ui.progressValues.end(), 91) == ui.progressValues.end());
}

}  // namespace
}  // namespace kestrava
