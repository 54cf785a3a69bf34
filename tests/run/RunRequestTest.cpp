// The Run request end to end: inputs read from the window, the branch taken, the messages the
// user sees and the failure report. Reference numbers are the program's worked examples for the
// default inputs (steady state, first-order decay, source not decaying).
#include "RunFixture.h"

#include "core/NumberFormat.h"
#include "export/ConcVsDistanceExport.h"
#include "run/ReadInputs.h"

#include <filesystem>

namespace kestrava::testing {
namespace {

using RunRequestTest = RunFixture;

TEST(ReadInputs, DefaultTextsGiveTheDefaultRunState)
{
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    EXPECT_EQ(rs.Vel, 91.25f);
    EXPECT_EQ(rs.AlfaX, 15.0f);
    EXPECT_EQ(rs.AlfaY, 1.5f);
    EXPECT_EQ(rs.AlfaZ, 0.0001f);
    EXPECT_EQ(rs.Zs, 10.0f);
    EXPECT_EQ(rs.Ys, 100.0f);
    EXPECT_EQ(rs.C0Coc, 100.0f);
    EXPECT_EQ(rs.C0Eth, 4000.0f);
    EXPECT_EQ(rs.EthTh, 3.0f);
    EXPECT_EQ(rs.CocMCL, 0.005f);
    EXPECT_EQ(rs.DomainLen, 1000000.0);
    EXPECT_EQ(rs.ColSp, 10.0f);
    EXPECT_EQ(rs.RowSp, 5.0f);
    EXPECT_EQ(rs.LamdaEth, 5.11f);
    EXPECT_EQ(rs.GammaEth, 0.0f);
    EXPECT_EQ(rs.EthOrder, 1);
    EXPECT_EQ(rs.LamdaCoc, 2.26f);
    EXPECT_EQ(rs.GammaCoc, 0.0f);
    EXPECT_EQ(rs.CocOrder, 1.0f);
}

TEST(ReadInputs, ZeroOrderTakesTheGammaRatesAndZeroesTheLambdas)
{
    RunState rs;
    MainWindowInputs in = MainWindowInputs::defaults();
    in.ethFirstOrder = false;
    in.cocFirstOrder = false;
    in.set("txtLd", "1e7");
    ReadInputs(rs, in);
    EXPECT_EQ(rs.GammaEth, 600.0f);
    EXPECT_EQ(rs.LamdaEth, 0.0f);
    EXPECT_EQ(rs.EthOrder, 0);
    EXPECT_EQ(rs.GammaCoc, 2.0f);
    EXPECT_EQ(rs.LamdaCoc, 0.0f);
    EXPECT_EQ(rs.CocOrder, 0.0f);
    EXPECT_EQ(rs.DomainLen, 10000000.0);
}

TEST(ReadInputs, ABadFieldStopsThereWithTheEarlierFieldsUpdated)
{
    for (const char* bad : {"", "abc"}) {
        RunState rs;
        rs.Zs = -1;
        rs.AlfaY = -1;
        MainWindowInputs in = MainWindowInputs::defaults();
        in.set("txtalfaz", bad);
        try {
            ReadInputs(rs, in);
            ADD_FAILURE() << "'" << bad << "' was read";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), 13);
        }
        EXPECT_EQ(rs.AlfaY, 1.5f);
        EXPECT_EQ(rs.Zs, -1.0f);
    }
}

TEST_F(RunRequestTest, CocOnlyConcentrationReportsThePointValue)
{
    const struct {
        bool firstOrder;
        const char* prompt;
    } cases[] = {
        {true, "Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L"},
        {false, "Concentration at (100,0,0) ft is equal to 9.74E+01 mg/L"},
    };
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyConcentration;
    for (const auto& c : cases) {
        in.cocFirstOrder = c.firstOrder;
        EXPECT_EQ(run(), RunOutcome::Completed);
        EXPECT_EQ(ui.takeMessage(),
                  (Message{c.prompt, "Output for COC/Benzene with No ethanol", Buttons::OkCancel, Icon::Information}));
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_FALSE(ui.outputMenuOpened);
    }
    EXPECT_NEAR(rs.CObs, 97.4275, 5e-5);
}

