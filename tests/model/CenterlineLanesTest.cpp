// The length scans' block evaluation (several consecutive distances side by side) against the
// point solutions: where the block takes its plain path every lane must equal ConcFirstOrder /
// ConcZeroOrder at its distance bit for bit, and the plain path must be left exactly for the
// blocks in which a point evaluation fails. The reference is the point solutions themselves
// (checked against the worked values in PointSolutionTest). Default inputs: v = 91.25 ft/yr,
// dispersivities 15, 1.5 and 0.0001 ft, Ys = 100 ft, Zs = 10 ft.
#include "model/CenterlineLanes.h"

#include "ModelInputs.h"
#include "model/PointSolution.h"

#include <bit>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using namespace detail;

struct LaneCase {
    const char* name;
    bool firstOrder;
    float t, rate, Ks;
    double from, to;     // the distances examined, block after block from `from`
    bool reachesFailure;  // some distance of the range fails
};

class CenterlineLanesTest : public ::testing::TestWithParam<LaneCase> {
protected:
    testing::PointArgs a;

    // The point solution at x on the centre line, or nothing when it fails.
    std::optional<double> point(const LaneCase& c, double x) const
    {
        try {
            if (c.firstOrder)
                return ConcFirstOrder(a.v, a.vp, a.ax, a.ay, a.az, c.t, c.rate, x, 0, 0, a.Ys, a.Zs, a.C0, c.Ks);
            return ConcZeroOrder(a.v, a.vp, a.ax, a.ay, a.az, c.t, c.rate, x, 0, 0, a.Ys, a.Zs, a.C0, c.Ks);
        } catch (const RunError&) {
            return std::nullopt;
        }
    }

    template <class Constants>
    void compare(const LaneCase& c, const Constants& constants)
    {
        ASSERT_TRUE(lanesApply(constants));
        int plainBlocks = 0;
        int failingBlocks = 0;
        for (double x = c.from; x + (kLanes - 1) <= c.to; x += kLanes) {
            const Lanes xs = eachLane([&](int i) { return x + i; });
            Lanes conc;
            const bool plain = centerlineLanes(constants, xs, conc);
            bool anyFails = false;
            for (int i = 0; i < kLanes; ++i) {
                const std::optional<double> expected = point(c, x + i);
                anyFails = anyFails || !expected;
                if (plain && expected) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(conc[i]), std::bit_cast<std::uint64_t>(*expected))
                        << "x = " << x + i << ": " << conc[i] << " vs " << *expected;
                }
            }
            ASSERT_EQ(plain, !anyFails) << "block from x = " << x;
            plainBlocks += plain;
            failingBlocks += anyFails;
        }
        EXPECT_GT(plainBlocks, 0);
        EXPECT_EQ(failingBlocks > 0, c.reachesFailure);
    }
};

TEST_P(CenterlineLanesTest, EveryLaneEqualsThePointSolution)
{
    const LaneCase& c = GetParam();
    if (c.firstOrder)
        compare(c, firstOrderConstants(a.vp, a.ax, a.ay, a.az, c.t, c.rate, a.Ys, a.Zs, a.C0, c.Ks));
    else
        compare(c, zeroOrderConstants(a.v, a.vp, a.ax, a.ay, a.az, c.t, c.rate, a.Ys, a.Zs, a.C0, c.Ks));
}

// The ranges cross the front (Erfc arguments changing sign), the distance where the second Erfc
// factor becomes exactly 0 inside a block (first order t = 100: (x + v·t·Q)/D passes 28 near
// 6,330 ft), arguments beyond 28 in some lanes only, and for the zero order the exponential
// exp(x/αx) overflowing from 10,647 ft while its factor is not yet 0 (up to about 11,080 ft).
INSTANTIATE_TEST_SUITE_P(
    DefaultInputs, CenterlineLanesTest,
    ::testing::Values(LaneCase{"FirstOrderTwoYears", true, 2, 2.26f, 0, 1, 2000, false},
                      LaneCase{"FirstOrderDecayingSource", true, 100, 2.26f, 0.05f, 1, 8000, false},
                      LaneCase{"FirstOrderWithoutBiodegradation", true, 100000, 0, 0, 1, 3000, false},
                      // A source decaying faster than the COC degrades: exp(x·(1 - Q)/(2·αx))
                      // overflows from 51,372 ft.
                      LaneCase{"FirstOrderSourceOutpacingDecay", true, 100, 0, 1, 51001, 52000, true},
                      LaneCase{"ZeroOrderTwoYears", false, 2, 2, 0, 1, 1500, false},
                      LaneCase{"ZeroOrderDecayingSource", false, 100, 1e-3f, 0.05f, 9001, 12000, true}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava
