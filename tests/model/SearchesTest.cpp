// Length and width searches. Reference values: the model's worked lengths for the default inputs
// (Le = 198 ft; COC only 504 ft, PlotWidth 300; t = 5 yr: 503 ft and 2100; t = 2 yr: 389 ft and
// 3600; two-zone total 697 ft from Cv = 4498.43 mg/L). The long scans are checked against a plain
// foot-by-foot loop over ConcFirstOrder / ConcZeroOrder.
#include "model/plume/Searches.h"

#include "ModelInputs.h"
#include "InstructionSetLimit.h"
#include "PlainLoops.h"
#include "RunErrorMatchers.h"
#include "core/NumberFormat.h"
#include "model/solutions/CenterlineLanes.h"
#include "model/exact/ExactPlume.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/SecondZone.h"
#include "support/RecordingFrontend.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::RecordingFrontend;
using testing::centerline;
using testing::Outcome;
using testing::plainScan;
using testing::Scan;

const Message kEndOfDomain{"Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again", "Error!",
                           Buttons::Ok, Icon::None};

// Records every change of the pointer, not only the last.
class PointerFrontend : public RecordingFrontend {
public:
    void handle(const FrontendEvent& e) override
    {
        RecordingFrontend::handle(e);
        if (const auto* busy = std::get_if<event::Busy>(&e))
            pointer.push_back(busy->busy);
    }
    std::vector<bool> pointer;
};

class Searches : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.showProgress();
        ui.events.clear();
    }

    RunState rs = testing::defaultRunState();
    PointerFrontend ui;
};

struct LengthCase {
    const char* name;
    float t;
    float lambda;
    double C0;
    float target;
    double length;
    double plotWidth;  // 0: not checked
};

