// The window's Run with its "Solution" choice: its record formats Domenico's labels as before, the
// exact results in place of them or beside them; points and zero order in messages.
#include "run/SolutionChoice.h"
#include "run/ResultLabels.h"

#include "RunFixture.h"
#include "model/plume/PlumeArea.h"

#include <gtest/gtest.h>

namespace kestrava::testing {
namespace {

class SolutionChoiceTest : public RunFixture {
protected:
    SolutionRecord choice;
    // A label as the window shows it in US units, formatted from the run's record.
    std::string label(const char* window, const char* control) const
    {
        return LabelOf(ResultLabels(choice, UnitSystem::US, '.'), window, control);
    }
};

TEST_F(SolutionChoiceTest, DomenicoAloneLeavesTheRunAsItWas)
{
    ASSERT_EQ(RunRequestWithSolution(session, in, Solution::Domenico, choice), RunOutcome::Completed);
    EXPECT_EQ(label("frmoutnum", "lbllc"), "697.00 ft");
    EXPECT_EQ(label("frmoutnum", "lblarea"), "174400 (or, 1.74E+05) sft = 4.00 acre");
    EXPECT_EQ(rs.PlumeLen, 697);
}

TEST_F(SolutionChoiceTest, BothPutsTheExactResultsAfterDomenicos)
{
    ASSERT_EQ(RunRequestWithSolution(session, in, Solution::Both, choice), RunOutcome::Completed);
    const ExactRun exact = RunExactSolution(in, kRunTwoZone);
    ASSERT_TRUE(exact.computed);
    const std::string length = label("frmoutnum", "lbllc");
    EXPECT_EQ(length.rfind("697.00 ft | exact ", 0), 0u) << length;
    EXPECT_NE(length.find(std::to_string(static_cast<int>(exact.results.PlumeLen)) + ".00 ft ("), std::string::npos) << length;
    EXPECT_EQ(label("frmoutnum", "lblle").rfind("198.00 ft | exact ", 0), 0u) << label("frmoutnum", "lblle");
    EXPECT_EQ(label("frmoutnum", "lblarea").rfind("174400 (or, 1.74E+05) sft = 4.00 acre | exact ", 0), 0u);
    EXPECT_EQ(rs.PlumeLen, 697);  // the run state keeps Domenico's results
}

// Every window names the solution its numbers come from. With the exact solution the numeric
// window shows the exact values; the plume window, whose figure is Domenico's grid, gives
// Domenico's area beside the exact one, each named, never the exact area alone under
// Domenico's figure nor Domenico's alone beside exact numbers.
TEST_F(SolutionChoiceTest, EveryWindowNamesItsSolution)
{
    ASSERT_EQ(RunRequestWithSolution(session, in, Solution::Domenico, choice), RunOutcome::Completed);
    EXPECT_EQ(label("frmoutnum", "lblsolution"), "Solution: Domenico (as published)");
    EXPECT_EQ(label("frmoutarea", "lblsolution"), "Solution: Domenico (as published)");

    ASSERT_EQ(RunRequestWithSolution(session, in, Solution::Exact, choice), RunOutcome::Completed);
    const ExactRun exact = RunExactSolution(in, kRunTwoZone);
    ASSERT_TRUE(exact.computed);
    const std::string exactArea = AreaLabelText(static_cast<float>(exact.results.PlumeArea), UnitSystem::US, '.');
    EXPECT_EQ(label("frmoutnum", "lblarea"), exactArea);
    EXPECT_EQ(label("frmoutnum", "lblsolution"), "Solution: exact (numerically integrated)");
    const std::string plume = label("frmoutarea", "lblarea");
    EXPECT_EQ(plume.rfind("174400 (or, 1.74E+05) sft = 4.00 acre | exact " + exactArea + " (", 0), 0u) << plume;
    EXPECT_NE(label("frmoutarea", "lblsolution").find("figure and grid spacings are Domenico's"), std::string::npos);
}

TEST_F(SolutionChoiceTest, APointRunTellsTheExactConcentration)
{
    in.chkDomenico = true;
    rs.RunMode = kRunCocOnlyConcentration;
    ASSERT_EQ(RunRequestWithSolution(session, in, Solution::Exact, choice), RunOutcome::Completed);
    EXPECT_EQ(ui.takeMessage().prompt, "Concentration at (100,0,0) ft is equal to 1.46E+01 mg/L");
    // 14.604 mg/L (30-digit mpmath value, tests/model/data/exact-reference.json).
    EXPECT_EQ(ui.takeMessage().prompt, "Exact solution: concentration at (100,0,0) ft is equal to 1.46E+01 mg/L");
}

TEST_F(SolutionChoiceTest, ZeroOrderSaysThereIsNoExactSolution)
{
    in.ethFirstOrder = false;
    ASSERT_EQ(RunRequestWithSolution(session, in, Solution::Both, choice), RunOutcome::Completed);
    EXPECT_EQ(ui.takeMessage(), (Message{"The exact solution exists for first-order decay only; zero-order decay is run "
                                         "with Domenico's solution alone.",
                                         "Exact solution", Buttons::Ok, Icon::Information}));
}

// Cancel (or Ctrl+C) pressed after Domenico's run has ended, while the exact run counts its area:
// the exact run stops and says so; Domenico's completed run and its labels stand.
class StopAfterDomenico : public RecordingFrontend {
public:
    void handle(const FrontendEvent& e) override
    {
        RecordingFrontend::handle(e);
        if (std::holds_alternative<event::OpenOutputMenu>(e))
            stopRequest().request();
    }
};

TEST_F(SolutionChoiceTest, AStopDuringTheExactRunLeavesDomenicosRun)
{
    StopAfterDomenico stopping;
    Session stopped{rs, stopping, folder.path()};
    LoadMainWindow(stopped, in);
    ASSERT_EQ(RunRequestWithSolution(stopped, in, Solution::Both, choice), RunOutcome::Completed);
    EXPECT_EQ(stopping.takeMessage(), (Message{"Stopped on request before the exact results were complete; "
                                               "Domenico's results stand.",
                                               "Exact solution", Buttons::Ok, Icon::Information}));
    EXPECT_EQ(label("frmoutnum", "lbllc"), "697.00 ft");
    EXPECT_EQ(rs.PlumeLen, 697);

    // The stop ended with the exact run it stopped: the next exact run computes.
    EXPECT_FALSE(stopping.stopRequest().requested());
    const ExactRun exact = RunExactSolution(in, kRunTwoZone, {}, &stopping);
    EXPECT_FALSE(exact.cancelled);
    EXPECT_TRUE(exact.computed);
}

}  // namespace
}  // namespace kestrava::testing
