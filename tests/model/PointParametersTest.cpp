// The parameter objects of the point solutions and the one dispatch on the decay order: the
// run state's order picks the routine, and a dispatched evaluation is the routine of that order bit
// for bit (the routines themselves are checked against independent values in PointSolutionTest,
// SecondZoneTest and ReferenceTablesTest). The two-zone chain under zero order is checked against
// its steps written out with the zero-order routines.
#include "model/solutions/PointParameters.h"

#include "ModelInputs.h"
#include "RunErrorMatchers.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/Searches.h"
#include "model/plume/SecondZone.h"
#include "model/plume/TwoZoneChain.h"
#include "support/RecordingFrontend.h"

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::PointArgs;
using testing::RecordingFrontend;

struct OrderCase {
    const char* name;
    bool firstOrder;
    float rate;
    float Ks;
    double x;
    float y;
};

class DecayDispatch : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DecayDispatch, EvaluatesTheRoutineOfTheOrderBitForBit)
{
    const OrderCase& c = GetParam();
    PointArgs a;
    a.rate = c.rate;
    a.Ks = c.Ks;
    a.x = c.x;
    a.y = c.y;
    const Decay decay = c.firstOrder ? Decay{FirstOrderDecay{c.rate}} : Decay{ZeroOrderDecay{c.rate}};
    const ObservationPoint observed{static_cast<float>(c.x), c.y, 0};

    const double byOrder = c.firstOrder
                               ? ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{c.rate}, a.point(), a.C0)
                               : ConcZeroOrder(a.transport(), a.source(), ZeroOrderDecay{c.rate}, a.point(), a.C0);
    const double atPoint =
        c.firstOrder ? ConcFirstOrderAtPoint(a.transport(), a.source(), FirstOrderDecay{c.rate}, observed, a.C0)
                     : ConcZeroOrderAtPoint(a.transport(), a.source(), ZeroOrderDecay{c.rate}, observed, a.C0);
    const double inverse =
        c.firstOrder ? Zone2ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{c.rate}, a.point(), 1.0)
                     : Zone2ConcZeroOrder(a.transport(), a.source(), ZeroOrderDecay{c.rate}, a.point(), 1.0);

    EXPECT_GT(byOrder, 0);
    EXPECT_EQ(Concentration(a.transport(), a.source(), decay, a.point(), a.C0), byOrder);
    EXPECT_EQ(Concentration(a.transport(), a.source(), decay, observed, a.C0), atPoint);
    EXPECT_EQ(Zone2Concentration(a.transport(), a.source(), decay, a.point(), 1.0), inverse);
}

TEST_P(DecayDispatch, ReadsAndWritesTheRateOfTheRunStatesOrder)
{
    const OrderCase& c = GetParam();
    RunState rs = testing::defaultRunState();
    rs.CocOrder = c.firstOrder ? 1.0f : 0.0f;
    rs.EthOrder = c.firstOrder ? 1 : 0;
    rs.LamdaCoc = 1.5f;
    rs.GammaCoc = 2.5f;
    rs.LamdaEth = 3.5f;
    rs.GammaEth = 4.5f;

    EXPECT_EQ(IsFirstOrder(CocDecay(rs)), c.firstOrder);
    EXPECT_EQ(Rate(CocDecay(rs)), c.firstOrder ? 1.5f : 2.5f);
    EXPECT_EQ(IsFirstOrder(EthanolDecay(rs)), c.firstOrder);
    EXPECT_EQ(Rate(EthanolDecay(rs)), c.firstOrder ? 3.5f : 4.5f);

    const Decay other = WithRate(CocDecay(rs), c.rate);
    EXPECT_EQ(IsFirstOrder(other), c.firstOrder);
    EXPECT_EQ(Rate(other), c.rate);

    StoreCocRate(rs, c.rate);
    EXPECT_EQ(Rate(CocDecay(rs)), c.rate);
    EXPECT_EQ(c.firstOrder ? rs.GammaCoc : rs.LamdaCoc, c.firstOrder ? 2.5f : 1.5f);  // the other field kept
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DecayDispatch,
    ::testing::Values(OrderCase{"first_order_centre_line", true, 2.26f, 0, 198, 0},
                      OrderCase{"first_order_off_axis_decaying_source", true, 0.5f, 0.1f, 350.5, 20},
                      OrderCase{"zero_order_centre_line", false, 2, 0, 198, 0},
                      OrderCase{"zero_order_off_axis_decaying_source", false, 0.05f, 0.01f, 120.5, 20}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(PointParameters, TransportOfTheRunStateDividesByTheRetardation)
{
    RunState rs = testing::defaultRunState();
    const Transport tr = TransportOf(rs, 2, 50);
    EXPECT_EQ(tr.v, 91.25f);
    EXPECT_EQ(tr.vp, 45.625f);
    EXPECT_EQ(tr.ax, 15.0f);
    EXPECT_EQ(tr.ay, 1.5f);
    EXPECT_EQ(tr.az, 0.0001f);
    EXPECT_EQ(tr.t, 50.0f);
    EXPECT_RUN_ERROR(TransportOf(rs, 0, 50), 11);
    const Source source = SourceOf(rs, 0.25f);
    EXPECT_EQ(source.Ys, 100.0f);
    EXPECT_EQ(source.Zs, 10.0f);
    EXPECT_EQ(source.Ks, 0.25f);
}

// Zero order for the COC (the default site otherwise): Cl with rate 0 at Le, Cv from the zero-order
// inverse with γ, and the length from Cv, as written out with the zero-order routines.
TEST(TwoZoneChain, ZeroOrderCocFollowsTheZeroOrderRoutines)
{
    RunState rs = testing::defaultRunState();
    rs.CocOrder = 0;
    rs.LamdaCoc = 0;
    rs.GammaCoc = 0.02f;
    rs.Ks = 0.01f;
    RecordingFrontend ui;
    ui.showProgress();

    FindEthanolZone(rs, ui, EthanolDecay(rs));
    ASSERT_EQ(rs.Le, 198);  // the ethanol zone of the default site
    FindSecondZone(rs, ui);

    RunState written = testing::defaultRunState();
    written.CocOrder = 0;
    written.GammaCoc = 0.02f;
    written.Ks = 0.01f;
    const Transport tr{91.25f, 91.25f, 15, 1.5f, 0.0001f, 100};
    const Source source{100, 10, 0.01f};
    const double Cl = ConcZeroOrder(tr, source, ZeroOrderDecay{0}, Point{198, 0, 0}, 100);
    const double Cv = Zone2ConcZeroOrder(tr, source, ZeroOrderDecay{0.02f}, Point{198, 0, 0}, Cl);
    FindLengthZeroOrder(written, ui, 1, 100, 0.02f, Cv, 0.005f, 0.01f);

    EXPECT_EQ(rs.Cl, Cl);
    EXPECT_EQ(rs.Cv, Cv);
    EXPECT_GT(rs.PlumeLen, rs.Le);
    EXPECT_EQ(rs.PlumeLen, written.PlumeLen);
}

}  // namespace
}  // namespace kestrava