class ReferenceLength : public Searches, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ReferenceLength, FoundAndPointerRestored)
{
    const LengthCase& c = GetParam();
    FindLengthFirstOrder(rs, ui, 1, c.t, c.lambda, c.C0, c.target, 0);
    EXPECT_EQ(rs.PlumeLen, c.length);
    EXPECT_EQ(ui.pointer, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ui.progressVisible);
    if (c.plotWidth > 0) {
        FindPlotWidth(rs, ui, c.C0, c.target, c.t, rs.PlumeLen, 0);
        EXPECT_EQ(rs.PlotWidth, c.plotWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DefaultInputs, ReferenceLength,
    ::testing::Values(LengthCase{"EthanolZone", 100, 5.11f, 4000, 3.0f, 198, 0},
                      LengthCase{"CocOnly", 100, 2.26f, 100, 0.005f, 504, 300},
                      LengthCase{"CocOnlyFiveYears", 5, 2.26f, 100, 0.005f, 503, 2100},
                      LengthCase{"CocOnlyTwoYears", 2, 2.26f, 100, 0.005f, 389, 3600},
                      LengthCase{"SecondZoneFromCv", 100, 2.26f, 4498.429027333371, 0.005f, 697, 0}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST_F(Searches, CrossingsOfTheReferenceLengths)
{
    auto at = [&](double x, float lambda, double C0) {
        return ConcFirstOrder(Transport{rs.Vel, rs.Vel, rs.AlfaX, rs.AlfaY, rs.AlfaZ, 100}, Source{rs.Ys, rs.Zs, 0},
                              FirstOrderDecay{lambda}, Point{x, 0, 0}, C0);
    };
    EXPECT_NEAR(at(197, 5.11f, 4000), 3.030, 0.5e-3);
    EXPECT_NEAR(at(198, 5.11f, 4000), 2.921, 0.5e-3);
    EXPECT_NEAR(at(503, 2.26f, 100), 0.005066, 0.5e-6);
    EXPECT_NEAR(at(504, 2.26f, 100), 0.004967, 0.5e-6);

    // The two-zone chain: Cl at Le with no COC decay, then the virtual source.
    const double Cl = at(198, 0, 100);
    const double Cv = Zone2ConcFirstOrder(Transport{rs.Vel, rs.Vel, rs.AlfaX, rs.AlfaY, rs.AlfaZ, 100},
                                          Source{rs.Ys, rs.Zs, 0}, FirstOrderDecay{2.26f}, Point{198, 0, 0}, Cl);
    EXPECT_NEAR(Cv, 4498.43, 0.5e-2);
    FindLengthFirstOrder(rs, ui, 1, 100, 2.26f, Cv, 0.005f, 0);
    EXPECT_EQ(rs.PlumeLen, 697);
}

TEST_F(Searches, EndOfDomain)
{
    rs.DomainLen = 100;
    FindLengthFirstOrder(rs, ui, 1, 100, 2.26f, 100, 0.005f, 0);
    EXPECT_EQ(rs.PlumeLen, 0);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(ui.pointer, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui.takeMessage(), kEndOfDomain);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"hideProgress", "message:Error!"}));
}

TEST_F(Searches, DomainBelowOneFootExaminesNothingAndReportsTheEnd)
{
    rs.PlumeLen = 504;  // from an earlier search
    rs.DomainLen = 0.5;
    FindLengthZeroOrder(rs, ui, 1, 100, 2, 100, 0.005f, 0);
    EXPECT_EQ(rs.PlumeLen, 0);
    EXPECT_EQ(ui.takeMessage(), kEndOfDomain);
}

TEST_F(Searches, FailureRestoresThePointer)
{
    rs.AlfaY = -1.5f;  // the root of αy·x is that of a negative number at every distance
    rs.PlumeLen = 504;
    EXPECT_RUN_ERROR(FindLengthFirstOrder(rs, ui, 1, 100, 2.26f, 100, 0.005f, 0), 5);
    EXPECT_EQ(ui.pointer, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ui.progressVisible);
    EXPECT_EQ(rs.PlumeLen, 0);
}

TEST_F(Searches, ZeroOrderScanGoesOnPastTheExponentialRange)
{
    // Without biodegradation the COC falls to 1e-30 mg/L only far ahead of the front; from
    // x/αx = 709.78 (10,647 ft) exp(x/αx) exceeds the double range while its error-function
    // factor is still non-zero, and the product exp(x/αx)·Erfc is formed without it.
    FindLengthZeroOrder(rs, ui, 1, 100, 0, 100, 1e-30f, 0);
    EXPECT_GT(rs.PlumeLen, 11080);
    EXPECT_EQ(ui.pointer, (std::vector<bool>{true, false}));
}

TEST_F(Searches, PlotWidthWithoutALateralCrossing)
{
    FindPlotWidth(rs, ui, 100, 0.005f, 100, 7.5, 0);  // bound below 10 ft: no lateral distance examined
    EXPECT_EQ(rs.PlotWidth, 300);
    rs.LamdaCoc = 0;  // a COC that does not degrade stays above 1e-30 mg/L up to 50 ft aside
    FindPlotWidth(rs, ui, 100, 1e-30f, 100, 50, 0);
    EXPECT_EQ(rs.PlotWidth, 2000);
    rs.CocOrder = 0;
    rs.GammaCoc = 0;
    FindPlotWidth(rs, ui, 100, 1e-30f, 100, 50, 0);
    EXPECT_EQ(rs.PlotWidth, 2000);
}

// Width searches whose target is not met across the whole bound. With αy = 1e12 ft and no decay
// the COC at 2.7e8 ft aside is still far above 1e-30 mg/L. A single-precision y stops growing at
// 2^28 ft (268,435,456: from there y + 10 rounds back to y), the end of a search that would
// otherwise never end; a stop is heard between blocks of 4096 distances, not before the first,
// where a long scan reports the lateral distance examined last as progress.
struct UnendingWidthCase {
    const char* name;
    double bound;
    bool stopRequested;
    enum class End { Width, Overflow, Cancelled } end;
    double plotWidth;  // End::Width only
};

class UnendingWidth : public Searches, public ::testing::WithParamInterface<UnendingWidthCase> {};

TEST_P(UnendingWidth, EndsAndSaysWhy)
{
    const UnendingWidthCase& c = GetParam();
    rs.AlfaY = 1e12f;
    rs.LamdaCoc = 0;  // a COC that does not degrade
    if (c.stopRequested)
        ui.stopRequest().request();
    using End = UnendingWidthCase::End;
    try {
        FindPlotWidth(rs, ui, 100, 1e-30f, 100, c.bound, 0);
        ASSERT_EQ(c.end, End::Width);
        EXPECT_EQ(rs.PlotWidth, c.plotWidth);
        if (c.bound < 4096 * 10) {
            EXPECT_TRUE(ui.progressValues.empty());
        } else {
            EXPECT_EQ(ui.progressMaximum, c.bound);
            ASSERT_FALSE(ui.progressValues.empty());
            EXPECT_EQ(ui.progressValues.front(), 40960);
            EXPECT_GT(ui.progressValues.back(), c.bound - 4096 * 10);
        }
    } catch (const RunError& e) {
        ASSERT_EQ(c.end, End::Overflow) << e.what();
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description().rfind("Overflow: the plume's width cannot be found", 0), 0u) << e.description();
        EXPECT_NE(e.description().find(" 268435456 ft "), std::string::npos) << e.description();
    } catch (const RunCancelled&) {
        EXPECT_EQ(c.end, End::Cancelled);
        EXPECT_EQ(ui.progressMaximum, c.bound);
        EXPECT_EQ(ui.progressValues, std::vector<double>{40960});  // heard after the first 4096 distances
    }
}

