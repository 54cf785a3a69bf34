// CheckSourceDecay and CheckZone2SourceDecay. Reference values: KsMax = 3.0247 1/yr for the default
// inputs (the model's worked value); the second-zone bound of the default two-zone run (Le = 198 ft,
// C0 = 100 mg/L) from reference_plume.py's transcription: b = 0.0057304548, KsMax = 0.0976713056,
// suggested 8.79E-02 (and -1.57E-02 for c0 = 0.001).
#include "model/plume/SourceDecay.h"

#include "ModelInputs.h"
#include "RunErrorMatchers.h"
#include "core/TextToNumber.h"
#include "model/solutions/PointSolution.h"
#include "support/RecordingFrontend.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::RecordingFrontend;

constexpr const char* kSingleZoneLead = "To Obtain a Solution, Lower the Source Decay Rate for COC to <= ";
constexpr const char* kSecondZoneLead =
    "Either lower the SOURCE DECAY RATE for COC or, decrease the SIMULATION TIME! Lower the Source Decay Rate for "
    "COC to <= ";

Message rateTooHigh(const std::string& lead, const std::string& rate)
{
    return {lead + rate + " 1/yr and Run Again", "Error! Source Decay Rate is too High!", Buttons::Ok, Icon::None};
}

class SourceDecay : public ::testing::Test {
protected:
    RunState rs = testing::defaultRunState();
    RecordingFrontend ui;
};

TEST_F(SourceDecay, DefaultBound)
{
    CheckSourceDecay(rs, ui);
    EXPECT_NEAR(rs.KsMax, 3.0247, 0.5e-4);
    EXPECT_EQ(rs.KsMax, 0.8 * (2.26f + 91.25f / 60.0f));

    rs.CocOrder = 0;
    CheckSourceDecay(rs, ui);
    EXPECT_NEAR(rs.KsMax, 0.8 * 91.25 / 60, 1e-7);
    EXPECT_EQ(ui.pendingMessages(), 0u);
}

TEST_F(SourceDecay, RateAboveTheBoundIsRefusedWithTheBoundSuggested)
{
    rs.Ks = 4;
    CheckSourceDecay(rs, ui);
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), "3.02E+00");
    EXPECT_EQ(ui.takeMessage(), rateTooHigh(kSingleZoneLead, "3.02E+00"));
    EXPECT_EQ(ui.events, (std::vector<std::string>{"text:txtDecaySrCOC", "message:Error! Source Decay Rate is too High!"}));
    EXPECT_EQ(rs.Ks, 4.0f);
}

TEST_F(SourceDecay, RateEqualToTheBoundPasses)
{
    // λ = 1.25 and no advection give a bound of exactly 1.
    rs.LamdaCoc = 1.25f;
    rs.Vel = 0;
    rs.Ks = 1.0f;
    CheckSourceDecay(rs, ui);
    EXPECT_EQ(rs.KsMax, 1.0);
    EXPECT_EQ(ui.pendingMessages(), 0u);

    rs.Ks = std::nextafter(1.0f, 2.0f);
    CheckSourceDecay(rs, ui);
    EXPECT_EQ(ui.takeMessage(), rateTooHigh(kSingleZoneLead, "1.00E+00"));
}

// The suggestion is the largest three-digit rate that the check accepts once it has been typed
// back and read in single precision.
struct Suggestion {
    const char* name;
    float lambda;      // with Vel = 0 the bound is 0.8 × λ
    const char* text;
};

class SuggestedRate : public SourceDecay, public ::testing::WithParamInterface<Suggestion> {};

TEST_P(SuggestedRate, PassesWhenTypedBack)
{
    rs.LamdaCoc = GetParam().lambda;
    rs.Vel = 0;
    rs.Ks = 10;
    CheckSourceDecay(rs, ui);
    const std::string suggested = ui.controlText("txtDecaySrCOC");
    EXPECT_EQ(suggested, GetParam().text);
    EXPECT_EQ(ui.takeMessage(), rateTooHigh(kSingleZoneLead, GetParam().text));

    rs.Ks = toSingle(suggested);
    CheckSourceDecay(rs, ui);
    EXPECT_EQ(ui.pendingMessages(), 0u) << "the suggested rate is refused again";
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SuggestedRate,
    ::testing::Values(
        // 0.12355 rounds up to 1.24E-01, which is above the bound.
        Suggestion{"RoundsUp", 0.1544375f, "1.23E-01"},
        // 0.1230000019 shows as 1.23E-01, but "1.23E-01" reads as 0.1230000034 in single precision.
        Suggestion{"ReadsBackAbove", 0.15375f, "1.22E-01"},
        // 0.99999 shows as 1.00E+00; one digit down from 1.00 is 0.999.
        Suggestion{"DownAcrossAPowerOfTen", 1.2499875f, "9.99E-01"},
        // 0.48000002 shows as 4.80E-01, which reads back as 0.47999999.
        Suggestion{"RoundsDown", 0.6f, "4.80E-01"}),
    [](const ::testing::TestParamInfo<Suggestion>& info) { return std::string(info.param.name); });

TEST_F(SourceDecay, ZeroDivisorsLeaveBoxAndMessagesAlone)
{
    rs.Ks = 4;
    rs.KsMax = 7;
    rs.RCoc = 0;
    EXPECT_RUN_ERROR(CheckSourceDecay(rs, ui), 11);
    rs.RCoc = 1;
    rs.AlfaX = 0;
    rs.CocOrder = 0;
    EXPECT_RUN_ERROR(CheckSourceDecay(rs, ui), 11);
    EXPECT_EQ(rs.KsMax, 7);
    EXPECT_TRUE(ui.events.empty());
}

