// The plume runs through the Run request: the two-zone and COC-only sequences with their early
// stops. Reference values: the program's worked example for the default inputs (Le = 198 ft,
// Cl = 95.978 mg/L, Cv = 4498.43 mg/L, total length 697 ft, plot width 300 ft, COC only 504 ft).
#include "RunFixture.h"

#include "core/NumberFormat.h"
#include "export/ConcVsDistanceExport.h"
#include "export/PlumeGridExport.h"
#include "export/Workbook.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kestrava::testing {
namespace {

using PlumeRunTest = RunFixture;

const Message kEndOfDomain{"Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again",
                           "Error!", Buttons::Ok, Icon::None};

TEST_F(PlumeRunTest, DefaultTwoZoneRunGivesTheReferenceResults)
{
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.Le, 198.0);
    EXPECT_NEAR(rs.Cl, 95.978, 5e-4);
    EXPECT_NEAR(rs.Cv, 4498.43, 5e-3);
    EXPECT_EQ(rs.PlumeLen, 697.0);
    EXPECT_EQ(rs.PlotWidth, 300.0);
    EXPECT_GT(rs.PlumeArea, 0.0f);
    EXPECT_TRUE(ui.outputMenuOpened);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(label("frmoutnum", "lblle"), "198.00 ft");
    EXPECT_EQ(label("frmoutnum", "lbllc"), "697.00 ft");
    EXPECT_EQ(label("frmoutnum", "lblcl"), formatScientific(rs.Cl) + " mg/L");
    EXPECT_EQ(label("frmoutnum", "lblcv"), "4.50E+03 mg/L");
    EXPECT_EQ(label("frmoutarea", "lblarea"), label("frmoutnum", "lblarea"));
    EXPECT_EQ(label("frmoutarea", "lblgrx"), "8.13 ft");  // 1.05 × 697 / 90, two decimals
    const SheetCells cells = readWorksheet(folder / std::string(kPlumeWorkbook));
    EXPECT_NEAR(cells.at({1, 2}).number, 8.13 / 2, 1e-12);
}

TEST_F(PlumeRunTest, CocOnlyAreaRunUsesTheRealSourceEverywhere)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyArea;
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.PlumeLen, 504.0);
    EXPECT_EQ(label("frmoutnum", "lblle"), "0 ft");
    EXPECT_EQ(label("frmoutnum", "lbllc"), "504 ft");
    EXPECT_EQ(label("frmoutnum", "lblcl"), "1.00E+02 mg/L");
    EXPECT_EQ(label("frmoutnum", "lblcv"), "1.00E+02 mg/L");
    EXPECT_EQ(label("frmoutarea", "lblgrx"), "6 ft");  // 1.05 × 504 / 90 in whole feet
    EXPECT_TRUE(ui.outputMenuOpened);
}

TEST_F(PlumeRunTest, AClosedCocOnlyDialogRunsTheAreaForAnyModeButSeven)
{
    in.chkDomenico = true;
    rs.RunMode = kRunTwoZone;
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.PlumeLen, 504.0);
}

TEST_F(PlumeRunTest, TheEndOfTheDomainStopsTheRunQuietlyAfterItsMessage)
{
    in.set("txtLd", "100");
    EXPECT_EQ(run(), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage(), kEndOfDomain);
    EXPECT_EQ(rs.PlumeLen, 0.0);
    EXPECT_EQ(rs.Le, 0.0);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(ui.outputMenuOpened);
    EXPECT_FALSE(std::filesystem::exists(folder / std::string(kPlumeWorkbook)));
}

