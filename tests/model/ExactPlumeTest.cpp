// The exact plume runs: their bracketed searches against the plain rule they stand for (every
// foot from 1 ft, every grid cell), on the default site and on variants; zero order refused.
#include "model/exact/ExactPlume.h"

#include "support/DefaultRunState.h"
#include "support/RecordingFrontend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrava {
namespace {

using testing::defaultRunState;

// The plain rule: the first whole foot from 1 ft at or below the target.
double footByFoot(const ExactSolution& s, double end, double target)
{
    for (double x = 1; x <= end; x += 1)
        if (s.concentration(x, 0, 0) <= target)
            return x;
    return 0;
}

// The plain count: every cell of the grid of columns ColSp/2 + (i-1)·ColSp, i = 1..nCols, and
// rows (j-1)·RowSp up to the plot width, doubled for y < 0.
double cellByCell(const ExactSolution& s, const RunState& rs, double plumeLen, double plotWidth)
{
    const int nCols = static_cast<int>(std::nearbyint(plumeLen / rs.ColSp)) + 1;
    const int nRows = static_cast<int>(std::nearbyint(plotWidth / rs.RowSp)) + 1;
    long long cells = 0;
    for (int i = 1; i <= nCols; ++i)
        for (int j = 1; j <= nRows; ++j)
            if (s.concentration(rs.ColSp / 2 + static_cast<float>(i - 1) * rs.ColSp,
                                static_cast<float>(j - 1) * rs.RowSp, 0) >= rs.CocMCL)
                ++cells;
    return 2.0 * static_cast<double>(cells) * rs.ColSp * rs.RowSp;
}

struct SiteCase {
    const char* name;
    float SimTime, LamdaCoc, Ks, CocMCL;
    float ColSp, RowSp;  // coarse where the plot width is 40 plume lengths, to keep the plain count short
};

class ExactPlumeSearch : public ::testing::TestWithParam<SiteCase> {
protected:
    RunState state() const
    {
        RunState rs = defaultRunState();
        rs.SimTime = GetParam().SimTime;
        rs.LamdaCoc = GetParam().LamdaCoc;
        rs.Ks = GetParam().Ks;
        rs.CocMCL = GetParam().CocMCL;
        rs.ColSp = GetParam().ColSp;
        rs.RowSp = GetParam().RowSp;
        return rs;
    }
};

TEST_P(ExactPlumeSearch, LengthIsTheFirstFootAtOrBelowTheTarget)
{
    const RunState rs = state();
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc));
    const double length = ExactFirstCrossing(coc, rs.DomainLen, rs.CocMCL);
    EXPECT_GT(length, 1);
    EXPECT_EQ(length, footByFoot(coc, rs.DomainLen, rs.CocMCL));
}

TEST_P(ExactPlumeSearch, AreaCountsEveryCellAtOrAboveTheTarget)
{
    const RunState rs = state();
    const ExactResults r = ExactCocOnlyArea(rs);
    ASSERT_GT(r.PlumeLen, 0);
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc));
    EXPECT_EQ(r.PlumeArea, cellByCell(coc, rs, r.PlumeLen, r.PlotWidth));
}

