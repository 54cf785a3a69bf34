// The length scans' block evaluation (several consecutive distances side by side) against the
// point solutions: where the block takes its plain path every lane must equal ConcFirstOrder /
// ConcZeroOrder at its distance bit for bit, and the plain path must be left for every block in
// which a point evaluation fails (and may be left where an intermediate exponential exceeds the
// double range while its Erfc factor is not 0, which the point evaluation forms as a far-field
// product), at every instruction set this machine executes. The reference is the point solutions themselves
// (checked against the worked values in PointSolutionTest). Default inputs: v = 91.25 ft/yr,
// dispersivities 15, 1.5 and 0.0001 ft, Ys = 100 ft, Zs = 10 ft.
#include "model/solutions/CenterlineLanes.h"
#include "model/solutions/LaneKernels.h"

#include "ModelInputs.h"
#include "model/solutions/PointSolution.h"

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
    bool farField = false;  // some exponential of the range exceeds the double range
};

class CenterlineLanesTest : public ::testing::TestWithParam<LaneCase> {
protected:
    testing::PointArgs a;

    // The point solution at x on the centre line, or nothing when it fails.
    std::optional<double> point(const LaneCase& c, double x) const
    {
        try {
            if (c.firstOrder)
                return ConcFirstOrder(Transport{a.v, a.vp, a.ax, a.ay, a.az, c.t}, Source{a.Ys, a.Zs, c.Ks},
                                      FirstOrderDecay{c.rate}, Point{x, 0, 0}, a.C0);
            return ConcZeroOrder(Transport{a.v, a.vp, a.ax, a.ay, a.az, c.t}, Source{a.Ys, a.Zs, c.Ks},
                                 ZeroOrderDecay{c.rate}, Point{x, 0, 0}, a.C0);
        } catch (const RunError&) {
            return std::nullopt;
        }
    }

    // Block by block at each instruction set this machine executes (the portable one directly).
    template <class Constants>
    void compare(const LaneCase& c, const Constants& constants)
    {
        ASSERT_TRUE(lanesApply(constants));
        compareBlocks(c, kLanes, [&](const double* x, double* conc) {
            const Lanes xs = eachLane([&](int i) { return x[i]; });
            Lanes lanes;
            const bool plain = centerlineLanes(constants, xs, lanes);
            for (int i = 0; i < kLanes; ++i)
                conc[i] = lanes[i];
            return plain;
        });
        for (InstructionSet set : {InstructionSet::Portable, InstructionSet::Avx2, InstructionSet::Avx512}) {
            if (!isAvailable(set))
                continue;
            SCOPED_TRACE(nameOf(set));
            compareBlocks(c, centerlineBlockLanes(set), [&](const double* x, double* conc) {
                return centerlineBlock(set, constants, x, conc);
            });
        }
    }

    template <class Block>
    void compareBlocks(const LaneCase& c, int lanes, Block block)
    {
        int plainBlocks = 0;
        int failingBlocks = 0;
        int fallbackBlocks = 0;
        for (double x = c.from; x + (lanes - 1) <= c.to; x += lanes) {
            double xs[kMaxCenterlineBlockLanes];
            double conc[kMaxCenterlineBlockLanes];
            for (int i = 0; i < lanes; ++i)
                xs[i] = x + i;
            const bool plain = block(xs, conc);
            bool anyFails = false;
            for (int i = 0; i < lanes; ++i) {
                const std::optional<double> expected = point(c, x + i);
                anyFails = anyFails || !expected;
                if (plain && expected) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(conc[i]), std::bit_cast<std::uint64_t>(*expected))
                        << "x = " << x + i << ": " << conc[i] << " vs " << *expected;
                }
            }
            if (anyFails) {
                ASSERT_FALSE(plain) << "block from x = " << x;
            }
            plainBlocks += plain;
            failingBlocks += anyFails;
            fallbackBlocks += !plain && !anyFails;
        }
        EXPECT_GT(plainBlocks, 0);
        EXPECT_EQ(failingBlocks > 0, c.reachesFailure);
        EXPECT_EQ(fallbackBlocks > 0, c.farField);
    }
};