TEST_F(PlumeRunTest, ASourceDecayingFasterThanTheSecondZoneAllowsStopsTheRun)
{
    in.ChkDecaySr = true;
    in.optsteady = false;
    in.opttrans = true;
    in.set("txtDecaySrCOC", "1.1");
    EXPECT_EQ(run(), RunOutcome::Stopped);
    const std::string suggested = formatScientific(0.9 * rs.KsLimit);
    EXPECT_EQ(ui.takeMessage(),
              (Message{"Either lower the SOURCE DECAY RATE for COC or, decrease the SIMULATION TIME! Lower the Source "
                       "Decay Rate for COC to <= " +
                           suggested + " 1/yr and Run Again",
                       "Error! Source Decay Rate is too High!", Buttons::Ok, Icon::None}));
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), suggested);
    EXPECT_LT(rs.KsLimit, 1.1f);
    EXPECT_EQ(rs.Le, 198.0);
    EXPECT_EQ(rs.PlumeLen, 0.0);
    EXPECT_FALSE(ui.progressVisible);

    in.set("txtDecaySrCOC", suggested);  // the suggestion is accepted
    EXPECT_EQ(run(), RunOutcome::Completed);
}

TEST_F(PlumeRunTest, ADomainEndingInsideTheSecondZoneReportsNoCocThere)
{
    in.set("txtLd", "300");  // past Le = 198 ft, short of the 697 ft plume
    EXPECT_EQ(run(), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage(), kEndOfDomain);
    EXPECT_EQ(ui.takeMessage(), (Message{"No COC in the 2nd Zone. Further Lower Source Decay Rate and Run Again", "Error",
                                         Buttons::OkCancel, Icon::Information}));
    EXPECT_EQ(rs.Le, 198.0);
    EXPECT_EQ(rs.PlumeLen, 0.0);
    EXPECT_GT(rs.KsLimit, 0.0f);  // checked once more with Le and Cv: a steady source passes
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(ui.outputMenuOpened);
}

// A target the COC never keeps past the ethanol zone: the second-zone bound is negative, and the
// run says why instead of asking for a negative rate; the box keeps the user's rate.
struct NoSecondZoneCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> boxes;
    bool ethFirstOrder = true;
    bool transient = false;
};

class NoSecondZone : public PlumeRunTest, public ::testing::WithParamInterface<NoSecondZoneCase> {};