INSTANTIATE_TEST_SUITE_P(Sites, ExactPlumeSearch,
                         ::testing::Values(SiteCase{"DefaultSteadyState", 100, 2.26f, 0, 0.005f, 10, 5},
                                           SiteCase{"Transient", 3, 0.5f, 0, 0.01f, 30, 250},
                                           SiteCase{"SourceDecayingFasterThanThePlume", 10, 0.05f, 0.1f, 0.5f, 50, 500},
                                           SiteCase{"LongTimeDecayingSourceNoBiodegradation", 1e4f, 0, 0.0011f, 1e-3f,
                                                    10, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// 10,000 years of a source decaying at 0.0011/yr, no biodegradation: the centre line crosses
// 1e-3 mg/L between 1245 ft (1.0000686e-3) and 1246 ft (0.99976e-3) by the 30-digit values of
// data/exact-reference.json; the area's first columns, near the source and far beside it, are
// computed (they were refused as not converging).
TEST(ExactPlume, LongTimeDecayingSourceLengthAndArea)
{
    RunState rs = defaultRunState();
    rs.SimTime = 1e4f;
    rs.LamdaCoc = 0;
    rs.Ks = 0.0011f;
    rs.CocMCL = 1e-3f;
    const ExactResults r = ExactCocOnlyArea(rs);
    EXPECT_EQ(r.PlumeLen, 1246);
    EXPECT_GT(r.PlumeArea, 0);
}

TEST(ExactPlume, EndOfTheDomainIsNoLength)
{
    RunState rs = defaultRunState();
    rs.DomainLen = 100;  // the default COC plume is about 510 ft long
    EXPECT_EQ(ExactCocOnlyArea(rs).PlumeLen, 0);
    rs.DomainLen = 0.5;  // no whole foot to examine
    EXPECT_EQ(ExactFirstCrossing(ExactSolution(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc)), rs.DomainLen, 1), 0);
}

// A source decaying faster than the COC biodegrades: the centre line may rise, so the length is
// walked foot by foot. Past the first 4096 ft the walk reports the feet walked (maximum: the
// domain) and hides the progress when it ends; the foot found is the plain rule's.
TEST(ExactPlume, ALongFootByFootWalkReportsItsProgress)
{
    RunState rs = defaultRunState();
    rs.LamdaCoc = 0;
    rs.Ks = 0.05f;
    const ExactSolution coc(ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc));
    testing::RecordingFrontend ui;
    ui.showProgress();
    const double length = ExactFirstCrossing(coc, rs.DomainLen, 1e-3, &ui);
    EXPECT_EQ(length, footByFoot(coc, rs.DomainLen, 1e-3));
    ASSERT_GT(length, 4096 + 4096);  // about 11,000 ft: two reports
    ASSERT_LT(length, 3 * 4096);
    EXPECT_EQ(ui.progressMaximum, rs.DomainLen);
    EXPECT_EQ(ui.progressValues, (std::vector<double>{4096, 8192}));
    EXPECT_FALSE(ui.progressVisible);
}

// A stop requested on the front end ends the exact runs in their area count (the length and
// width searches bisect and end within a few dozen evaluations) before its first column, and in
// a long foot-by-foot walk; without a front end the same runs go to their end.
TEST(ExactPlume, AStopRequestEndsTheExactRuns)
{
    RunState rs = defaultRunState();
    testing::RecordingFrontend ui;
    ui.stopRequest().request();
    EXPECT_THROW(ExactCocOnlyArea(rs, &ui), RunCancelled);
    EXPECT_THROW(ExactTwoZone(rs, &ui), RunCancelled);
    EXPECT_EQ(ui.progressValues, (std::vector<double>{0, 0}));  // each count stopped before its first column
    EXPECT_GT(ExactCocOnlyArea(rs).PlumeArea, 0);
    rs.LamdaCoc = 0;
    rs.Ks = 0.05f;  // walked foot by foot: heard at 4096 ft
    testing::RecordingFrontend walk;
    walk.stopRequest().request();
    EXPECT_THROW(ExactCocOnlyArea(rs, &walk), RunCancelled);
    EXPECT_EQ(walk.progressValues, std::vector<double>{4096});
}

// The exact area is counted on the plume grid as Domenico's is: its columns go to the progress,
// in order up to the last, which hides it; the runs stop as Domenico's do, silently.
TEST(ExactPlume, TheAreaCountReportsItsColumnsInOrder)
{
    const RunState rs = defaultRunState();
    testing::RecordingFrontend ui;
    const ExactOutcome run = RunExactPlume(rs, PlumeModel::TwoZone, &ui);
    ASSERT_TRUE(run.stop.completed());
    const double columns = std::nearbyint(run.results.PlumeLen / rs.ColSp) + 1;
    EXPECT_EQ(ui.progressMaximum, columns);
    ASSERT_EQ(ui.progressValues.size(), columns + 1);
    for (std::size_t i = 0; i < ui.progressValues.size(); ++i)
        EXPECT_EQ(ui.progressValues[i], static_cast<double>(i));
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(ui.pendingMessages(), 0u);
}

// The plume run's stops with the exact solution: the ethanol zone or the second zone beyond the
// domain, and a COC plume that ends within the ethanol zone, each without an area.
TEST(ExactPlume, StopsOfTheTwoZoneRun)
{
    RunState rs = defaultRunState();
    const ExactResults complete = ExactTwoZone(rs);
    ASSERT_GT(complete.Le, 0);

    rs.DomainLen = complete.Le - 1;
    ExactOutcome run = RunExactPlume(rs, PlumeModel::TwoZone);
    EXPECT_EQ(run.stop.kind, StopKind::EndOfDomain);
    EXPECT_EQ(run.stop.substance, Substance::Ethanol);
    EXPECT_EQ(run.results.Le, 0);
    EXPECT_EQ(run.results.PlumeArea, 0);

    rs.DomainLen = complete.PlumeLen - 1;
    run = RunExactPlume(rs, PlumeModel::TwoZone);
    EXPECT_EQ(run.stop.kind, StopKind::EndOfDomain);
    EXPECT_EQ(run.stop.substance, Substance::Coc);
    EXPECT_EQ(run.results.Le, complete.Le);
    EXPECT_EQ(run.results.Cv, complete.Cv);
    EXPECT_EQ(run.results.PlumeLen, 0);
    EXPECT_EQ(run.results.PlumeArea, 0);

    // A target above the COC at Le: the plume ends within the ethanol zone.
    rs = defaultRunState();
    rs.CocMCL = static_cast<float>(1.5 * complete.Cl);
    run = RunExactPlume(rs, PlumeModel::TwoZone);
    EXPECT_EQ(run.stop.kind, StopKind::NoCocInSecondZone);
    EXPECT_GT(run.results.PlumeLen, 0);
    EXPECT_LE(run.results.PlumeLen, run.results.Le);
    EXPECT_EQ(run.stop.distance, run.results.Le);
    EXPECT_EQ(run.results.PlumeArea, 0);
    EXPECT_EQ(run.results.PlotWidth, 0);
}

TEST(ExactPlume, TwoZoneVirtualSourceReproducesClAtLe)
{
    const RunState rs = defaultRunState();
    const ExactResults r = ExactTwoZone(rs);
    const ExactSolution ethanol(ExactEthanolSite(rs));
    EXPECT_EQ(r.Le, footByFoot(ethanol, rs.DomainLen, rs.EthTh));
    const double second = ExactSolution(ExactCocSite(rs, r.Cv, rs.LamdaCoc)).concentration(r.Le, 0, 0);
    EXPECT_NEAR(second / r.Cl, 1, 1e-12);
    EXPECT_GT(r.PlumeLen, r.Le);
    EXPECT_GT(r.PlumeArea, 0);
}

TEST(ExactPlume, ZeroOrderHasNoExactSolution)
{
    RunState rs = defaultRunState();
    EXPECT_FALSE(ExactNotApplicable(rs, true));
    rs.EthOrder = 0;
    EXPECT_FALSE(ExactNotApplicable(rs, false));  // ethanol plays no part in a COC-only run
    EXPECT_TRUE(ExactNotApplicable(rs, true));
    rs.EthOrder = 1;
    rs.CocOrder = 0;
    EXPECT_TRUE(ExactNotApplicable(rs, false));
}

}  // namespace
}  // namespace kestrava
