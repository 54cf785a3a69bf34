// Plume area. Reference values: the default runs counted by
// reference_plume.py (two-zone: 1744 cells on the 10 ft x 5 ft grid, 174400 sq ft; COC only: 1016
// cells, 101600 sq ft) with Le = 198 ft, Cl = 95.978 mg/L, Cv = 4498.43 mg/L, PlumeLen 697 / 504 ft;
// the fine grids against a plain cell-by-cell count with ConcFirstOrder / ConcZeroOrder.
#include "model/plume/PlumeArea.h"

#include "ModelInputs.h"
#include "InstructionSetLimit.h"
#include "PlainLoops.h"
#include "RunErrorMatchers.h"
#include "core/Rounding.h"
#include "model/solutions/PointFactors.h"
#include "model/plume/PlumeRun.h"
#include "model/solutions/PointSolution.h"
#include "support/RecordingFrontend.h"

#include <cmath>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::RecordingFrontend;
using testing::plainCount;
using testing::Zone;

constexpr double kCv = 4498.429027333371;
constexpr double kCl = 95.97841460358718;

std::vector<double> progressFrom0To(int n)
{
    std::vector<double> values(static_cast<std::size_t>(n) + 1);
    std::iota(values.begin(), values.end(), 0.0);
    return values;
}

class PlumeArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs.Le = 198;
        rs.Cl = kCl;
        rs.Cv = kCv;
        ui.showProgress();
    }

    RunState rs = testing::defaultRunState();
    RecordingFrontend ui;
};

TEST_F(PlumeArea, DefaultTwoZoneRun)
{
    rs.PlumeLen = 697;
    ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, 697);
    EXPECT_EQ(rs.PlotWidth, 300);
    EXPECT_EQ(rs.PlumeArea, 174400.0f);
    const Results r = ResultsOf(rs, PlumeModel::TwoZone);
    EXPECT_EQ(r.plume_area, 174400.0);
    EXPECT_EQ(r.ethanol_zone_length, 198.0);
    EXPECT_EQ(r.plume_length, 697.0);
    EXPECT_EQ(r.concentration_at_le, kCl);
    EXPECT_EQ(r.virtual_source_concentration, kCv);
    EXPECT_EQ(r.plot_width, 300.0);
    EXPECT_EQ(ui.progressMaximum, 71);
    EXPECT_EQ(ui.progressValues, progressFrom0To(71));
    EXPECT_FALSE(ui.progressVisible);
}

TEST_F(PlumeArea, DefaultCocOnlyRun)
{
    rs.PlumeLen = 504;
    ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, 504);
    EXPECT_EQ(rs.PlumeArea, 101600.0f);
    const Results r = ResultsOf(rs, PlumeModel::CocOnly);
    EXPECT_EQ(r.plume_area, 101600.0);
    EXPECT_EQ(r.ethanol_zone_length, std::nullopt);  // no ethanol zone
    EXPECT_EQ(r.plume_length, 504.0);
    EXPECT_EQ(r.concentration_at_le, 100.0);         // the source stands for both
    EXPECT_EQ(r.virtual_source_concentration, 100.0);
    EXPECT_EQ(ui.progressValues, progressFrom0To(51));
    EXPECT_FALSE(ui.progressVisible);
}

TEST_F(PlumeArea, ColumnCountRoundsHalvesToEven)
{
    ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, 105);  // 10.5 columns
    EXPECT_EQ(ui.progressMaximum, 11);
    ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, 115);  // 11.5 columns
    EXPECT_EQ(ui.progressMaximum, 13);
}

// k = Le / ColSp, halves to even, against the column count; k > nCols fails with 9 once the first
// zone has run through every column.
struct Split {
    const char* name;
    double plumeLen;
    double Le;
    bool fails;
};

class ZoneSplit : public PlumeArea, public ::testing::WithParamInterface<Split> {};

TEST_P(ZoneSplit, FirstZoneEndsAtRoundedColumn)
{
    const Split& s = GetParam();
    rs.Le = s.Le;
    rs.PlumeArea = 7;
    const int nCols = static_cast<int>(roundHalfEven(s.plumeLen / 10)) + 1;
    if (s.fails) {
        EXPECT_RUN_ERROR(ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, s.plumeLen), 9);
        EXPECT_EQ(rs.PlumeArea, 7.0f);
        EXPECT_TRUE(ui.progressVisible);
    } else {
        ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, s.plumeLen);
        EXPECT_FALSE(ui.progressVisible);
    }
    EXPECT_EQ(ui.progressValues, progressFrom0To(nCols));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneSplit,
    ::testing::Values(Split{"TwoAndAHalfGoesDown", 14, 25, false},   // nCols 2, k 2
                      Split{"ThreeAndAHalfGoesUp", 25, 35, true},    // nCols 3, k 4
                      Split{"EmptySecondZone", 25, 30, false},       // nCols 3, k 3
                      Split{"FourAndAHalfGoesDown", 35, 45, false}), // nCols 4, k 4
    [](const ::testing::TestParamInfo<Split>& info) { return std::string(info.param.name); });