INSTANTIATE_TEST_SUITE_P(
    WidthSearch, UnendingWidth,
    ::testing::Values(UnendingWidthCase{"ShortBoundNotMet", 50, false, UnendingWidthCase::End::Width, 2000},
                      UnendingWidthCase{"ShortBoundNotMetStopLeftForLater", 50, true, UnendingWidthCase::End::Width, 2000},
                      UnendingWidthCase{"LastSingleStepNotMet", 268435440, false, UnendingWidthCase::End::Width, 2 * 20 * 268435440.0},
                      UnendingWidthCase{"BoundBeyondTheSingleSteps", 1e9, false, UnendingWidthCase::End::Overflow, 0},
                      UnendingWidthCase{"StopDuringALongScan", 1e9, true, UnendingWidthCase::End::Cancelled, 0}),
    [](const ::testing::TestParamInfo<UnendingWidthCase>& info) { return std::string(info.param.name); });

// Length searches over a domain longer than the 10^8 ft a search walks foot by foot: refused
// before the first foot (no pointer, no progress), naming the domain length and the limit; a
// never-met target (COC without decay, 1e-30 mg/L) would otherwise walk 1e300 ft. A domain at the
// limit is walked and its scan hears a stop. The exact solution walks foot by foot where its
// centre line may rise (a source decaying faster than the COC biodegrades) and is bounded alike;
// its walk reports progress and hears a stop as Domenico's scans do.
struct LengthBoundCase {
    const char* name;
    enum class Search { FirstOrder, ZeroOrder, Exact } search;
    double domainLen;
    float rate;
    float target;
    bool stopRequested;
    enum class End { Length, Overflow, Cancelled } end;
    double length;  // End::Length only
};

class LengthBound : public Searches, public ::testing::WithParamInterface<LengthBoundCase> {};

TEST_P(LengthBound, RefusedBeforeTheFirstFootOrWalked)
{
    const LengthBoundCase& c = GetParam();
    using Search = LengthBoundCase::Search;
    using End = LengthBoundCase::End;
    rs.DomainLen = c.domainLen;
    rs.PlumeLen = 504;  // an earlier search's result
    if (c.stopRequested)
        ui.stopRequest().request();
    try {
        if (c.search == Search::FirstOrder) {
            FindLengthFirstOrder(rs, ui, 1, 100, c.rate, 100, c.target, 0);
        } else if (c.search == Search::ZeroOrder) {
            FindLengthZeroOrder(rs, ui, 1, 100, c.rate, 100, c.target, 0);
        } else {
            rs.Ks = 0.5f;  // the source decays faster than the COC: the centre line may rise
            const ExactSolution s(ExactCocSite(rs, 100, c.rate));
            rs.PlumeLen = ExactFirstCrossing(s, c.domainLen, c.target, &ui);
            EXPECT_EQ(rs.PlumeLen, ExactFirstCrossing(s, 10000, c.target));  // the bound changes no result
        }
        ASSERT_EQ(c.end, End::Length);
        EXPECT_EQ(rs.PlumeLen, c.length);
    } catch (const RunError& e) {
        ASSERT_EQ(c.end, End::Overflow) << e.what();
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description().rfind("Overflow: a length search walks at most 100000000 ft", 0), 0u) << e.description();
        EXPECT_NE(e.description().find("lower the Approximate Domain Length (now " + formatGeneral(c.domainLen) + " ft)"),
                  std::string::npos)
            << e.description();
        EXPECT_TRUE(ui.pointer.empty());
        EXPECT_TRUE(ui.progressValues.empty());
        EXPECT_EQ(rs.PlumeLen, 504);  // nothing computed
    } catch (const RunCancelled&) {
        EXPECT_EQ(c.end, End::Cancelled);
        EXPECT_EQ(ui.progressMaximum, c.domainLen);
        EXPECT_EQ(ui.progressValues, std::vector<double>{4096});  // heard before the first shared round
    }
}