// ---- Second zone --------------------------------------------------------------------------

TEST_F(SourceDecay, SecondZoneBoundIsTheRateThatLeavesTheTargetAtX)
{
    CheckZone2SourceDecay(rs, ui, 198, 100, 0);
    EXPECT_NEAR(rs.KsMax, 0.0976713056, 1e-9);
    // A source that starts at 100 mg/L and decays at KsMax puts 1.1 × MCL at 198 ft at 100 yr.
    const double decayed = 100 * std::exp(-rs.KsMax * 100);
    const double atX = ConcFirstOrder(Transport{rs.Vel, rs.Vel, rs.AlfaX, rs.AlfaY, rs.AlfaZ, 100},
                                      Source{rs.Ys, rs.Zs, 0}, FirstOrderDecay{0}, Point{198, 0, 0}, decayed);
    EXPECT_NEAR(atX / (1.1 * 0.005f), 1.0, 1e-6);
    EXPECT_EQ(rs.KsLimit, static_cast<float>(rs.KsMax));  // the smaller of the two bounds
    EXPECT_EQ(ui.pendingMessages(), 0u);
}

TEST_F(SourceDecay, SecondZoneKeepsTheRootBoundWhenItIsSmaller)
{
    CheckZone2SourceDecay(rs, ui, 198, 1e300, 0);
    EXPECT_GT(rs.KsMax, 6.0);
    EXPECT_EQ(rs.KsLimit, static_cast<float>(0.8 * (0.0f + 91.25f / 60.0f)));

    rs.CocOrder = 0;
    CheckZone2SourceDecay(rs, ui, 198, 1e300, 0);
    EXPECT_EQ(rs.KsLimit, static_cast<float>(0.8 * 91.25f / 60.0f));
}

TEST_F(SourceDecay, SecondZoneRefusesAFasterSourceWithNineTenthsOfTheBound)
{
    CheckZone2SourceDecay(rs, ui, 198, 100, 0);
    rs.Ks = rs.KsLimit;  // equal passes
    CheckZone2SourceDecay(rs, ui, 198, 100, 0);
    EXPECT_EQ(ui.pendingMessages(), 0u);

    rs.Ks = 0.15f;
    CheckZone2SourceDecay(rs, ui, 198, 100, 0);
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), "8.79E-02");
    EXPECT_EQ(ui.takeMessage(), rateTooHigh(kSecondZoneLead, "8.79E-02"));
    EXPECT_EQ(rs.Ks, 0.15f);
}

// 0.001 mg/L at the source never brings 1.1 × MCL to 198 ft: the bound is negative (-1.57E-02
// 1/yr), no rate can be suggested and the box keeps the user's rate.
struct NoBoundCase {
    const char* name;
    Zone2Plume plume;
    float Ks;
    bool refused;
    const char* message;  // nullptr: none
};

class SecondZoneWithoutBound : public SourceDecay, public ::testing::WithParamInterface<NoBoundCase> {};

TEST_P(SecondZoneWithoutBound, SaysWhyInsteadOfANegativeRate)
{
    const NoBoundCase& c = GetParam();
    rs.Ks = c.Ks;
    CheckZone2SourceDecay(rs, ui, 198, 0.001, 0, c.plume);
    EXPECT_NEAR(rs.KsLimit, -1.57e-2 / 0.9, 0.01e-2);
    EXPECT_TRUE(Zone2BoundNotPositive(rs));
    EXPECT_EQ(Zone2RateRefused(rs, c.plume), c.refused);
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), "");
    if (c.message) {
        const Message m = ui.takeMessage();
        EXPECT_NE(m.prompt.find(c.message), std::string::npos) << m.prompt;
        EXPECT_EQ(m.prompt.find("-1."), std::string::npos) << m.prompt;
    }
    EXPECT_EQ(ui.pendingMessages(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    NegativeBound, SecondZoneWithoutBound,
    ::testing::Values(
        NoBoundCase{"TwoZoneConstantSource", Zone2Plume::TwoZone, 0, true,
                    "does not stay above 1.1 times the target concentration past the ethanol zone"},
        NoBoundCase{"TwoZoneDecayingSource", Zone2Plume::TwoZone, 0.15f, true,
                    "the two-zone model cannot place a plume beyond Le"},
        NoBoundCase{"CocOnlyConstantSourceGoesOn", Zone2Plume::CocOnly, 0, false, nullptr},
        NoBoundCase{"CocOnlyDecayingSource", Zone2Plume::CocOnly, 0.15f, true,
                    "even from a source that does not decay"}),
    [](const ::testing::TestParamInfo<NoBoundCase>& info) { return std::string(info.param.name); });

TEST_F(SourceDecay, SecondZoneFailures)
{
    rs.Ks = 5;
    rs.RCoc = 0;
    EXPECT_RUN_ERROR(CheckZone2SourceDecay(rs, ui, 198, 100, 0), 11);
    rs.RCoc = 1;
    EXPECT_RUN_ERROR(CheckZone2SourceDecay(rs, ui, 198, 0, 0), 5);  // ln(0)
    EXPECT_RUN_ERROR(CheckZone2SourceDecay(rs, ui, 198, -3, 0), 5);
    rs.SimTime = 0;
    EXPECT_RUN_ERROR(CheckZone2SourceDecay(rs, ui, 198, 100, 0), 11);
    EXPECT_TRUE(ui.events.empty());
}

}  // namespace
}  // namespace kestrava