// The grid columns' factors (columnBlock) against columnFactors one distance at a time: where a
// block takes its plain path every lane's source term, Wy and Tz equal the scalar factors bit for
// bit, and the path is left for every block with a distance whose factors fail.
TEST_P(CenterlineLanesTest, ColumnFactorsEqualTheScalarFactors)
{
    const LaneCase& c = GetParam();
    auto compareColumns = [&](const auto& constants) {
        for (InstructionSet set : {InstructionSet::Portable, InstructionSet::Avx2, InstructionSet::Avx512}) {
            if (!isAvailable(set))
                continue;
            SCOPED_TRACE(nameOf(set));
            const int lanes = centerlineBlockLanes(set);
            int plainBlocks = 0;
            // Column centres as a grid lays them: half a spacing of 10 ft, then whole spacings.
            for (double x = c.from + 4; x + 10 * (lanes - 1) <= c.to; x += 10 * lanes) {
                double xs[kMaxCenterlineBlockLanes];
                double source[kMaxCenterlineBlockLanes];
                double Wy[kMaxCenterlineBlockLanes];
                double Tz[kMaxCenterlineBlockLanes];
                for (int i = 0; i < lanes; ++i)
                    xs[i] = x + 10 * i;
                const bool plain = columnBlock(set, constants, xs, source, Wy, Tz);
                plainBlocks += plain;
                for (int i = 0; i < lanes; ++i) {
                    std::optional<ColumnFactors> expected;
                    double expectedSource = 0;
                    double expectedTz = 0;
                    try {
                        expected = columnFactors(constants, xs[i], 0.0f);
                        expectedSource = expected->source.get();
                        expectedTz = expected->Tz.get();
                    } catch (const RunError&) {
                        ASSERT_FALSE(plain) << "x = " << xs[i] << " fails";
                        expected.reset();
                    }
                    if (!plain || !expected)
                        continue;
                    EXPECT_FALSE(expected->noLateralSpread);
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(source[i]), std::bit_cast<std::uint64_t>(expectedSource))
                        << "source term at x = " << xs[i];
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(Wy[i]), std::bit_cast<std::uint64_t>(expected->Wy))
                        << "Wy at x = " << xs[i];
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(Tz[i]), std::bit_cast<std::uint64_t>(expectedTz))
                        << "Tz at x = " << xs[i];
                }
            }
            EXPECT_GT(plainBlocks, 0);
        }
    };
    if (c.firstOrder)
        compareColumns(firstOrderConstants(a.vp, a.ax, a.ay, a.az, c.t, c.rate, a.Ys, a.Zs, a.C0, c.Ks));
    else
        compareColumns(zeroOrderConstants(a.v, a.vp, a.ax, a.ay, a.az, c.t, c.rate, a.Ys, a.Zs, a.C0, c.Ks));
}

TEST_P(CenterlineLanesTest, EveryLaneEqualsThePointSolution)
{
    const LaneCase& c = GetParam();
    if (c.firstOrder)
        compare(c, firstOrderConstants(a.vp, a.ax, a.ay, a.az, c.t, c.rate, a.Ys, a.Zs, a.C0, c.Ks));
    else
        compare(c, zeroOrderConstants(a.v, a.vp, a.ax, a.ay, a.az, c.t, c.rate, a.Ys, a.Zs, a.C0, c.Ks));
}

// Lanes evaluate the far-field products themselves (a term whose Erfc factor is exactly 0 while its
// exponential exceeds the double range); they leave the plain path only where an exponential
// exceeds the range while its Erfc factor is not yet 0.
//
// The ranges cross the front (Erfc arguments changing sign), the distance where the second Erfc
// factor becomes exactly 0 inside a block (first order t = 100: (x + v·t·Q)/D passes 28 near
// 6,330 ft), arguments beyond 28 in some lanes only, and for the zero order the exponential
// exp(x/αx) beyond the double range from 10,647 ft while its factor is not yet 0 (up to about
// 11,080 ft): those blocks go to the point evaluation, which forms the product there, as it
// does beyond, where the Erfc factor is exactly 0 and the exponential still beyond the range.
// The first-order range from 1 ft reaches such blocks too (exp(x·(1 + Q)/(2·αx)) with E2 = 0).
INSTANTIATE_TEST_SUITE_P(
    DefaultInputs, CenterlineLanesTest,
    ::testing::Values(LaneCase{"FirstOrderTwoYears", true, 2, 2.26f, 0, 1, 2000, false},
                      LaneCase{"FirstOrderDecayingSource", true, 100, 2.26f, 0.05f, 1, 8000, false},
                      LaneCase{"FirstOrderWithoutBiodegradation", true, 100000, 0, 0, 1, 3000, false},
                      // Far ahead of the front (x/αx beyond 709.8 from 10,647 ft, E2 exactly 0
                      // throughout): the far-field product in every lane, as in a long failed scan.
                      LaneCase{"FirstOrderFarFieldProducts", true, 100000, 0, 0, 10001, 16000, false},
                      LaneCase{"FirstOrderFarBeyondTheExponentRange", true, 100000, 0, 0, 990001, 994000, false},
                      // A source decaying faster than the COC degrades: exp(x·(1 - Q)/(2·αx))
                      // exceeds the double range from 51,372 ft.
                      LaneCase{"FirstOrderSourceOutpacingDecay", true, 100, 0, 1, 1, 52000, false, true},
                      LaneCase{"ZeroOrderTwoYears", false, 2, 2, 0, 1, 1500, false},
                      LaneCase{"ZeroOrderDecayingSource", false, 100, 1e-3f, 0.05f, 9001, 12000, false, true},
                      // Without biodegradation the G2 product past about 11,030 ft, where its Erfc
                      // factor is exactly 0 but the product exp(a + e)·t is not.
                      LaneCase{"ZeroOrderPastTheFactor", false, 100, 0, 0, 9001, 12000, false, true}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava
