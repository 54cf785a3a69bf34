// The point solutions where an exponential alone exceeds the double range while its product with
// an Erfc factor is small, the observation point held in single precision, the limits of no
// lateral or vertical spreading, and the Erfc fit against std::erfc. Far-field reference values:
// reference_far_field.py (exact erfc, products formed in log space), for the sites whose scans,
// width search or figure used to stop with an overflow.
#include "model/solutions/ErfcCore.h"
#include "model/solutions/ErrorFunction.h"
#include "model/solutions/PointSolution.h"

#include "ModelInputs.h"
#include "RunErrorMatchers.h"

#include <cfloat>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::PointArgs;

// ---- Far field ------------------------------------------------------------------------------

struct FarFieldCase {
    const char* name;
    bool firstOrder;
    float v, R, ax, ay, az, t, rate, Ys, Zs;
    double C0;
    double x;
    double reference;  // mg/L on the centre line
};

class FarField : public ::testing::TestWithParam<FarFieldCase> {};

TEST_P(FarField, ProductFormedWithoutTheOverflowingExponential)
{
    const FarFieldCase& c = GetParam();
    const float vp = c.v / c.R;
    const double conc = c.firstOrder ? ConcFirstOrder(Transport{c.v, vp, c.ax, c.ay, c.az, c.t}, Source{c.Ys, c.Zs, 0},
                                                      FirstOrderDecay{c.rate}, Point{c.x, 0, 0}, c.C0)
                                     : ConcZeroOrder(Transport{c.v, vp, c.ax, c.ay, c.az, c.t}, Source{c.Ys, c.Zs, 0},
                                                     ZeroOrderDecay{c.rate}, Point{c.x, 0, 0}, c.C0);
    // The fit's fractional error (1.2e-7) and its exponent narrowed to single precision (up to
    // |e|·2^-24, about 4.5e-5 near e = -750).
    EXPECT_NEAR(conc / c.reference, 1.0, 1e-4) << conc;
}

// Each case at the first distance where the exponential exceeds the range, in the middle, at the
// last distance where the fit's Erfc factor, exp(e)·t, is not yet 0, and past it: there the
// factor alone underflows to 0 but exp(a + e)·t is still a large part of the concentration
// (dropping it left the values 2 to 10 % low).
INSTANTIATE_TEST_SUITE_P(
    Sites, FarField,
    ::testing::Values(
        // Two-zone second zone (velocity 31.27 ft/yr, αx 3.59 ft, ...): the length scan.
        FarFieldCase{"TwoZoneScanFirst", true, 31.27f, 1.1f, 3.59f, 0.117f, 0.161f, 100, 0.0278f, 13.8f, 6.97f,
                     5.49166678834304, 2540, 0.01960533242533713},
        FarFieldCase{"TwoZoneScanMiddle", true, 31.27f, 1.1f, 3.59f, 0.117f, 0.161f, 100, 0.0278f, 13.8f, 6.97f,
                     5.49166678834304, 2594, 0.017906456354860847},
        FarFieldCase{"TwoZoneScanLast", true, 31.27f, 1.1f, 3.59f, 0.117f, 0.161f, 100, 0.0278f, 13.8f, 6.97f,
                     5.49166678834304, 2638, 0.016411722624168328},
        FarFieldCase{"TwoZoneScanPastTheFactor", true, 31.27f, 1.1f, 3.59f, 0.117f, 0.161f, 100, 0.0278f, 13.8f,
                     6.97f, 5.49166678834304, 2897, 0.005102805321402452},
        FarFieldCase{"TwoZoneScanFarPastTheFactor", true, 31.27f, 1.1f, 3.59f, 0.117f, 0.161f, 100, 0.0278f, 13.8f,
                     6.97f, 5.49166678834304, 3200, 8.04353329047008e-05},
        // COC-only area (velocity 144.9 ft/yr, R 2.25, ...): the width search at x = v·t/R.
        FarFieldCase{"WidthSearchFirst", true, 144.9f, 2.25f, 9.26f, 0.562f, 0.0158f, 100, 0.171f, 14.4f, 18.6f, 2.22,
                     6419, 5.995086556129506e-09},
        FarFieldCase{"WidthSearchMiddle", true, 144.9f, 2.25f, 9.26f, 0.562f, 0.0158f, 100, 0.171f, 14.4f, 18.6f,
                     2.22, 6495, 4.528340171259336e-09},
        FarFieldCase{"WidthSearchLast", true, 144.9f, 2.25f, 9.26f, 0.562f, 0.0158f, 100, 0.171f, 14.4f, 18.6f, 2.22,
                     6547, 3.692534014437431e-09},
        // The defaults with a COC rate of 0.05 /yr: the plume figure.
        FarFieldCase{"SlowDecayFirst", true, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0.05f, 100, 10, 100, 10561,
                     0.0005299700599330205},
        FarFieldCase{"SlowDecayMiddle", true, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0.05f, 100, 10, 100, 10734,
                     0.00018241989061051604},
        FarFieldCase{"SlowDecayLast", true, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0.05f, 100, 10, 100, 10871,
                     7.29883117025607e-05},
        FarFieldCase{"SlowDecayPastTheFactor", true, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0.05f, 100, 10, 100, 11000,
                     2.9062911916557882e-05},
        // Zero order without biodegradation: exp(x/αx) from 10,647 ft.
        FarFieldCase{"ZeroOrderFirst", false, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0, 100, 10, 100, 10647,
                     0.043331330949269706},
        FarFieldCase{"ZeroOrderMiddle", false, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0, 100, 10, 100, 10851,
                     0.011584907930180192},
        FarFieldCase{"ZeroOrderLast", false, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0, 100, 10, 100, 11020,
                     0.003486765097345297},
        FarFieldCase{"ZeroOrderPastTheFactor", false, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0, 100, 10, 100, 11056,
                     0.0026657283003838424},
        FarFieldCase{"ZeroOrderFarPastTheFactor", false, 91.25f, 1, 15, 1.5f, 0.0001f, 100, 0, 100, 10, 100, 11300,
                     0.00038371225232523387}),
    [](const ::testing::TestParamInfo<FarFieldCase>& info) { return std::string(info.param.name); });