TEST_P(NoSecondZone, StopsWithTheReasonInsteadOfANegativeRate)
{
    for (const auto& [box, value] : GetParam().boxes)
        in.set(box, value);
    in.ethFirstOrder = GetParam().ethFirstOrder;
    in.opttrans = GetParam().transient;
    in.optsteady = !in.opttrans;
    EXPECT_EQ(run(), RunOutcome::Stopped);
    const Message m = ui.takeMessage();
    EXPECT_EQ(m, (Message{"The COC does not stay above 1.1 times the target concentration past the ethanol zone, so "
                          "the two-zone model cannot place a plume beyond Le. Use the 'COC Only [No Ethanol]' option "
                          "or a lower target concentration and Run Again",
                          "Error!", Buttons::Ok, Icon::None}));
    EXPECT_LT(rs.KsLimit, 0.0f);
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), "");
    EXPECT_EQ(rs.PlumeLen, 0.0);
    EXPECT_FALSE(ui.progressVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, NoSecondZone,
    ::testing::Values(NoSecondZoneCase{"TargetAboveTheSource", {{"txtCOCMCL", "100"}}},
                      NoSecondZoneCase{"Target99", {{"txtCOCMCL", "99"}}},
                      NoSecondZoneCase{"RichEthanolTarget85", {{"txtEthConc", "40000"}, {"txtCOCMCL", "85"}}},
                      // A zero-order ethanol zone of 23,594 ft, far beyond the retarded COC's front:
                      // no source concentration puts the target there.
                      NoSecondZoneCase{"EthanolZoneBeyondTheCocFront",
                                       {{"txtCOCConc", "0.7541"}, {"txtCOCLamda", "0.808"}, {"txtCOCRF", "2.86"},
                                        {"txtEthConc", "7753"}, {"txtEthGamma", "74.12"}, {"txtEthRF", "1.1"},
                                        {"txtYs", "163.1"}, {"txtZs", "6.94"}, {"txtalfax", "5.345"},
                                        {"txtalfay", "1.001"}, {"txtalfaz", "0.06769"}, {"txtcolsp", "35.29"},
                                        {"txtrowsp", "6.655"}, {"txtvel", "265.7"}},
                                       false},
                      // Transient: the source concentration the inverse needs at Le = 15,883 ft exceeds
                      // the single range.
                      NoSecondZoneCase{"EthanolZoneFarBeyondATransientFront",
                                       {{"txtCOCConc", "21.46"}, {"txtCOCLamda", "0.02821"}, {"txtCOCRF", "2.626"},
                                        {"txtEthConc", "8886"}, {"txtEthGamma", "144.3"}, {"txtEthRF", "1.268"},
                                        {"txtYs", "18.86"}, {"txtZs", "2.261"}, {"txtalfax", "14.56"},
                                        {"txtalfay", "1.814"}, {"txtalfaz", "0.4208"}, {"txtcolsp", "42.18"},
                                        {"txtrowsp", "15.35"}, {"txtvel", "1090"}, {"txttime", "19.67"}},
                                       false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Realistic sites that used to end with an error or a cut area: each now runs to its end.
struct SiteCase {
    const char* name;
    bool cocOnly;
    bool cocFirstOrder;
    std::vector<std::pair<const char*, const char*>> boxes;
};

class RealisticSite : public PlumeRunTest, public ::testing::WithParamInterface<SiteCase> {};

TEST_P(RealisticSite, RunsToItsEnd)
{
    const SiteCase& c = GetParam();
    in.chkDomenico = c.cocOnly;
    rs.RunMode = c.cocOnly ? kRunCocOnlyArea : kRunTwoZone;
    in.cocFirstOrder = c.cocFirstOrder;
    for (const auto& [box, value] : c.boxes)
        in.set(box, value);
    EXPECT_EQ(run(), RunOutcome::Completed) << rs.ErrMsg;
    EXPECT_GT(rs.PlumeLen, rs.Le);
    EXPECT_GT(rs.PlumeArea, 0.0f);
    // Every grid spacing of the figure is positive.
    EXPECT_NE(label("frmoutarea", "lblgrx"), "0 ft");
    EXPECT_NE(label("frmoutarea", "lblgry"), "0 ft");
}

INSTANTIATE_TEST_SUITE_P(
    Sites, RealisticSite,
    ::testing::Values(
        // exp(x·(1 + Q)/(2·αx)) beyond the range on the length scan after Le = 56 ft
        SiteCase{"TwoZoneLengthScanFarField", false, true,
                 {{"txtvel", "31.27"}, {"txtalfax", "3.59"}, {"txtalfay", "0.117"}, {"txtalfaz", "0.161"},
                  {"txtCOCLamda", "0.0278"}, {"txtCOCConc", "5.2"}, {"txtEthConc", "637.8"}, {"txtEthlamda", "3.55"},
                  {"txtCOCRF", "1.1"}, {"txtEthRF", "1.09"}, {"txtYs", "13.8"}, {"txtZs", "6.97"}}},
        // ... on the width search at x = v·t/R
        SiteCase{"CocOnlyWidthSearchFarField", true, true,
                 {{"txtvel", "144.9"}, {"txtalfax", "9.26"}, {"txtalfay", "0.562"}, {"txtalfaz", "0.0158"},
                  {"txtCOCLamda", "0.171"}, {"txtCOCConc", "2.22"}, {"txtCOCRF", "2.25"}, {"txtYs", "14.4"},
                  {"txtZs", "18.6"}}},
        // ... in the plume figure
        SiteCase{"SlowDecayFigureFarField", false, true, {{"txtCOCLamda", "0.05"}}},
        // exp(x/αx) and G2 beyond the range on a zero-order scan
        SiteCase{"ZeroOrderScanFarField", false, false, {{"txtCOCGamma", "0.01"}}},
        // a 37-ft COC-only plume: whole-foot column spacing 0
        SiteCase{"ShortCocOnlyPlume", true, true,
                 {{"txtvel", "8.941"}, {"txtalfax", "3.37"}, {"txtalfay", "0.161"}, {"txtalfaz", "0.00393"},
                  {"txtCOCLamda", "1.6"}, {"txtCOCConc", "4.58"}, {"txtCOCRF", "1.68"}, {"txtYs", "64"},
                  {"txtZs", "5.37"}}},
        SiteCase{"ShortCocOnlyPlumeOfTheDefaults", true, true, {{"txtCOCMCL", "50"}}},
        // no vertical or lateral dispersion
        SiteCase{"NoVerticalDispersion", false, true, {{"txtalfaz", "0"}}},
        SiteCase{"NoLateralDispersion", true, true, {{"txtalfay", "0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlumeRunTest, ShortCocOnlyFigureIsSpacedInHundredths)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyArea;
    in.set("txtvel", "8.941");
    in.set("txtalfax", "3.37");
    in.set("txtalfay", "0.161");
    in.set("txtalfaz", "0.00393");
    in.set("txtCOCLamda", "1.6");
    in.set("txtCOCConc", "4.58");
    in.set("txtCOCRF", "1.68");
    in.set("txtYs", "64");
    in.set("txtZs", "5.37");
    ASSERT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.PlumeLen, 37.0);
    // 1.05 × 37 / 90 = 0.4317 ft, rounded to hundredths; the row spacing stays in whole feet.
    EXPECT_EQ(label("frmoutarea", "lblgrx"), "0.43 ft");
    EXPECT_EQ(label("frmoutarea", "lblgry"), "1 ft");
}

// A source wider than the search's plot width: the area counts rows out to the plume's edge, so it
// grows with the source (the grid used to stop at ±PlotWidth: 431,400 sq ft at 600 ft and 433,100
// at 800 and 1,200 ft).
TEST_F(PlumeRunTest, WideSourcesAreCountedOutToThePlumesEdge)
{
    float previous = 0;
    for (const char* width : {"300", "500", "600", "800", "1200"}) {
        in.set("txtYs", width);
        ASSERT_EQ(run(), RunOutcome::Completed) << width;
        EXPECT_GT(rs.PlumeArea, previous) << width;
        // A plume at least as wide as its source over the second zone.
        EXPECT_GT(rs.PlumeArea, std::stof(width) * (rs.PlumeLen - rs.Le)) << width;
        previous = rs.PlumeArea;
    }
}

TEST_F(PlumeRunTest, FailuresInsideTheSequencesReachTheFailureReport)
{
    const struct {
        bool cocOnly;
        const char* box;
        const char* text;
        const char* description;
    } cases[] = {
        // the area grid would divide by the column spacing: refused naming it
        {false, "txtcolsp", "0", "Division by zero: the grid spacing along the flow is 0 ft; it must be a number above 0"},
    };
    for (const auto& c : cases) {
        MainWindowInputs bad = in;
        bad.chkDomenico = c.cocOnly;
        rs.RunMode = c.cocOnly ? kRunCocOnlyArea : kRunTwoZone;
        bad.set(c.box, c.text);
        EXPECT_EQ(RunRequest(session, bad), RunOutcome::Failed) << c.box;
        EXPECT_EQ(ui.takeMessage(),
                  (Message{std::string(c.description) + ". Please check your inputs. Possible error in the input file.",
                           "Error", Buttons::Ok, Icon::Warning}));
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_FALSE(ui.busy);
    }
}

TEST_F(PlumeRunTest, LoadingTheWindowInAFreshFolderWritesTheProfilePlaceholder)
{
    const SheetCells cells = readWorksheet(folder / std::string(kProfileWorkbook));
    for (int row = 1; row <= 101; ++row) {
        EXPECT_EQ(cells.at({row, 1}).number, row - 1);
        EXPECT_EQ(cells.at({row, 2}).number, 99999);
    }
    EXPECT_EQ(rs.RunMode, kRunTwoZone);
    EXPECT_EQ(rs.Ks, 0.0f);
    EXPECT_EQ(rs.EthOrder, 1);
    EXPECT_EQ(rs.CocOrder, 1.0f);
}

TEST_F(PlumeRunTest, ProfileAfterATwoZoneRunUsesItsVirtualSource)
{
    EXPECT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage(), (Message{"Run the model first before Using this option!", "Error", Buttons::Ok, Icon::Error}));

    ASSERT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Completed);
    EXPECT_EQ(ui.shownWindows.back(), "profile");
    const SheetCells cells = readWorksheet(folder / std::string(kProfileWorkbook));
    // dx = Round(697 / 100, 2) held in single precision
    EXPECT_NEAR(cells.at({2, 1}).number, 6.97 / 2, 1e-6);
    EXPECT_NEAR(cells.at({101, 1}).number, 6.97 * 99.5, 1e-4);
}

std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A profile stays until a new profile replaces it: another start, a run that fails, stops or
// completes, and a batch that cannot read its input leave it as it is.
TEST_F(PlumeRunTest, TheProfileSurvivesOtherRequests)
{
    ASSERT_EQ(run(), RunOutcome::Completed);
    ASSERT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Completed);
    const auto profile = folder / std::string(kProfileWorkbook);
    const std::string written = bytesOf(profile);
    ASSERT_NE(readWorksheet(profile).at({2, 2}).number, 99999);

    LoadMainWindow(session, in);
    EXPECT_EQ(bytesOf(profile), written) << "another start";

    MainWindowInputs failing = in;
    failing.set("txtvel", "0");
    EXPECT_EQ(RunRequest(session, failing), RunOutcome::Failed);
    ui.discardMessages();
    EXPECT_EQ(bytesOf(profile), written) << "a run that failed";

    MainWindowInputs batch = in;
    batch.optrunsingle = false;
    batch.set("txtrunfile", (folder / "absent.csv").string());
    EXPECT_EQ(RunRequest(session, batch), RunOutcome::Failed);
    ui.discardMessages();
    EXPECT_EQ(bytesOf(profile), written) << "a batch without its input";

    ASSERT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(bytesOf(profile), written) << "a run that completed";

    in.chkDomenico = true;  // the COC-only profile replaces it
    ASSERT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Completed);
    EXPECT_NE(bytesOf(profile), written);
}

TEST_F(PlumeRunTest, CocOnlyProfileFindsItsOwnLengthAndLeavesNoPlumeLength)
{
    in.chkDomenico = true;
    EXPECT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Completed);
    EXPECT_EQ(rs.PlumeLen, 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(rs.ProfileX[1]), static_cast<float>(5.54 / 2));  // Round(1.1 × 504 / 100, 2)
    in.chkDomenico = false;
    EXPECT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage().prompt, "Run the model first before Using this option!");
}

