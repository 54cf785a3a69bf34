// The fit of a COC-only site to monitoring wells: known inputs recovered from wells computed with
// them, intervals that hold the truth as often as they claim, non-detects, the centre-line rate of
// Buscheck & Alcantar against independent values, and the wells a fit refuses.
#include "model/fit/WellCalibration.h"

#include "support/RunErrorOf.h"
#include "support/WellSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kestrava {
namespace {

using testing::runErrorOf;
using testing::wellsOf;

RunState site() { return testing::wellSite(); }

struct RecoveryCase {
    std::string name;
    bool exact;
    bool decayingSource;
    std::vector<FitParameter> parameters;
};

class WellFitRecovery : public ::testing::TestWithParam<RecoveryCase> {};

// Wells without noise give back the inputs that made them, from a start a factor 3 away
// (up for the first input, down for the next, ...).
TEST_P(WellFitRecovery, ReturnsTheTrueInputsFromAStartAFactorThreeAway)
{
    const RecoveryCase& c = GetParam();
    RunState truth = site();
    if (c.decayingSource)
        truth.Ks = 0.125f;
    WellCalibrationRequest request;
    request.exact = c.exact;
    request.parameters = c.parameters;
    request.wells = wellsOf(truth, c.exact);
    request.site = truth;
    for (std::size_t j = 0; j < c.parameters.size(); ++j) {
        const double v = parameterValue(truth, c.parameters[j]);
        setParameterValue(request.site, c.parameters[j], j % 2 == 0 ? 3 * v : v / 3);
    }
    const WellCalibration fit = CalibrateToWells(request);
    EXPECT_TRUE(fit.converged) << fit.solverReport;
    for (const FittedParameter& e : fit.estimates) {
        const double expected = parameterValue(truth, e.parameter);
        EXPECT_NEAR(e.value / expected, 1.0, 1e-4) << fitParameterName(e.parameter) << ": " << e.value << " for "
                                                   << expected << " (" << fit.solverReport << ")";
        EXPECT_LE(e.lower, e.value);
        EXPECT_GE(e.upper, e.value);
    }
    EXPECT_LT(fit.rmsLog10, 1e-5);
    EXPECT_EQ(fit.fittedWells, 12);
}

using P = FitParameter;
INSTANTIATE_TEST_SUITE_P(
    KnownInputs, WellFitRecovery,
    ::testing::Values(RecoveryCase{"DomenicoRate", false, false, {P::CocDecayRate}},
                      RecoveryCase{"DomenicoRateAndAlphaX", false, false, {P::CocDecayRate, P::AlphaX}},
                      RecoveryCase{"DomenicoAlphaYAndSource", false, false, {P::AlphaY, P::CocSourceConcentration}},
                      RecoveryCase{"DomenicoRateAndSourceDecay", false, true, {P::CocDecayRate, P::SourceDecayRate}},
                      RecoveryCase{"DomenicoThreeInputs", false, false,
                                   {P::CocDecayRate, P::AlphaX, P::CocSourceConcentration}},
                      RecoveryCase{"ExactRate", true, false, {P::CocDecayRate}},
                      RecoveryCase{"ExactRateAndAlphaX", true, false, {P::CocDecayRate, P::AlphaX}}),
    [](const auto& info) { return info.param.name; });

// The zones' scale: wells made with every zone's concentration 2.5 times the site's give back 2.5
// from the site's own zones (a start of 1), beside the rate; with no zones the scale is the
// source concentration's factor. The truth multiplies the zones' list itself, so the test also
// holds the fit's way of scaling (the inner concentration) to the zones as a run reads them.
struct ScaleCase {
    std::string name;
    bool exact;
    SourceZones zones;  // the site's, inner to outer; none: one source
};

class WellFitZonesScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WellFitZonesScale, ReturnsTheFactorTheWellsWereMadeWith)
{
    const ScaleCase& c = GetParam();
    constexpr float kFactor = 2.5f;
    RunState start = site();
    start.Zones = c.zones;
    if (!c.zones.empty()) {
        start.Ys = c.zones.back().width;
        start.C0Coc = c.zones.front().concentration;
    }
    RunState truth = start;
    truth.C0Coc *= kFactor;
    for (SourceZone& z : truth.Zones)
        z.concentration *= kFactor;
    truth.LamdaCoc = 0.5f;
    WellCalibrationRequest request;
    request.site = start;
    request.exact = c.exact;
    request.parameters = {P::SourceZonesScale, P::CocDecayRate};
    request.wells = wellsOf(truth, c.exact);
    const WellCalibration fit = CalibrateToWells(request);
    ASSERT_TRUE(fit.converged) << fit.solverReport;
    EXPECT_EQ(fit.estimates[0].start, 1.0);
    EXPECT_NEAR(fit.estimates[0].value / kFactor, 1.0, 1e-4) << fit.solverReport;
    EXPECT_NEAR(fit.estimates[1].value / 0.5, 1.0, 1e-4) << fit.solverReport;
    EXPECT_LE(fit.estimates[0].lower, fit.estimates[0].value);
    EXPECT_GE(fit.estimates[0].upper, fit.estimates[0].value);
    EXPECT_LT(fit.rmsLog10, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    KnownInputs, WellFitZonesScale,
    ::testing::Values(ScaleCase{"DomenicoThreeZones", false, {{20, 10}, {50, 4}, {90, 1}}},
                      ScaleCase{"ExactThreeZones", true, {{20, 10}, {50, 4}, {90, 1}}},
                      ScaleCase{"DomenicoOneSource", false, {}}),
    [](const auto& info) { return info.param.name; });

// With no zones the scale is the source concentration by another name: the same fit.
TEST(WellFitZonesScale, WithoutZonesIsTheSourceConcentrationsFactor)
{
    RunState truth = site();
    truth.C0Coc = 7;
    WellCalibrationRequest request;
    request.site = site();
    request.wells = wellsOf(truth, false);
    request.parameters = {P::CocSourceConcentration};
    const WellCalibration concentration = CalibrateToWells(request);
    request.parameters = {P::SourceZonesScale};
    const WellCalibration scale = CalibrateToWells(request);
    EXPECT_NEAR(scale.estimates[0].value * site().C0Coc / concentration.estimates[0].value, 1.0, 1e-6);
    EXPECT_NEAR(scale.estimates[0].lower * site().C0Coc / concentration.estimates[0].lower, 1.0, 1e-4);
    EXPECT_NEAR(scale.estimates[0].upper * site().C0Coc / concentration.estimates[0].upper, 1.0, 1e-4);
}

// Log-normal noise (σ = 0.1 in log10) on six wells: over 200 seeded data sets, the 95 % intervals
// of both inputs hold the true value between 90 % and 99 % of the time.
TEST(WellFitCoverage, NinetyFivePercentIntervalsHoldTheTruthAsOftenAsTheyClaim)
{
    const RunState truth = site();
    const std::vector<Well> exactWells = wellsOf(truth, false, 6);
    const std::vector<P> parameters = {P::CocDecayRate, P::CocSourceConcentration};
    constexpr int kDataSets = 200;
    std::vector<int> held(parameters.size(), 0);
    int covariance = 0;
    for (int seed = 0; seed < kDataSets; ++seed) {
        std::mt19937_64 random(static_cast<std::uint64_t>(seed));
        std::normal_distribution<double> noise(0.0, 0.1);
        WellCalibrationRequest request;
        request.site = truth;
        request.parameters = parameters;
        request.wells = exactWells;
        for (Well& w : request.wells)
            w.concentration = *w.concentration * std::pow(10.0, noise(random));
        const WellCalibration fit = CalibrateToWells(request);
        ASSERT_TRUE(fit.converged) << "seed " << seed << ": " << fit.solverReport;
        covariance += fit.intervalMethod == IntervalMethod::Covariance;
        for (std::size_t j = 0; j < parameters.size(); ++j) {
            const double t = parameterValue(truth, parameters[j]);
            held[j] += fit.estimates[j].lower <= t && t <= fit.estimates[j].upper;
        }
    }
    EXPECT_EQ(covariance, kDataSets) << "a well-conditioned fit takes its intervals from the covariance";
    for (std::size_t j = 0; j < parameters.size(); ++j) {
        const double share = static_cast<double>(held[j]) / kDataSets;
        RecordProperty(std::string(fitParameterName(parameters[j])) + "_held", held[j]);
        EXPECT_GE(share, 0.90) << fitParameterName(parameters[j]);
        EXPECT_LE(share, 0.99) << fitParameterName(parameters[j]);
    }
}

// A profile-likelihood interval (the method a fit falls back to) holds the truth as often too:
// forced here by a parameter on its bound-free but poorly determined pair.
TEST(WellFitCoverage, ProfileIntervalsOfAnIllConditionedPairAreReportedAsSuch)
{
    RunState truth = site();
    WellCalibrationRequest request;
    request.site = truth;
    // Wells on one line at one time: the rate and the longitudinal dispersivity trade off.
    for (int i = 0; i < 4; ++i) {
        Well w;
        w.name = "MW-" + std::to_string(i);
        w.x = 30.0 + i;
        w.time = 5;
        w.concentration = WellConcentration(truth, w, false) * (i % 2 == 0 ? 1.2 : 0.8);
        request.wells.push_back(w);
    }
    request.parameters = {P::CocDecayRate, P::AlphaX};
    const WellCalibration fit = CalibrateToWells(request);
    EXPECT_EQ(fit.intervalMethod, IntervalMethod::ProfileLikelihood);
    for (const FittedParameter& e : fit.estimates) {
        EXPECT_LE(e.lower, e.value);
        EXPECT_GE(e.upper, e.value);
    }
}

TEST(WellResidual, NonDetectsCountOnlyWhereTheModelIsAboveTheirLimit)
{
    Well nd;
    nd.detectionLimit = 0.01;
    EXPECT_EQ(WellResidual(nd, 0.001), 0.0);
    EXPECT_EQ(WellResidual(nd, 0.01), 0.0);
    EXPECT_NEAR(WellResidual(nd, 0.1), -1.0, 1e-12);
    Well detected;
    detected.concentration = 1.0;
    EXPECT_NEAR(WellResidual(detected, 0.01), 2.0, 1e-12);
    // A model of 0 (far beyond the front) counts as the floor, not as an infinite residual.
    EXPECT_NEAR(WellResidual(detected, 0.0), 12.0, 1e-12);
}

TEST(WellFitNonDetects, ALimitAboveTheModelLeavesTheFitAloneAndOneBelowItRaisesTheRate)
{
    const RunState truth = site();
    WellCalibrationRequest request;
    request.site = truth;
    request.site.LamdaCoc = 0.5f;
    request.parameters = {P::CocDecayRate};
    request.wells = wellsOf(truth, false, 6);
    const double alone = CalibrateToWells(request).estimates[0].value;

    Well far;
    far.name = "MW-far";
    far.x = 400;
    far.time = 8;
    const double atTruth = WellConcentration(truth, far, false);
    far.detectionLimit = atTruth * 10;  // consistent with the truth
    request.wells.push_back(far);
    const WellCalibration consistent = CalibrateToWells(request);
    EXPECT_NEAR(consistent.estimates[0].value, alone, 1e-6 * alone);  // the model holds the rate in single precision
    EXPECT_EQ(consistent.wells.back().residual, 0.0);

    request.wells.back().detectionLimit = atTruth / 100;  // the plume must be weaker there than the truth
    const WellCalibration pulled = CalibrateToWells(request);
    EXPECT_GT(pulled.estimates[0].value, alone * 1.001);
}

// The model at a source well (x <= 0) is the source plane's own value; it is shown, not fitted.
TEST(WellFitSourceWells, AreShownWithTheSourceValueAndNotFitted)
{
    RunState truth = site();
    WellCalibrationRequest request;
    request.site = truth;
    request.parameters = {P::CocDecayRate};
    request.wells = wellsOf(truth, false, 4);
    Well source;
    source.name = "MW-S";
    source.x = 0;
    source.concentration = 1;  // far from the model: it must not pull the fit
    request.wells.insert(request.wells.begin(), source);
    const WellCalibration fit = CalibrateToWells(request);
    EXPECT_NEAR(fit.estimates[0].value, 1.5, 1.5e-4);
    EXPECT_FALSE(fit.wells.front().fitted);
    EXPECT_DOUBLE_EQ(fit.wells.front().modelled, 10.0);
    EXPECT_EQ(fit.fittedWells, 4);
}

// Keesler's centre-line wells at 6 yr (0, 32, 64, 192, 288 ft: 12, 5, 1, 0.5, 0.001 mg/L) with
// v′ = K·i/(n·R) = 113.888976 ft/yr / 1.0123 and αx = 32.5 ft. The reference was computed apart
// from this code (Python, least-squares slope of ln C by hand): slope 0.028461338642598817 /ft,
// rate 6.163920719291409 /yr; without the source well 6.266046641736324 /yr.
TEST(BuscheckAlcantar, KeeslerCentreLineRateMatchesAnIndependentComputation)
{
    const double x[] = {0, 32, 64, 192, 288};
    const double c[] = {12, 5, 1, 0.5, 0.001};
    std::vector<Well> wells;
    for (int i = 0; i < 5; ++i) {
        Well w;
        w.x = x[i];
        w.concentration = c[i];
        wells.push_back(w);
    }
    const double vp = 0.011 / 30.48 * 365.25 * 86400 * 0.003 / 0.3 / 1.0123;
    const CentrelineRate all = BuscheckAlcantarRate(wells, vp, 32.5, 7);
    ASSERT_TRUE(all.computed);
    EXPECT_EQ(all.wells, 5);
    EXPECT_NEAR(all.slope, 0.028461338642598817, 1e-12);
    EXPECT_NEAR(all.rate, 6.163920719291409, 1e-9);
    const CentrelineRate beyond = BuscheckAlcantarRate(std::span(wells).subspan(1), vp, 32.5, 7);
    EXPECT_NEAR(beyond.rate, 6.266046641736324, 1e-9);
}

// On the steady one-dimensional solution C = C0·exp(x/(2αx)·(1 − √(1 + 4λαx/v′))) the method is
// exact: it gives back λ.
TEST(BuscheckAlcantar, RecoversTheRateOfTheOneDimensionalSteadySolution)
{
    const double vp = 80, ax = 12, lambda = 0.7;
    std::vector<Well> wells;
    for (double x : {10.0, 50.0, 90.0, 170.0}) {
        Well w;
        w.x = x;
        w.concentration = 5 * std::exp(x / (2 * ax) * (1 - std::sqrt(1 + 4 * lambda * ax / vp)));
        wells.push_back(w);
    }
    Well offLine;  // beyond the source's half width: left out
    offLine.x = 60;
    offLine.y = 40;
    offLine.concentration = 100;
    wells.push_back(offLine);
    const CentrelineRate r = BuscheckAlcantarRate(wells, vp, ax, 25);
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.wells, 4);
    EXPECT_NEAR(r.rate, lambda, 1e-12);
}