TEST_F(PlumeArea, CellEqualToTheTargetCounts)
{
    // With a target of 0 every cell counts, including those where the concentration is exactly 0;
    // the width search finds no lateral crossing either: 40 × 504 ft, 4033 rows.
    ComputeCocOnlyArea(rs, ui, 100, 0, 100, 504);
    EXPECT_EQ(rs.PlotWidth, 40 * 504);
    EXPECT_EQ(rs.PlumeArea, 2.0f * 51 * 4033 * 10 * 5);
}

TEST_F(PlumeArea, CentrelineOnlyWhenTheWidthIsBelowHalfARow)
{
    rs.RowSp = 1000;  // PlotWidth 300 < 500
    ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, 504);
    int hits = 0;
    for (int i = 1; i <= 51; ++i)
        hits += ConcFirstOrder(Transport{rs.Vel, rs.Vel, 15, 1.5f, 0.0001f, 100}, Source{100, 10, 0},
                               FirstOrderDecay{2.26f}, Point{5.0f + (i - 1) * 10.0f, 0, 0}, 100) >= 0.005f;
    EXPECT_EQ(hits, 50);
    EXPECT_EQ(rs.PlumeArea, 2.0f * hits * 10 * 1000);
}

TEST_F(PlumeArea, NoCellAndEveryCell)
{
    ComputeCocOnlyArea(rs, ui, 100, 1e10f, 100, 504);  // nothing reaches the target
    EXPECT_EQ(rs.PlumeArea, 0.0f);

    rs.ColSp = 1000;  // 2 columns x 8 rows (plot width 20160 ft), all counted: 96,000,000 sq ft
    rs.RowSp = 3000;
    ComputeCocOnlyArea(rs, ui, 100, 0, 100, 504);
    EXPECT_EQ(rs.PlumeArea, 96000000.0f);
}

TEST_F(PlumeArea, ZeroSpacingFails)
{
    rs.ColSp = 0;
    EXPECT_RUN_ERROR(ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, 504), 11);
    rs.ColSp = 10;
    rs.RowSp = 0;
    EXPECT_RUN_ERROR(ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, 697), 11);
    EXPECT_TRUE(ui.progressVisible);
}

// A spacing that is not above 0 is refused naming it (a negative one gave "completed" with area 0);
// a grid beyond the cell limit is refused before any column is counted, naming the cell count and
// the spacing to raise.
struct GridRefusal {
    const char* name;
    float colSp, rowSp;
    double plumeLen;
    int number;
    std::vector<std::string> said;
};

class PlumeGridRefusal : public PlumeArea, public ::testing::WithParamInterface<GridRefusal> {};

