// The plume runs through the Run request: the two-zone and COC-only sequences with their early
// stops. Reference values: the program's worked example for the default inputs (Le = 198 ft,
// Cl = 95.978 mg/L, Cv = 4498.43 mg/L, total length 697 ft, plot width 300 ft, COC only 504 ft).
#include "RunFixture.h"

#include "core/NumberFormat.h"
#include "export/ConcVsDistanceExport.h"
#include "export/PlumeGridExport.h"
#include "export/Workbook.h"

#include <filesystem>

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
    EXPECT_EQ(ui.label("frmoutnum", "lblle"), "198.00 ft");
    EXPECT_EQ(ui.label("frmoutnum", "lbllc"), "697.00 ft");
    EXPECT_EQ(ui.label("frmoutnum", "lblcl"), formatScientific(rs.Cl) + " mg/L");
    EXPECT_EQ(ui.label("frmoutnum", "lblcv"), "4.50E+03 mg/L");
    EXPECT_EQ(ui.label("frmoutarea", "lblarea"), ui.label("frmoutnum", "lblarea"));
    EXPECT_EQ(ui.label("frmoutarea", "lblgrx"), "8.13 ft");  // 1.05 × 697 / 90, two decimals
    const SheetCells cells = readWorksheet(folder / std::string(kPlumeWorkbook));
    EXPECT_NEAR(cells.at({1, 2}).number, 8.13 / 2, 1e-12);
}

TEST_F(PlumeRunTest, CocOnlyAreaRunUsesTheRealSourceEverywhere)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyArea;
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.PlumeLen, 504.0);
    EXPECT_EQ(ui.label("frmoutnum", "lblle"), "0 ft");
    EXPECT_EQ(ui.label("frmoutnum", "lbllc"), "504 ft");
    EXPECT_EQ(ui.label("frmoutnum", "lblcl"), "1.00E+02 mg/L");
    EXPECT_EQ(ui.label("frmoutnum", "lblcv"), "1.00E+02 mg/L");
    EXPECT_EQ(ui.label("frmoutarea", "lblgrx"), "6 ft");  // 1.05 × 504 / 90 in whole feet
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

TEST_F(PlumeRunTest, ATargetAboveTheSourceIsRefusedEvenForASteadySource)
{
    in.set("txtCOCMCL", "100");  // 1.1 × target exceeds the source: the second-zone bound is negative
    EXPECT_EQ(run(), RunOutcome::Stopped);
    const Message m = ui.takeMessage();
    EXPECT_EQ(m.title, "Error! Source Decay Rate is too High!");
    EXPECT_LT(rs.KsLimit, 0.0f);
    EXPECT_NE(m.prompt.find("<= -"), std::string::npos);
    EXPECT_EQ(rs.PlumeLen, 0.0);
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
        // a plume of 45 ft or less: whole-foot grid spacing 0 at the source
        {true, "txtCOCMCL", "50", "Division by zero"},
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

TEST_F(PlumeRunTest, LoadingTheWindowResetsTheProfileWorkbook)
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
    EXPECT_EQ(ui.shownWindows.back(), "frmoutconc");
    const SheetCells cells = readWorksheet(folder / std::string(kProfileWorkbook));
    // dx = Round(697 / 100, 2) held in single precision
    EXPECT_NEAR(cells.at({2, 1}).number, 6.97 / 2, 1e-6);
    EXPECT_NEAR(cells.at({101, 1}).number, 6.97 * 99.5, 1e-4);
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
