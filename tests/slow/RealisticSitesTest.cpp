// Sites drawn at random (log-uniform, seeded) from the ranges met in practice run through the Run
// request: both decay orders, steady and transient times, constant and decaying sources, the
// two-zone and the COC-only area runs. No site may end with a run-time error; the only stops are
// the end of the domain, a source decaying faster than its limit and a COC that does not stay
// above 1.1 × the target past the ethanol zone. For a sample the area equals a brute-force count
// over a grid wide enough to hold the whole plume.
#include "run/RunFixture.h"

#include "core/Rounding.h"
#include "model/solutions/PointSolution.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>

namespace kestrava {
namespace {

constexpr int kSites = 10000;
constexpr int kBruteForceEvery = 400;  // sites whose area is counted cell by cell as well

class Sites {
public:
    explicit Sites(std::uint64_t seed) : gen_(seed) {}

    double uniform() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }
    double logUniform(double lo, double hi) { return lo * std::exp(uniform() * std::log(hi / lo)); }
    bool coin(double p = 0.5) { return uniform() < p; }

private:
    std::mt19937_64 gen_;
};

std::string text(double v)
{
    std::ostringstream out;
    out.precision(4);
    out << v;
    return out.str();
}

// One site's window: the ranges of practice, spacings that keep the grids moderate.
void drawSite(Sites& s, MainWindowInputs& in, RunState& rs)
{
    in = MainWindowInputs::defaults();
    const double ax = s.logUniform(3, 100);
    in.set("txtvel", text(s.logUniform(5, 2000)));
    in.set("txtalfax", text(ax));
    in.set("txtalfay", text(ax * s.logUniform(0.03, 0.3)));
    in.set("txtalfaz", text(s.coin(0.05) ? 0 : ax * s.logUniform(0.001, 0.05)));
    in.set("txtCOCLamda", text(s.logUniform(0.01, 3)));
    in.set("txtCOCGamma", text(s.logUniform(0.001, 1)));
    in.set("txtCOCConc", text(s.logUniform(0.5, 50)));
    in.set("txtEthConc", text(s.logUniform(100, 10000)));
    in.set("txtEthlamda", text(s.logUniform(0.5, 20)));
    in.set("txtEthGamma", text(s.logUniform(50, 5000)));
    in.set("txtCOCRF", text(s.logUniform(1, 3)));
    in.set("txtEthRF", text(s.logUniform(1, 3)));
    in.set("txtYs", text(s.logUniform(10, 200)));
    in.set("txtZs", text(s.logUniform(2, 20)));
    in.set("txtcolsp", text(s.logUniform(10, 50)));
    in.set("txtrowsp", text(s.logUniform(5, 25)));
    in.ethFirstOrder = s.coin(0.8);
    in.cocFirstOrder = s.coin(0.8);
    in.opttrans = s.coin(0.3);
    in.optsteady = !in.opttrans;
    in.set("txttime", text(s.logUniform(1, 50)));
    in.ChkDecaySr = s.coin(0.2);
    in.set("txtDecaySrCOC", text(s.logUniform(0.001, 0.3)));
    in.chkDomenico = s.coin(0.4);
    rs.RunMode = in.chkDomenico ? kRunCocOnlyArea : kRunTwoZone;
}

bool legitimateStop(const std::vector<Message>& messages)
{
    for (const Message& m : messages)
        if (m.title == "Error! Source Decay Rate is too High!" ||
            m.prompt.starts_with("Plume has reached the end of the domain") ||
            m.prompt.starts_with("The COC does not stay above 1.1 times the target concentration") ||
            m.prompt.starts_with("No COC in the 2nd Zone"))
            return true;
    return false;
}

// The cells at or above the target on columns X(i) and rows Y(j) = (j - 1)·RowSp out to where no
// plume can reach: eight spreads 2·(αy·x)^0.5 beyond the source's edge at the farthest column.
long long bruteForceCells(const RunState& rs)
{
    const int nCols = static_cast<int>(roundHalfEven(rs.PlumeLen / rs.ColSp)) + 1;
    const bool twoZone = rs.RunMode != kRunCocOnlyArea;
    const int k = twoZone ? static_cast<int>(roundHalfEven(rs.Le / rs.ColSp)) : 0;
    const float vp = rs.Vel / rs.RCoc;
    const float rate = rs.cocFirstOrder() ? rs.LamdaCoc : rs.GammaCoc;
    const double farthest = rs.ColSp / 2 + (nCols - 1) * static_cast<double>(rs.ColSp);
    const double reach = rs.Ys / 2 + 16 * std::sqrt(rs.AlfaY * farthest);
    const int nRows = static_cast<int>(reach / rs.RowSp) + 2;
    long long cells = 0;
    for (int i = 1; i <= nCols; ++i) {
        const float x = rs.ColSp / 2 + static_cast<float>(i - 1) * rs.ColSp;
        const bool firstZone = i <= k;
        const float r = firstZone ? 0.0f : rate;
        const double c0 = firstZone || !twoZone ? rs.C0Coc : rs.Cv;
        for (int j = 1; j <= nRows; ++j) {
            const float y = static_cast<float>(j - 1) * rs.RowSp;
            const double c = rs.cocFirstOrder()
                                 ? ConcFirstOrder(Transport{rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime},
                                                  Source{rs.Ys, rs.Zs, rs.Ks}, FirstOrderDecay{r}, Point{x, y, 0}, c0)
                                 : ConcZeroOrder(Transport{rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime},
                                                 Source{rs.Ys, rs.Zs, rs.Ks}, ZeroOrderDecay{r}, Point{x, y, 0}, c0);
            if (c >= rs.CocMCL)
                ++cells;
        }
    }
    return cells;
}

class RealisticSites : public testing::RunFixture {};

TEST_F(RealisticSites, EverySiteGetsAnAnswerOrALegitimateStop)
{
    Sites sites(20261215);
    int completed = 0;
    int stopped = 0;
    int compared = 0;
    int refusedGrids = 0;
    for (int n = 1; n <= kSites; ++n) {
        drawSite(sites, in, rs);
        std::vector<Message> messages;
        RunOutcome outcome;
        {
            outcome = run();
            while (ui.pendingMessages() > 0)
                messages.push_back(ui.takeMessage());
        }
        ui.events.clear();
        ui.progressValues.clear();
        std::ostringstream site;
        site << "site " << n << ":";
        for (const auto& [name, value] : in.text)
            if (name != "txtrunfile")
                site << ' ' << name << '=' << value;
        site << " eth " << in.ethFirstOrder << " coc " << in.cocFirstOrder << " trans " << in.opttrans << " decay "
             << in.ChkDecaySr << " cocOnly " << in.chkDomenico;
        // A grid beyond the most cells a plume area counts is refused before the count, naming the
        // spacing to raise: the one failure a realistic site may meet (a plume tens of miles long
        // on a grid of a few feet), and a rare one.
        if (outcome == RunOutcome::Failed && rs.ErrMsg.find("the plume grid would have") != std::string::npos) {
            ++refusedGrids;
            continue;
        }
        ASSERT_NE(outcome, RunOutcome::Failed) << site.str() << "\n" << rs.ErrMsg;
        if (outcome == RunOutcome::Stopped) {
            EXPECT_TRUE(legitimateStop(messages)) << site.str();
            ++stopped;
            continue;
        }
        ++completed;
        if (n % kBruteForceEvery == 0) {
            ++compared;
            EXPECT_EQ(rs.PlumeArea, static_cast<float>(2 * bruteForceCells(rs)) * (rs.ColSp * rs.RowSp))
                << site.str();
        }
    }
    EXPECT_GT(completed, kSites / 2);
    EXPECT_GT(compared, 5);
    EXPECT_LE(refusedGrids, kSites / 1000) << "grids refused as too large";
    RecordProperty("completed", completed);
    RecordProperty("stopped", stopped);
}

}  // namespace
}  // namespace kestrava