TEST_P(PlumeGridRefusal, IsARunErrorBeforeAnyColumnIsCounted)
{
    const GridRefusal& c = GetParam();
    rs.ColSp = c.colSp;
    rs.RowSp = c.rowSp;
    for (bool twoZone : {false, true}) {
        SCOPED_TRACE(twoZone ? "two-zone" : "COC only");
        ui.progressValues.clear();
        try {
            if (twoZone)
                ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, c.plumeLen);
            else
                ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, c.plumeLen);
            ADD_FAILURE() << "no RunError";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), c.number);
            for (const std::string& part : c.said)
                EXPECT_NE(e.description().find(part), std::string::npos) << e.description();
        }
        EXPECT_TRUE(ui.progressValues.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spacings, PlumeGridRefusal,
    ::testing::Values(
        GridRefusal{"NegativeColumnSpacing", -10, 5, 504, 5, {"grid spacing along the flow is -10 ft"}},
        GridRefusal{"NegativeRowSpacing", 10, -5, 504, 5, {"grid spacing across the flow is -5 ft"}},
        GridRefusal{"ZeroRowSpacingNamed", 10, 0, 504, 11, {"Division by zero", "grid spacing across the flow is 0"}},
        // 504 ft / 1e-6 ft: about 5·10^8 columns of 61 rows (plot width 300 ft / 5 ft + 1).
        GridRefusal{"ColumnsBeyondTheLimit", 1e-6f, 5, 504, 6,
                    {"would have 307440", "columns by 61 rows)", "more than the 100000000",
                     "raise the grid spacing along the flow (now 1E-06 ft)"}},
        // 300 ft / 0.01 ft: 30,001 rows of 20,001 columns (50,000 ft / 2.5 ft).
        GridRefusal{"RowsBeyondTheLimit", 2.5f, 0.01f, 50000, 6,
                    {"would have 600050001 cells (20001 columns by 30001 rows)",
                     "raise the grid spacing across the flow (now 0.01 ft)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Fine grids against a plain cell-by-cell count ---------------------------------------

TEST_F(PlumeArea, FineTwoZoneGridCountsAsCellByCell)
{
    rs.ColSp = 1;
    rs.RowSp = 1;
    ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, 697);
    ASSERT_EQ(rs.PlotWidth, 300);
    const long long n = plainCount(rs, 100, 0.005f, 698, 301, 198, {0, 100}, {2.26f, kCv});
    EXPECT_EQ(rs.PlumeArea, static_cast<float>(2 * n));
    EXPECT_EQ(ui.progressValues, progressFrom0To(698));
}

// The vector width of the Erfc evaluations changes only the speed.
TEST_F(PlumeArea, FineTwoZoneGridCountsAsCellByCellAtEveryInstructionSet)
{
    rs.ColSp = 1;
    rs.RowSp = 1;
    const long long n = plainCount(rs, 100, 0.005f, 698, 301, 198, {0, 100}, {2.26f, kCv});
    for (detail::InstructionSet set :
         {detail::InstructionSet::Portable, detail::InstructionSet::Avx2, detail::InstructionSet::Avx512}) {
        if (!detail::isAvailable(set))
            continue;
        const testing::InstructionSetLimit limit(set);
        ComputeTwoZoneArea(rs, ui, kCv, 100, 0.005f, 100, 697);
        EXPECT_EQ(rs.PlumeArea, static_cast<float>(2 * n)) << detail::nameOf(set);
    }
}

TEST_F(PlumeArea, FineGridsWithDecayingSourceCountAsCellByCell)
{
    rs.Ks = 0.05f;
    rs.RCoc = 1.4f;
    rs.SimTime = 30;
    for (bool firstOrder : {true, false}) {
        rs.CocOrder = firstOrder ? 1.0f : 0.0f;
        rs.LamdaCoc = firstOrder ? 0.8f : 0.0f;
        rs.GammaCoc = firstOrder ? 0.0f : 0.3f;
        rs.ColSp = firstOrder ? 2.0f : 5.0f;  // the zero-order plume is 10,200 ft wide
        rs.RowSp = firstOrder ? 0.5f : 2.5f;
        const float rate = firstOrder ? rs.LamdaCoc : rs.GammaCoc;
        ComputeCocOnlyArea(rs, ui, 100, 0.005f, 30, 600);
        const int nCols = static_cast<int>(roundHalfEven(600 / rs.ColSp)) + 1;
        const int nRows = static_cast<int>(roundHalfEven(rs.PlotWidth / rs.RowSp)) + 1;
        const long long n = plainCount(rs, 30, 0.005f, nCols, nRows, 0, {}, {rate, 100});
        EXPECT_GT(n, 1000);
        EXPECT_EQ(rs.PlumeArea, static_cast<float>(2 * n) * (rs.ColSp * rs.RowSp)) << (firstOrder ? "first" : "zero");
    }
}

// The source thickness and the COC's retardation and decay of random plume n (zero order every
// fourth plume, a decaying source every fifth), drawn in this order.
template <class Between>
void drawSourceAndDecay(RunState& r, int n, Between&& between)
{
    r.Zs = static_cast<float>(between(1, 30));
    r.RCoc = static_cast<float>(between(1, 3));
    r.CocOrder = n % 4 == 3 ? 0.0f : 1.0f;
    r.LamdaCoc = static_cast<float>(between(0.01, 3));
    r.GammaCoc = static_cast<float>(between(0.01, 5));
    r.Ks = n % 5 == 0 ? static_cast<float>(between(0, 0.05)) : 0.0f;
}

// The count skips the rows of a column that provably stay below the target. Random plumes of
// both orders, decaying sources, source widths on and off the row lattice, and targets placed
// exactly at a random cell's concentration (the nearest single-precision value above or below,
// so the plume edge runs through that cell's centre), against the plain cell-by-cell count.
TEST_F(PlumeArea, RandomPlumesCountAsCellByCell)
{
    std::mt19937 random(20261215);
    auto between = [&](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    int compared = 0;
    int edgeCases = 0;
    for (int n = 0; compared < 160; ++n) {
        ASSERT_LT(n, 5000) << "too few grids of a testable size";
        RunState r = testing::defaultRunState();
        r.Vel = static_cast<float>(between(10, 400));
        r.AlfaX = static_cast<float>(between(1, 40));
        r.AlfaY = static_cast<float>(r.AlfaX / between(3, 20));
        r.AlfaZ = static_cast<float>(std::pow(10.0, between(-4, 0)));
        r.RowSp = static_cast<float>(n % 2 ? between(0.5, 8) : std::round(between(1, 8)));
        r.ColSp = static_cast<float>(between(2, 25));
        r.Ys = static_cast<float>(n % 3 == 0 ? r.RowSp * std::round(between(2, 40)) : between(5, 300));
        drawSourceAndDecay(r, n, between);
        const float t = static_cast<float>(between(1, 100));
        const double C0 = between(1, 1000);
        const double plumeLen = between(40, 600);
        float mcl = static_cast<float>(std::pow(10.0, between(-4, 0)));
        const float rate = r.cocFirstOrder() ? r.LamdaCoc : r.GammaCoc;

        RecordingFrontend quiet;
        try {
            ComputeCocOnlyArea(r, quiet, C0, mcl, t, plumeLen);
        } catch (const RunError&) {
            continue;  // failing grids are compared elsewhere
        }
        const int nCols = static_cast<int>(roundHalfEven(plumeLen / r.ColSp)) + 1;
        int nRows = static_cast<int>(roundHalfEven(r.PlotWidth / r.RowSp)) + 1;
        if (static_cast<long long>(nCols) * nRows > 30000)
            continue;
        if (n % 2 == 0) {
            // The edge through a random cell's centre: the target at its concentration.
            const float x = r.ColSp / 2 + static_cast<float>(static_cast<int>(random() % nCols)) * r.ColSp;
            const float y = static_cast<float>(static_cast<int>(random() % std::min(nRows, 40))) * r.RowSp;
            const Transport transport{r.Vel, r.Vel / r.RCoc, r.AlfaX, r.AlfaY, r.AlfaZ, t};
            const Source source{r.Ys, r.Zs, r.Ks};
            const double c = r.cocFirstOrder()
                                 ? ConcFirstOrder(transport, source, FirstOrderDecay{rate}, Point{x, y, 0}, C0)
                                 : ConcZeroOrder(transport, source, ZeroOrderDecay{rate}, Point{x, y, 0}, C0);
            if (!(c > 0))
                continue;
            mcl = static_cast<float>(c);
            if (n % 4 == 0 ? mcl < c : mcl > c)
                mcl = std::nextafter(mcl, n % 4 == 0 ? 1e30f : 0.0f);
            ComputeCocOnlyArea(r, quiet, C0, mcl, t, plumeLen);  // the plot width follows the target
            const int rows = static_cast<int>(roundHalfEven(r.PlotWidth / r.RowSp)) + 1;
            if (static_cast<long long>(nCols) * rows > 30000)
                continue;
            nRows = rows;
            ++edgeCases;
        }
        const long long cells = plainCount(r, t, mcl, nCols, nRows, 0, {}, {rate, C0});
        EXPECT_EQ(r.PlumeArea, static_cast<float>(2 * cells) * (r.ColSp * r.RowSp)) << "plume " << n;
        ++compared;
    }
    EXPECT_GT(edgeCases, 40);
}

// ---- Rows counted without evaluating them -----------------------------------------------

// The premise on which a column's rows away from its edge are counted without evaluating them:
// the computed transverse factor of a row (the count's operations, those of spreadFactor) lies
// within kTransverseFactorError of the true erf((y + h)/W) - erf((y - h)/W) at the row's
// single-precision y, here from the C library's long-double erfc (an independent evaluation).
// Rows from the centre line to about six spreads beyond the source edge, where the factor changes.
TEST(TransverseFactorBound, ComputedFactorStaysWithinItsStatedError)
{
    std::mt19937_64 random(61215);
    std::uniform_real_distribution<double> unit(0, 1);
    double worst = 0;
    for (int k = 0; k < 400000; ++k) {
        const double W = std::pow(10.0, -3 + 7 * unit(random));
        const float rowSp = static_cast<float>(std::pow(10.0, -2 + 4 * unit(random)));
        const float h = static_cast<float>(std::pow(10.0, -2 + 5 * unit(random)));
        const double near = std::max(0.0, h + W * (12 * unit(random) - 6));
        const int j = static_cast<int>(std::min(near / rowSp, 32766.0)) + 1;
        const float y = static_cast<float>(j - 1) * rowSp;
        const double computed = detail::spreadFactor(y, h, W);
        const long double exact = std::erfc((static_cast<long double>(y) - h) / W) -
                                  std::erfc((static_cast<long double>(y) + h) / W);
        const double error = static_cast<double>(std::fabs(computed - exact));
        ASSERT_LE(error, detail::kTransverseFactorError) << "y " << y << " h " << h << " W " << W;
        worst = std::max(worst, error);
    }
    EXPECT_GT(worst, 1e-7);  // the Erfc fit's own error is seen, so the comparison is a real one
}

// A random plume and how its target is chosen, for the count against the plain cell-by-cell one.
enum class Target { NearPeak, NearZero, AtACell };

struct RandomPlume {
    RunState rs = testing::defaultRunState();
    bool twoZone = false;
    float t = 100, mcl = 0.005f, rate = 0;
    double c0 = 100, cv = 100, plumeLen = 100;

    void compute(Frontend& ui)
    {
        if (twoZone)
            ComputeTwoZoneArea(rs, ui, cv, c0, mcl, t, plumeLen);
        else
            ComputeCocOnlyArea(rs, ui, c0, mcl, t, plumeLen);
    }
    int columns() const { return static_cast<int>(roundHalfEven(plumeLen / rs.ColSp)) + 1; }
    int rows() const { return static_cast<int>(roundHalfEven(rs.PlotWidth / rs.RowSp)) + 1; }
    int firstZoneColumns() const { return twoZone ? static_cast<int>(roundHalfEven(rs.Le / rs.ColSp)) : 0; }
    Zone firstZone() const { return {0, c0}; }
    Zone secondZone() const { return {rate, twoZone ? cv : c0}; }
    double at(int column, int row) const
    {
        const float x = rs.ColSp / 2 + static_cast<float>(column - 1) * rs.ColSp;
        const float y = static_cast<float>(row - 1) * rs.RowSp;
        return testing::cellConcentration(rs, t, column <= firstZoneColumns() ? firstZone() : secondZone(), x, y);
    }
};

// The rows a column counts without evaluating them change nothing: random plumes of both decay
// orders, one and two zones, lateral dispersivities from 0 to 1000 ft, source widths on and off the
// row lattice, plumes wider than their grid, targets near the peak, near 0, and at a cell's
// concentration (to the nearest single-precision value, or one step above or below it, so that the
// plume's edge runs through that cell's centre), at every instruction set, against the plain
// cell-by-cell count.
TEST(PlumeAreaEdge, RandomPlumesCountAsCellByCellAtEveryInstructionSet)
{
    std::mt19937 random(61216);
    auto between = [&](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    auto logBetween = [&](double low, double high) {
        return std::pow(10.0, between(std::log10(low), std::log10(high)));
    };
    int compared = 0;
    int byTarget[3] = {};
    int twoZones = 0;
    int wider = 0;
    for (int n = 0; compared < 150; ++n) {
        ASSERT_LT(n, 3000) << "too few grids of a testable size";
        RandomPlume p;
        RunState& r = p.rs;
        const auto target = static_cast<Target>(n % 3);
        p.twoZone = n % 2 == 1;
        const bool short_ = n % 7 == 0;  // shorter than 10 ft: the grid may be narrower than the source
        r.Vel = static_cast<float>(between(10, 400));
        r.AlfaX = static_cast<float>(logBetween(0.1, 100));
        r.AlfaY = n % 11 == 5 ? 0.0f : static_cast<float>(logBetween(1e-4, 1e3));
        r.AlfaZ = static_cast<float>(logBetween(1e-4, 1));
        r.Ys = static_cast<float>(logBetween(1, 400));
        drawSourceAndDecay(r, n, between);
        p.rate = r.cocFirstOrder() ? r.LamdaCoc : r.GammaCoc;
        p.t = static_cast<float>(n % 9 == 4 ? between(0.01, 1) : between(1, 100));
        p.c0 = between(1, 1000);
        p.cv = p.c0 * between(1, 50);
        p.plumeLen = short_ ? between(2, 10) : between(40, 600);
        r.ColSp = static_cast<float>(p.plumeLen / between(10, 150));
        r.Le = p.twoZone ? static_cast<float>(between(0, p.plumeLen)) : 0.0f;
        r.RowSp = 1;

        RecordingFrontend quiet;
        const double peak = p.at(1, 1);
        if (!(peak > 0))
            continue;
        p.mcl = static_cast<float>(target == Target::NearPeak   ? peak * between(0.3, 0.999)
                                   : target == Target::NearZero ? peak * logBetween(1e-10, 1e-4)
                                                                : peak * between(0.01, 0.5));
        // The plot width follows the target alone; 20 to 200 rows across it, or 300 to 3000 (fine
        // rows, where many rows near the edge are left to evaluate) in fewer columns.
        try {
            p.compute(quiet);
            const bool fineRows = n % 6 < 2;
            r.RowSp = static_cast<float>(r.PlotWidth / (fineRows ? between(300, 3000) : between(20, 200)));
            if (n % 4 == 0)  // the source edge on the row lattice
                r.RowSp = r.Ys / 2 / std::max(1.0f, std::round(r.Ys / 2 / r.RowSp));
            if (fineRows && p.columns() * p.rows() > 25000)
                r.ColSp = static_cast<float>(p.plumeLen / std::max(2, 25000 / p.rows() - 1));
            if (target == Target::AtACell) {
                // A random cell of a random column where the concentration is above 0.
                const int column = 1 + static_cast<int>(random() % static_cast<unsigned>(p.columns()));
                int inside = 0;
                while (inside < std::min(p.rows(), 60) && p.at(column, inside + 1) > 0)
                    ++inside;
                if (inside == 0)
                    continue;
                const double c = p.at(column, 1 + static_cast<int>(random() % static_cast<unsigned>(inside)));
                if (!(c > 0))
                    continue;
                p.mcl = static_cast<float>(c);
                if (n % 5 != 0)
                    p.mcl = std::nextafter(p.mcl, n % 5 < 3 ? 1e30f : 0.0f);
                p.compute(quiet);
            }
        } catch (const RunError&) {
            continue;  // failing grids are compared elsewhere
        }
        if (static_cast<long long>(p.columns()) * p.rows() > 30000 || r.RowSp < 1e-3f)
            continue;
        const long long cells =
            plainCount(r, p.t, p.mcl, p.columns(), p.rows(), p.firstZoneColumns(), p.firstZone(), p.secondZone());
        for (detail::InstructionSet set :
             {detail::InstructionSet::Portable, detail::InstructionSet::Avx2, detail::InstructionSet::Avx512}) {
            if (!detail::isAvailable(set))
                continue;
            const testing::InstructionSetLimit limit(set);
            r.PlumeArea = -1;
            p.compute(quiet);
            EXPECT_EQ(r.PlumeArea, static_cast<float>(2 * cells) * (r.ColSp * r.RowSp))
                << "plume " << n << " at " << detail::nameOf(set);
        }
        ++compared;
        ++byTarget[static_cast<int>(target)];
        twoZones += p.twoZone && p.firstZoneColumns() >= 1 && p.firstZoneColumns() < p.columns();
        for (int i = 1; i <= p.columns(); ++i)
            if (p.at(i, p.rows()) >= p.mcl) {
                ++wider;
                break;
            }
    }
    for (int k : byTarget)
        EXPECT_GT(k, 30);
    EXPECT_GT(twoZones, 30);
    EXPECT_GT(wider, 3);
}

TEST_F(PlumeArea, FailureInAFineGridStopsAtItsColumn)
{
    // A time of 1e-34 yr makes the longitudinal spread D about 7.4e-16 ft, so from about 13,600 ft
    // the Erfc argument x/D passes 1.8e19 and the exponent of the fit leaves the single range (6),
    // in a column well inside the grid.
    constexpr float t = 1e-34f;
    rs.ColSp = 100;
    rs.RowSp = 1000;
    const int failingColumn = testing::firstFailingColumn(rs, t);
    ASSERT_GT(failingColumn, 50);
    EXPECT_RUN_ERROR(ComputeCocOnlyArea(rs, ui, 100, 0.005f, t, 60000), 6);
    EXPECT_EQ(ui.progressValues, progressFrom0To(failingColumn - 1));
    EXPECT_TRUE(ui.progressVisible);
}

}  // namespace
}  // namespace kestrava
