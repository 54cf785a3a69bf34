// A stop requested while a run works (the desktop's Cancel, Ctrl+C on the command line): the run
// ends as cancelled without a message, the run state is as before the run, and every file of the
// application folder keeps its previous content, with no temporary file left behind.
#include "RunFixture.h"

#include "batch/ResultsFile.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

// Requests the run's stop when `when` first holds for a call it hears.
class StoppingFrontend : public RecordingFrontend {
public:
    std::function<bool(const StoppingFrontend&, std::string_view call)> when;
    bool stopped = false;

    void handle(const FrontendEvent& e) override
    {
        RecordingFrontend::handle(e);
        if (const auto* busy = std::get_if<event::Busy>(&e))
            hear(busy->busy ? "busy" : "idle");
        else if (std::holds_alternative<event::ProgressValue>(e))
            hear("value");
        else if (std::holds_alternative<event::ShowSimulationNumber>(e))
            hear("dataset");
    }

private:
    void hear(std::string_view call)
    {
        if (!stopped && when && when(*this, call)) {
            stopped = true;
            stopRequest().request();
        }
    }
};

// Every file of a folder with its contents.
std::map<std::string, std::string> contentsOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? readTextFile(entry.path()) : "<folder>";
    return files;
}

struct CancelCase {
    const char* name;
    std::function<void(MainWindowInputs&, RunState&)> setUp;
    std::function<bool(const StoppingFrontend&, std::string_view)> when;
};

class RunCancellationTest : public ::testing::TestWithParam<CancelCase> {
protected:
    TempFolder folder;
    RunState rs;
    StoppingFrontend ui;
    Session session{rs, ui, folder.path()};
    MainWindowInputs in = MainWindowInputs::defaults();
};

TEST_P(RunCancellationTest, EndsQuietlyWithTheStateAndFilesAsBefore)
{
    LoadMainWindow(session, in);
    // Earlier results in the folder: a plume run and a batch.
    ASSERT_EQ(RunRequest(session, in), RunOutcome::Completed);
    MainWindowInputs batch = in;
    batch.optrunsingle = false;
    batch.set("txtrunfile", KESTRAVA_SOURCE_DIR "/data/input.csv");
    ASSERT_EQ(RunRequest(session, batch), RunOutcome::Completed);
    ASSERT_TRUE(fs::exists(folder / "output.txt"));
    const auto filesBefore = contentsOf(folder.path());
    rs.ErrMsg = "earlier";
    const RunState before = rs;

    GetParam().setUp(in, rs);
    const RunState setUp = rs;
    ui.when = GetParam().when;
    EXPECT_EQ(RunRequest(session, in), RunOutcome::Cancelled);

    EXPECT_TRUE(ui.stopped) << "the case never requested the stop";
    EXPECT_FALSE(ui.stopRequest().requested()) << "the stop outlived the run it stopped";
    EXPECT_EQ(ui.pendingMessages(), 0u);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(ui.busy);
    EXPECT_FALSE(ui.simulationNumberVisible);
    EXPECT_EQ(contentsOf(folder.path()), filesBefore);
    EXPECT_EQ(rs.PlumeLen, setUp.PlumeLen);
    EXPECT_EQ(rs.PlumeArea, setUp.PlumeArea);
    EXPECT_EQ(rs.PlotWidth, setUp.PlotWidth);
    EXPECT_EQ(rs.Le, setUp.Le);
    EXPECT_EQ(rs.DomainLen, setUp.DomainLen);
    EXPECT_EQ(rs.BatchCount, setUp.BatchCount);
    EXPECT_EQ(rs.BatchLabel, setUp.BatchLabel);
    EXPECT_EQ(rs.ErrMsg, before.ErrMsg);
    EXPECT_EQ(rs.RunMode, setUp.RunMode);

    // The next run is not stopped by the request of the last.
    ui.when = nullptr;
    EXPECT_NE(RunRequest(session, in), RunOutcome::Cancelled);
    ui.discardMessages();
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RunCancellationTest,
    ::testing::Values(
        // No COC decay: the plume runs past the first 4096 ft, into the scan's rounds.
        CancelCase{"LengthScan",
                   [](MainWindowInputs& in, RunState& rs) {
                       in.chkDomenico = true;
                       rs.RunMode = kRunCocOnlyArea;
                       in.set("txtCOCLamda", "0");
                   },
                   [](const StoppingFrontend&, std::string_view call) { return call == "busy"; }},
        CancelCase{"AreaCount",
                   [](MainWindowInputs& in, RunState& rs) {
                       in.chkDomenico = true;
                       rs.RunMode = kRunCocOnlyArea;
                   },
                   [](const StoppingFrontend& ui, std::string_view call) {
                       return call == "value" && ui.progressMaximum != 91 && ui.progressValue >= 3;
                   }},
        CancelCase{"PlumeWorkbook",
                   [](MainWindowInputs&, RunState&) {},
                   [](const StoppingFrontend& ui, std::string_view call) {
                       return call == "value" && ui.progressMaximum == 91 && ui.progressValue >= 40;
                   }},
        CancelCase{"Batch",
                   [](MainWindowInputs& in, RunState&) {
                       in.optrunsingle = false;
                       in.set("txtrunfile", KESTRAVA_SOURCE_DIR "/data/input.csv");
                   },
                   [](const StoppingFrontend& ui, std::string_view call) {
                       return call == "dataset" && ui.simulationNumber == 2;
                   }},
        CancelCase{"BatchWorkbook",
                   [](MainWindowInputs& in, RunState&) {
                       in.optrunsingle = false;
                       in.set("txtrunfile", KESTRAVA_SOURCE_DIR "/data/input.csv");
                   },
                   [](const StoppingFrontend& ui, std::string_view call) {
                       return call == "value" && ui.progressValue > 200;  // the results workbook's rows
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrava::testing