// ---- Observation point ----------------------------------------------------------------------

TEST(ObservationPoint, SumsAndProductsWithItAreSinglePrecision)
{
    // The defaults with αy = 5.88 ft at (100, 0, 0): αy·x is rounded to single precision. The
    // value by the model's arithmetic rule, from a transcription of the formulas.
    PointArgs a;
    a.ay = 5.88f;
    const FirstOrderDecay decay{a.rate};
    EXPECT_EQ(ConcFirstOrderAtPoint(a.transport(), a.source(), decay, ObservationPoint{100.0f, 0, 0}, a.C0),
              12.507543356067414);
    // A search distance stays double.
    EXPECT_EQ(ConcFirstOrder(a.transport(), a.source(), decay, Point{100.0, 0, 0}, a.C0),
              12.507543349055632);
    // Where x·αy is exact in single precision both agree.
    a.ay = 1.5f;
    for (bool firstOrder : {true, false}) {
        const float rate = firstOrder ? 2.26f : 2.0f;
        const double single = firstOrder ? ConcFirstOrderAtPoint(a.transport(), a.source(), FirstOrderDecay{rate},
                                                                 ObservationPoint{100.0f, 10, 0}, a.C0)
                                         : ConcZeroOrderAtPoint(a.transport(), a.source(), ZeroOrderDecay{rate},
                                                                ObservationPoint{100.0f, 10, 0}, a.C0);
        const double wide = firstOrder ? ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{rate},
                                                        Point{100.0, 10, 0}, a.C0)
                                       : ConcZeroOrder(a.transport(), a.source(), ZeroOrderDecay{rate},
                                                       Point{100.0, 10, 0}, a.C0);
        EXPECT_NEAR(single / wide, 1.0, 1e-6) << firstOrder;
    }
}

// ---- No lateral or vertical spreading ---------------------------------------------------------

double firstOrderAt(const PointArgs& a)
{
    return ConcFirstOrder(a.transport(), a.source(), FirstOrderDecay{a.rate}, a.point(), a.C0);
}

TEST(NoSpreading, FactorIsTwoInsideOneOnTheEdgeAndZeroOutside)
{
    PointArgs a;
    // A dispersivity so small that the Erf arguments are beyond the fit's range gives the limit
    // inside the source's extent: 2, exactly.
    PointArgs tiny = a;
    tiny.az = 1e-30f;
    a.az = 0;
    EXPECT_EQ(firstOrderAt(a), firstOrderAt(tiny));
    PointArgs edge = a;
    edge.z = a.Zs;  // on the edge the factor is 1: half the value
    EXPECT_EQ(firstOrderAt(edge), firstOrderAt(a) / 2);
    PointArgs outside = a;
    outside.z = a.Zs + 1;
    EXPECT_EQ(firstOrderAt(outside), 0.0);

    PointArgs lateral = a;  // no spreading in either direction
    lateral.ay = 0;
    PointArgs lateralTiny = tiny;
    lateralTiny.ay = 1e-30f;
    EXPECT_EQ(firstOrderAt(lateral), firstOrderAt(lateralTiny));
    lateral.y = a.Ys / 2;
    EXPECT_EQ(firstOrderAt(lateral), firstOrderAt(lateralTiny) / 2);
    lateral.y = -a.Ys;
    EXPECT_EQ(firstOrderAt(lateral), 0.0);
}

TEST(NoSpreading, SourcePlaneAndNegativeDispersivityStayFailures)
{
    PointArgs a;
    a.az = 0;
    a.x = 0;
    EXPECT_RUN_ERROR(firstOrderAt(a), 11);
    a.x = 100;
    a.az = -0.5f;
    EXPECT_RUN_ERROR(firstOrderAt(a), 5);
}

// ---- The Erfc fit ---------------------------------------------------------------------------

TEST(ErfcFit, WithinItsFractionalErrorOverItsWholeRange)
{
    // Up to z = 26 std::erfc is a normal double (about 5.7e-296); beyond, the fit's value falls
    // below the smallest normal one too.
    double worstFit = 0;
    for (double z = 0; z <= 26; z += 1.0 / 1024) {
        const double t = 1.0 / (1.0 + 0.5 * z);
        const double fit = std::exp(detail::erfcFitExponent(z, t)) * t;
        worstFit = std::max(worstFit, std::fabs(fit / std::erfc(z) - 1));
        // With the exponent narrowed to single precision: the fit's error and the narrowing's.
        const double e = detail::erfcFitExponent(z, t);
        const double narrowing = std::fabs(e) * FLT_EPSILON / 2;
        EXPECT_NEAR(Erfc(z) / std::erfc(z), 1.0, 1.2e-7 + 1.01 * narrowing) << "z = " << z;
        EXPECT_NEAR(Erfc(-z), 2 - std::erfc(z), 2.5e-7) << "z = " << -z;
    }
    EXPECT_LT(worstFit, 1.2e-7);
    EXPECT_EQ(Erfc(28), 0.0);
    EXPECT_EQ(Erfc(-28), 2.0);
}

}  // namespace
}  // namespace kestrava