// A COC-only profile checks the source decay rate as a run does: a refused rate stops it, and
// its record holds the bound and the rate suggested for the box (what the command line reports).
TEST_F(PlumeRunTest, ACocOnlyProfileRecordsTheRateItSuggests)
{
    in.chkDomenico = true;
    in.ChkDecaySr = true;
    in.opttrans = true;
    in.optsteady = false;
    in.set("txtDecaySrCOC", "4");
    RunRecord profile;
    EXPECT_EQ(ConcVsDistanceRequest(session, in, profile), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage().title, "Error! Source Decay Rate is too High!");
    EXPECT_EQ(profile.results.suggested_source_decay_rate, std::optional<std::string>("3.02E+00"));
    EXPECT_EQ(profile.results.source_decay_bound, std::optional<double>(rs.KsMax));
    EXPECT_GT(rs.KsMax, 3.02);
    EXPECT_LT(rs.KsMax, 3.03);
    EXPECT_FALSE(profile.plume);
}

TEST_F(PlumeRunTest, ProfileIsOnlyForSingleDatasets)
{
    ASSERT_EQ(run(), RunOutcome::Completed);
    in.optrunsingle = false;
    EXPECT_EQ(ConcVsDistanceRequest(session, in), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage(), (Message{"This output is only provided for single dataset option", " Not Available",
                                         Buttons::Ok, Icon::Information}));
}

}  // namespace
}  // namespace kestrava::testing