// The window's choices travel in the snapshot: the request applies them to the run state before
// it branches, and the batch's decay orders stay as chosen (ReadInputs does not run for a batch).
TEST_F(RunRequestTest, TheSnapshotsChoicesReachTheRunState)
{
    in.chkDomenico = true;
    rs.RunMode = kRunTwoZone;
    in.choices = RunChoices{kRunCocOnlyConcentration, 1, 1.0f};
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.RunMode, kRunCocOnlyConcentration);
    EXPECT_EQ(ui.takeMessage().prompt, "Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L");

    MainWindowInputs batch = in;
    batch.optrunsingle = false;
    batch.choices = RunChoices{kRunCocOnlyConcentration, 0, 0.0f};
    EXPECT_EQ(RunRequest(session, batch), RunOutcome::Completed);
    EXPECT_EQ(rs.EthOrder, 0);
    EXPECT_EQ(rs.CocOrder, 0.0f);
    EXPECT_TRUE(ui.takeMessage().prompt.starts_with("Multiple Datasets Option can be used for Estimating Area Only."));

    // Without choices (callers that set the run state themselves) the state keeps its own.
    rs.RunMode = kRunCocOnlyConcentration;
    in.choices.reset();
    in.cocFirstOrder = true;
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.RunMode, kRunCocOnlyConcentration);
    EXPECT_EQ(ui.takeMessage().prompt, "Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L");
}

TEST_F(RunRequestTest, FailuresAreReportedByNumberWithTheirAdvice)
{
    const struct {
        const char* box;
        const char* text;
        const char* message;
    } cases[] = {
        {"txtx", "0", "Division by zero. Please check your inputs. Possible error in the input file."},
        {"txtx", "", "Type mismatch. Please check for blank inputs."},
        {"txtalfaz", "abc", "Type mismatch. Please check for blank inputs."},
        {"txtLd", "x", "Type mismatch. Please check for blank inputs."},
    };
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyConcentration;
    for (const auto& c : cases) {
        MainWindowInputs bad = in;
        bad.set(c.box, c.text);
        rs.ObsY = rs.ObsZ = 7;
        rs.CObs = 7;
        EXPECT_EQ(RunRequest(session, bad), RunOutcome::Failed) << c.box << "=" << c.text;
        EXPECT_EQ(ui.takeMessage(), (Message{c.message, "Error", Buttons::Ok, Icon::Warning}));
        EXPECT_EQ(rs.ErrMsg, c.message);
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_EQ(rs.CObs, 7.0);  // nothing reported for a point that was not computed
        if (std::string(c.text).empty()) {
            EXPECT_EQ(rs.ObsY, 7.0f);
            EXPECT_EQ(rs.ObsZ, 7.0f);
        }
    }
}

TEST_F(RunRequestTest, ASourceDecayingTooFastIsRefusedWithARateThatPassesWhenTypedBack)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyConcentration;
    in.ChkDecaySr = true;
    in.opttrans = true;
    in.optsteady = false;
    in.set("txtDecaySrCOC", "4");
    rs.CObs = 7;
    EXPECT_EQ(run(), RunOutcome::Stopped);
    EXPECT_EQ(ui.takeMessage(), (Message{"To Obtain a Solution, Lower the Source Decay Rate for COC to <= 3.02E+00 1/yr "
                                         "and Run Again",
                                         "Error! Source Decay Rate is too High!", Buttons::Ok, Icon::None}));
    EXPECT_EQ(ui.controlText("txtDecaySrCOC"), "3.02E+00");
    EXPECT_NEAR(rs.KsMax, 3.0247, 5e-5);
    EXPECT_EQ(rs.CObs, 7.0);
    EXPECT_FALSE(ui.progressVisible);

    in.set("txtDecaySrCOC", ui.controlText("txtDecaySrCOC"));
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(ui.takeMessage().title, "Output for COC/Benzene with No ethanol");
}

TEST_F(RunRequestTest, AnUncheckedDecayingSourceReadsAsZeroWhateverTheBoxHolds)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyConcentration;
    in.set("txtDecaySrCOC", "not a number");
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.Ks, 0.0f);
    ui.takeMessage();
}

TEST_F(RunRequestTest, SimulationTimeKeepsItsValueWhenNeitherOptionIsSelected)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyConcentration;
    in.optsteady = false;
    in.opttrans = true;
    in.set("txttime", "5");
    run();
    EXPECT_EQ(rs.SimTime, 5.0f);
    in.opttrans = false;
    run();
    EXPECT_EQ(rs.SimTime, 5.0f);
    ui.discardMessages();
}

TEST_F(RunRequestTest, MultipleDatasetsForAPointConcentrationAreRefused)
{
    in.optrunsingle = false;
    rs.RunMode = kRunCocOnlyConcentration;
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(ui.takeMessage(),
              (Message{"Multiple Datasets Option can be used for Estimating Area Only. Check the 'COC Only [No "
                       "Ethanol]' option and click on AREA. Press OK to continue.",
                       "Information", Buttons::Ok, Icon::Information}));
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(ui.outputMenuOpened);
    EXPECT_FALSE(std::filesystem::exists(folder / "output.txt"));
}

TEST_F(RunRequestTest, CalculateGivesTheSeepageVelocityInScientificFormat)
{
    in.set("txtn", "0.25");
    const RunState before = rs;
    const float velocity = CalculateVelocity(in);
    EXPECT_EQ(velocity, 73.0f);
    EXPECT_EQ(formatScientific(velocity), "7.30E+01");
    EXPECT_EQ(rs, before);  // the run reads the velocity from txtvel; the state is the runs' own
    in.set("txtn", "0");
    EXPECT_THROW(CalculateVelocity(in), RunError);
}

// The desktop window's load writes the profile placeholder where none is and leaves the run
// state to the runs.
TEST_F(RunRequestTest, TheWindowsLoadLeavesTheRunStateAlone)
{
    const RunState before = rs;
    std::filesystem::remove(folder.path() / kProfileWorkbook);
    LoadMainWindowFiles(session);
    EXPECT_EQ(rs, before);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / kProfileWorkbook));
}

}  // namespace
}  // namespace kestrava::testing

namespace kestrava::testing {
namespace {

// Impossible inputs that the published solutions would turn into results that look computed (a
// source decay rate of -1 gave 2.04E+44 mg/L from 100 mg/L, a COC rate of -1 a plume of 16,593 ft,
// a negative ethanol source Le = 1 ft, a negative width or source C = 0): refused before the run
// reads or writes anything, naming the input and its range.
struct ImpossibleInput {
    const char* name;
    std::vector<std::pair<const char*, const char*>> boxes;
    bool pointConcentration;
    const char* says;
};

class ImpossibleInputs : public RunFixture, public ::testing::WithParamInterface<ImpossibleInput> {};

TEST_P(ImpossibleInputs, AreRefusedBeforeTheRun)
{
    const ImpossibleInput& c = GetParam();
    MainWindowInputs bad = in;
    for (const auto& [box, text] : c.boxes)
        bad.set(box, text);
    if (c.pointConcentration) {
        bad.chkDomenico = true;
        bad.choices = RunChoices{kRunCocOnlyConcentration, 1, 1.0f};
    }
    bad.ChkDecaySr = true;
    bad.opttrans = true;
    bad.optsteady = false;
    rs.Le = rs.PlumeLen = rs.CObs = 7;
    EXPECT_EQ(RunRequest(session, bad), RunOutcome::Failed);
    const Message m = ui.takeMessage();
    EXPECT_NE(m.prompt.find(c.says), std::string::npos) << m.prompt;
    EXPECT_EQ(rs.Le, 7);
    EXPECT_EQ(rs.PlumeLen, 7);
    EXPECT_EQ(rs.CObs, 7);
    EXPECT_FALSE(std::filesystem::exists(folder / "OutArea-1.xlsx"));
}

INSTANTIATE_TEST_SUITE_P(
    Run, ImpossibleInputs,
    ::testing::Values(
        ImpossibleInput{"SourceDecayRate", {{"txtDecaySrCOC", "-1"}}, false,
                        "source_decay_rate (Source Decay Rate) must be 0 or more, not -1"},
        ImpossibleInput{"CocRate", {{"txtCOCLamda", "-1"}}, false,
                        "coc_decay_rate (COC Biodegradation Rate, 1st Order) must be 0 or more, not -1"},
        ImpossibleInput{"EthanolSource", {{"txtEthConc", "-1"}}, false,
                        "ethanol_source_concentration (Ethanol Concentration at Source) must be 0 or more, not -1"},
        ImpossibleInput{"SourceWidth", {{"txtYs", "-1"}}, false,
                        "source_width (Source Width in the Lateral Direction) must be 0 or more, not -1"},
        ImpossibleInput{"CocSource", {{"txtCOCConc", "-1"}}, true,
                        "coc_source_concentration (COC Concentration at Source) must be 0 or more, not -1"},
        ImpossibleInput{"DispersivityAtAPoint", {{"txtalfax", "-1"}}, true,
                        "alpha_x (Longitudinal Dispersivity) must be above 0, not -1"},
        ImpossibleInput{"Time", {{"txttime", "-5"}}, false, "time (Simulation Time) must be 0 or more, not -5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The inputs a run does not read are not its to refuse: a negative zero-order rate beside a
// first-order run, a negative time in a steady state.
TEST_F(RunRequestTest, UnreadInputsAreNotChecked)
{
    in.set("txtCOCGamma", "-2");
    in.set("txttime", "-1");
    EXPECT_EQ(run(), RunOutcome::Completed);
    EXPECT_EQ(rs.Le, 198);
}

}  // namespace
}  // namespace kestrava::testing