INSTANTIATE_TEST_SUITE_P(
    DomainLength, LengthBound,
    ::testing::Values(
        LengthBoundCase{"NeverMetOverAHugeDomain", LengthBoundCase::Search::FirstOrder, 1e300, 0, 1e-30f, false,
                        LengthBoundCase::End::Overflow, 0},
        LengthBoundCase{"ZeroOrderOneFootBeyondTheLimit", LengthBoundCase::Search::ZeroOrder, 100000001, 0, 1e-30f,
                        false, LengthBoundCase::End::Overflow, 0},
        LengthBoundCase{"ExactFootByFootOverAHugeDomain", LengthBoundCase::Search::Exact, 1e300, 0.1f, 0.005f, false,
                        LengthBoundCase::End::Overflow, 0},
        LengthBoundCase{"MetEarlyInADomainAtTheLimit", LengthBoundCase::Search::FirstOrder, 100000000, 2.26f, 0.005f,
                        false, LengthBoundCase::End::Length, 504},
        LengthBoundCase{"NeverMetInADomainAtTheLimitStops", LengthBoundCase::Search::FirstOrder, 100000000, 0, 1e-30f,
                        true, LengthBoundCase::End::Cancelled, 0},
        LengthBoundCase{"ExactFootByFootInADomainAtTheLimitStops", LengthBoundCase::Search::Exact, 100000000, 0,
                        1e-30f, true, LengthBoundCase::End::Cancelled, 0}),
    [](const ::testing::TestParamInfo<LengthBoundCase>& info) { return std::string(info.param.name); });

// ---- Long scans against a plain foot-by-foot loop -----------------------------------------

Outcome search(RunState& rs, RecordingFrontend& ui, const Scan& s, float target)
{
    try {
        if (s.firstOrder)
            FindLengthFirstOrder(rs, ui, 1, s.t, s.rate, s.C0, target, s.Ks);
        else
            FindLengthZeroOrder(rs, ui, 1, s.t, s.rate, s.C0, target, s.Ks);
        return {rs.PlumeLen, 0};
    } catch (const RunError& e) {
        return {0, e.number()};
    }
}

// A scan past the part the calling thread scans alone reports the feet scanned out of the domain
// length before each shared round, from the calling thread; a short scan reports nothing.
TEST_F(Searches, LongScanReportsTheFeetScanned)
{
    const Scan s{true, 100000, 1e-7f, 1e-6f, 100};
    rs.DomainLen = 400000;
    search(rs, ui, s, static_cast<float>(centerline(rs, s, 3000.5)));
    EXPECT_TRUE(ui.progressValues.empty());
    const Outcome found = search(rs, ui, s, static_cast<float>(centerline(rs, s, 300000.5)));
    ASSERT_GT(found.length, 266240);  // in the second shared round of 64 blocks of 4096 ft
    EXPECT_EQ(ui.progressMaximum, 400000);
    EXPECT_EQ(ui.progressValues, (std::vector<double>{4096, 4096 + 262144}));
}

TEST_F(Searches, LongScansMatchTheFootByFootLoop)
{
    const Scan kCases[] = {
        {true, 100000, 0, 0, 100},         // no biodegradation, very long time
        {true, 100000, 1e-7f, 1e-6f, 100},  // slow decay and a decaying source
        {false, 100000, 1e-3f, 1e-6f, 100}, // zero order with a decaying source
    };
    rs.DomainLen = 400000;
    for (const Scan& s : kCases) {
        // Targets that are first reached in the sequential head, in the first shared round and
        // several rounds later.
        for (double x : {3000.5, 9000.5, 123456.5, 300000.5}) {
            const float target = static_cast<float>(centerline(rs, s, x));
            const Outcome expected = plainScan(rs, s, target, rs.DomainLen);
            ASSERT_GT(expected.length, 0);
            const Outcome found = search(rs, ui, s, target);
            EXPECT_EQ(found.length, expected.length) << s.firstOrder << " " << s.rate << " near " << x;
            EXPECT_EQ(found.failure, 0);
        }
    }
}

// The vector width of the scan's blocks changes only the speed: each instruction set this machine
// executes finds the crossings of the plain loop, far ahead of the front too.
TEST_F(Searches, LongScansMatchTheFootByFootLoopAtEveryInstructionSet)
{
    const Scan kCases[] = {{true, 100000, 0, 0, 100}, {false, 100000, 1e-3f, 1e-6f, 100}};
    rs.DomainLen = 200000;
    for (const Scan& s : kCases) {
        for (double x : {3000.5, 123456.5}) {
            const float target = static_cast<float>(centerline(rs, s, x));
            const Outcome expected = plainScan(rs, s, target, rs.DomainLen);
            ASSERT_GT(expected.length, 0);
            for (detail::InstructionSet set :
                 {detail::InstructionSet::Portable, detail::InstructionSet::Avx2, detail::InstructionSet::Avx512}) {
                if (!detail::isAvailable(set))
                    continue;
                const testing::InstructionSetLimit limit(set);
                const Outcome found = search(rs, ui, s, target);
                EXPECT_EQ(found.length, expected.length) << detail::nameOf(set) << " " << s.firstOrder << " near " << x;
                EXPECT_EQ(found.failure, 0);
            }
        }
    }
}

// A float target just above (up) or just below (down) a concentration.
float targetAt(double conc, bool up)
{
    float f = static_cast<float>(conc);
    if (up && f < conc)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    if (!up && f >= conc)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

// The scan evaluates kLanes consecutive distances at a time; the first crossing in a block must
// win whichever lane it falls in, in the head scanned on the calling thread and in the shared
// rounds beyond 4096 ft.
TEST_F(Searches, CrossingInEachLaneOfABlock)
{
    const Scan kCases[] = {
        {true, 100000, 1e-7f, 1e-6f, 100},   // decaying source
        {false, 100000, 1e-3f, 1e-6f, 100},  // zero order, decaying source
    };
    rs.DomainLen = 400000;
    for (const Scan& s : kCases) {
        for (double first : {3001.0, 9001.0}) {
            std::set<int> lanes;
            for (int i = 0; i < detail::kLanes; ++i) {
                const double length = first + i;
                const float target = targetAt(centerline(rs, s, length), true);
                ASSERT_EQ(plainScan(rs, s, target, rs.DomainLen).length, length);  // the concentration falls there
                EXPECT_EQ(search(rs, ui, s, target).length, length) << s.firstOrder << " at " << length;
                lanes.insert(static_cast<int>(length - 1) % detail::kLanes);
            }
            EXPECT_EQ(lanes.size(), static_cast<size_t>(detail::kLanes));
        }
    }
}

TEST_F(Searches, LongScanAcrossTheFarFieldProductsMatchesTheFootByFootLoop)
{
    // Zero order, no biodegradation: from 10,647 ft to about 11,080 ft exp(x/αx) is beyond the
    // double range while its factor is not 0; those blocks are evaluated point by point.
    const Scan s{false, 100, 0, 0, 100};
    for (double x : {8000.5, 10700.5, 14000.5}) {
        const float target = static_cast<float>(centerline(rs, s, x));
        const Outcome expected = plainScan(rs, s, target, rs.DomainLen);
        ASSERT_GT(expected.length, 4096);  // beyond the part scanned on the calling thread alone
        const Outcome found = search(rs, ui, s, target);
        EXPECT_EQ(found.length, expected.length) << "near " << x;
        EXPECT_EQ(found.failure, 0);
    }
}

TEST_F(Searches, CrossingInEachLaneOfTheFirstFarFieldBlock)
{
    // Zero order, no biodegradation: exp(x/αx) exceeds the double range from the first foot
    // beyond 709.78·αx; these dispersivities put that foot (10,647 to 10,650 ft) in each lane of a
    // block, and a crossing just before it or at it is found there.
    const Scan s{false, 100, 0, 0, 100};
    std::set<int> lanes;
    for (float ax : {15.0f, 15.0015f, 15.003f, 15.0045f}) {
        rs.AlfaX = ax;
        double farField = 10000;
        while (std::isfinite(std::exp(farField / ax)))
            ++farField;
        lanes.insert(static_cast<int>(farField - 1) % detail::kLanes);
        for (double at : {farField - 1, farField}) {
            const float target = targetAt(centerline(rs, s, at), true);
            ASSERT_EQ(plainScan(rs, s, target, rs.DomainLen).length, at);
            EXPECT_EQ(search(rs, ui, s, target).length, at) << "αx " << ax;
        }
    }
    EXPECT_EQ(lanes.size(), static_cast<size_t>(detail::kLanes));
}

}  // namespace
}  // namespace kestrava
