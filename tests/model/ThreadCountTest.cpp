// The length scans and area counts give the outcome of the plain loops, with the same progress and
// the same failure, whatever the number of threads that share them: 1, 2 and 8 (more threads
// than this machine may have cores; the scheduler is allowed to start them).
#include "model/plume/PlumeArea.h"
#include "model/plume/Searches.h"

#include "ModelInputs.h"
#include "PlainLoops.h"
#include "RunErrorMatchers.h"
#include "support/RecordingFrontend.h"
#include "support/WithThreads.h"

#include <numeric>
#include <variant>

#include <gtest/gtest.h>

namespace kestrava {
namespace {

using testing::centerline;
using testing::Outcome;
using testing::plainCount;
using testing::plainScan;
using testing::RecordingFrontend;
using testing::Scan;

class ThreadCount : public ::testing::TestWithParam<int> {
protected:
    // Runs f with exactly GetParam() threads allowed to share its work.
    template <class F>
    void withThreads(F f)
    {
        testing::withThreads(GetParam(), f);
    }

    RunState rs = testing::defaultRunState();
    RecordingFrontend ui;
};

TEST_P(ThreadCount, LengthScansFindThePlainLoopsOutcome)
{
    struct Case {
        Scan scan;
        double near;  // the target is the concentration there
    };
    const Case kCases[] = {
        {{true, 100000, 0, 0, 100}, 3000.5},           // in the head scanned on the calling thread
        {{true, 100000, 1e-7f, 1e-6f, 100}, 123456.5},  // several shared rounds on
        {{false, 100000, 1e-3f, 1e-6f, 100}, 9000.5},   // zero order, first shared round
        {{false, 100, 0, 0, 100}, 14000.5},             // fails near 10,647 ft before the crossing
    };
    rs.DomainLen = 400000;
    for (const Case& c : kCases) {
        const float target = static_cast<float>(centerline(rs, c.scan, c.near));
        const Outcome expected = plainScan(rs, c.scan, target, rs.DomainLen);
        Outcome found;
        withThreads([&] {
            try {
                if (c.scan.firstOrder)
                    FindLengthFirstOrder(rs, ui, 1, c.scan.t, c.scan.rate, c.scan.C0, target, c.scan.Ks);
                else
                    FindLengthZeroOrder(rs, ui, 1, c.scan.t, c.scan.rate, c.scan.C0, target, c.scan.Ks);
                found.length = rs.PlumeLen;
            } catch (const RunError& e) {
                found.failure = e.number();
            }
        });
        EXPECT_EQ(found.length, expected.length) << "near " << c.near;
        EXPECT_EQ(found.failure, expected.failure) << "near " << c.near;
    }
}

TEST_P(ThreadCount, FineGridCountsAndReportsAsCellByCell)
{
    rs.Le = 198;
    rs.ColSp = 1;
    rs.RowSp = 1;
    withThreads([&] { ComputeTwoZoneArea(rs, ui, 4498.429027333371, 100, 0.005f, 100, 697); });
    ASSERT_EQ(rs.PlotWidth, 300);
    const long long n = plainCount(rs, 100, 0.005f, 698, 301, 198, {0, 100}, {2.26f, 4498.429027333371});
    EXPECT_EQ(rs.PlumeArea, static_cast<float>(2 * n));
    std::vector<double> everyColumn(699);
    std::iota(everyColumn.begin(), everyColumn.end(), 0.0);
    EXPECT_EQ(ui.progressValues, everyColumn);
}

TEST_P(ThreadCount, FailingColumnStopsTheProgressBeforeIt)
{
    // A time of 1e-34 yr makes the longitudinal spread about 7.4e-16 ft, so from about 13,600 ft
    // the exponent of the Erfc fit leaves the single range (6), in a column well inside the grid.
    constexpr float t = 1e-34f;
    rs.ColSp = 100;
    const int failingColumn = testing::firstFailingColumn(rs, t);
    ASSERT_GT(failingColumn, 50);
    withThreads([&] { EXPECT_RUN_ERROR(ComputeCocOnlyArea(rs, ui, 100, 0.005f, t, 60000), 6); });
    EXPECT_GT(601 * (rs.PlotWidth / rs.RowSp + 1), 20000) << "small enough for the calling thread alone";
    const std::vector<double> progress = ui.progressValues;
    ASSERT_EQ(progress.size(), static_cast<std::size_t>(failingColumn));
    EXPECT_EQ(progress.back(), failingColumn - 1);
}

// A stop request heard at the third column ends the count there: the columns not yet taken are
// abandoned, the progress is an unbroken run from the start, and nothing after it is reported.
TEST_P(ThreadCount, StopRequestEndsTheCountInOrder)
{
    class StopAtThirdColumn : public RecordingFrontend {
    public:
        void handle(const FrontendEvent& e) override
        {
            RecordingFrontend::handle(e);
            if (const auto* value = std::get_if<event::ProgressValue>(&e); value && value->value == 3)
                stopRequest().request();
        }
    } stopping;
    rs.Le = 198;
    rs.ColSp = 1;
    rs.RowSp = 1;
    bool cancelled = false;
    withThreads([&] {
        try {
            ComputeTwoZoneArea(rs, stopping, 4498.429027333371, 100, 0.005f, 100, 697);
        } catch (const RunCancelled&) {
            cancelled = true;
        }
    });
    EXPECT_TRUE(cancelled);
    const std::vector<double>& progress = stopping.progressValues;
    ASSERT_GE(progress.size(), 4u);
    EXPECT_LT(progress.size(), 699u);
    for (std::size_t k = 0; k < progress.size(); ++k)
        EXPECT_EQ(progress[k], static_cast<double>(k));
}

INSTANTIATE_TEST_SUITE_P(Model, ThreadCount, ::testing::Values(1, 2, 8),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

}  // namespace
}  // namespace kestrava