TEST(BuscheckAlcantar, SaysWhyWhenTheWellsGiveNoSlope)
{
    Well one;
    one.x = 10;
    one.concentration = 1;
    EXPECT_FALSE(BuscheckAlcantarRate(std::vector<Well>{one}, 100, 10, 5).computed);
    Well rising = one;
    rising.x = 20;
    rising.concentration = 2;
    const CentrelineRate r = BuscheckAlcantarRate(std::vector<Well>{one, rising}, 100, 10, 5);
    EXPECT_FALSE(r.computed);
    EXPECT_NE(r.note.find("do not fall"), std::string::npos);
}

struct RefusalCase {
    std::string name;
    std::function<void(WellCalibrationRequest&)> spoil;
    std::string expected;  // part of the message
};

class WellFitRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WellFitRefusal, NamesWhatIsWrong)
{
    WellCalibrationRequest request;
    request.site = site();
    request.parameters = {P::CocDecayRate};
    request.wells = wellsOf(request.site, false, 5);
    GetParam().spoil(request);
    const RunError e = runErrorOf([&] { CalibrateToWells(request); });
    EXPECT_NE(e.description().find(GetParam().expected), std::string::npos) << e.description();
}

INSTANTIATE_TEST_SUITE_P(
    BadWells, WellFitRefusal,
    ::testing::Values(
        RefusalCase{"NoDetectAtAll",
                    [](WellCalibrationRequest& r) {
                        for (Well& w : r.wells) {
                            w.detectionLimit = 0.005;
                            w.concentration.reset();
                        }
                    },
                    "No well beyond the source (x > 0) has a detected concentration"},
        RefusalCase{"OneWell", [](WellCalibrationRequest& r) { r.wells.resize(1); },
                    "1 well beyond the source for 1 parameter: a fit with an interval needs more wells"},
        RefusalCase{"OnlySourceWellsAndOne",
                    [](WellCalibrationRequest& r) {
                        r.wells.resize(1);
                        Well s = r.wells[0];
                        s.x = 0;
                        r.wells.push_back(s);
                    },
                    "1 well beyond the source"},
        RefusalCase{"BeyondTheDomain", [](WellCalibrationRequest& r) { r.wells[2].x = 2500; },
                    "well MW-3 lies at x = 2500 ft, beyond the domain (2000 ft)"},
        RefusalCase{"TimeZero", [](WellCalibrationRequest& r) { r.wells[1].time = 0.0; },
                    "well MW-2 was sampled at 0 yr"},
        RefusalCase{"NoParameter", [](WellCalibrationRequest& r) { r.parameters.clear(); },
                    "Name at least one input to fit"},
        RefusalCase{"SourceConcentrationAndZonesScale",
                    [](WellCalibrationRequest& r) {
                        r.parameters = {P::CocSourceConcentration, P::SourceZonesScale};
                    },
                    "coc_source_concentration and source_zones_scale both set the source's concentration"},
        RefusalCase{"NamedTwice",
                    [](WellCalibrationRequest& r) { r.parameters = {P::AlphaX, P::AlphaX}; }, "named twice"},
        RefusalCase{"ZeroOrderRate", [](WellCalibrationRequest& r) { r.site.CocOrder = 0; },
                    "the site's COC decays at zero order"},
        RefusalCase{"ConstantSource",
                    [](WellCalibrationRequest& r) { r.parameters = {P::SourceDecayRate}; },
                    "decaying source"},
        RefusalCase{"StartAtZero", [](WellCalibrationRequest& r) { r.site.LamdaCoc = 0; },
                    "coc_decay_rate starts at 0"},
        RefusalCase{"NonDetectWithoutLimit", [](WellCalibrationRequest& r) { r.wells[0].concentration.reset(); },
                    "neither a concentration nor a detection limit"}),
    [](const auto& info) { return info.param.name; });

TEST(WellFitStop, ARequestedStopEndsTheFitWithoutAResultAndWithoutAnError)
{
    StopRequest stop;
    WellCalibrationRequest request;
    request.site = site();
    request.parameters = {P::CocDecayRate};
    request.wells = wellsOf(request.site, true, 4);
    request.exact = true;
    request.stop = &stop;
    stop.request();
    EXPECT_THROW(CalibrateToWells(request), RunCancelled);
    stop.clear();
    EXPECT_TRUE(CalibrateToWells(request).converged);
}

TEST(FitParameters, AreNamedByTheirInputs)
{
    for (FitParameter p : fitParameters())
        EXPECT_EQ(parseFitParameter(fitParameterName(p)), p);
    EXPECT_FALSE(parseFitParameter("porosity"));
}

}  // namespace
}  // namespace kestrava
