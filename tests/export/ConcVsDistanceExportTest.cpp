// The centerline profile workbook: 101 samples, the split between the undecaying first zone and
// the decaying second one, the 99999 stand-in with its message, the reset layout, and failures
// that leave the previous workbook whole.
//
// Reference values: the default run (Le = 198 ft, Cl = 95.978 mg/L, PlumeLen = 697 ft), whose
// profile spacing is Round(697 / 100, 2) = 6.97 ft and whose split is 198 / 6.97 = 28.41 -> 28.
#include "export/ConcVsDistanceExport.h"

#include "support/DefaultRunState.h"
#include "OpenpyxlSheet.h"
#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "export/Workbook.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/SecondZone.h"
#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace kestrava {
namespace {

using testing::RecordingFrontend;
using testing::TempFolder;

const Message kTooLowMessage{"Concentration is too low along the centerline. Incorrect concentration (99,999) plotted.",
                             "Error", Buttons::OkCancel, Icon::Information};

class ConcVsDistanceExport : public ::testing::Test {
public:
    TempFolder folder;
    RunState rs = testing::defaultRunState();
    RecordingFrontend ui;
    Session session{rs, ui, folder.path()};

    std::filesystem::path workbook() const { return folder / std::string(kProfileWorkbook); }

    double concentration(float rate, double x, double C0) const
    {
        return ConcFirstOrder(Transport{rs.Vel, rs.Vel / rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime},
                              Source{rs.Ys, rs.Zs, rs.Ks}, FirstOrderDecay{rate}, Point{x, 0, 0}, C0);
    }

    // Takes the message of each sample plotted at 99999; returns how many there were.
    int takeTooLowMessages()
    {
        int count = 0;
        while (ui.pendingMessages() > 0) {
            EXPECT_EQ(ui.takeMessage(), kTooLowMessage);
            ++count;
        }
        return count;
    }
};

TEST_F(ConcVsDistanceExport, DefaultProfileSplitsAtLeAndIsContinuousThere)
{
    rs.Le = 198;
    rs.Cl = concentration(0, rs.Le, rs.C0Coc);
    rs.Cv = Zone2ConcFirstOrder(Transport{rs.Vel, rs.Vel / rs.RCoc, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime},
                                Source{rs.Ys, rs.Zs, rs.Ks}, FirstOrderDecay{rs.LamdaCoc}, Point{rs.Le, 0, 0}, rs.Cl);
    ExportConcVsDistance(session, rs.SimTime, rs.C0Coc, rs.Cv, 0, 697, rs.Le);

    const double dx = 6.97f;
    EXPECT_EQ(rs.ProfileX[0], static_cast<double>(6.97f / 100));  // single precision
    EXPECT_EQ(rs.ProfileX[1], dx / 2);
    EXPECT_EQ(rs.ProfileX[100], dx * 99 + dx / 2);

    SheetCells expected;
    for (int k = 0; k <= 100; ++k) {
        const bool firstZone = k <= 28;
        const double c = firstZone ? concentration(0, rs.ProfileX[k], rs.C0Coc)
                                   : concentration(rs.LamdaCoc, rs.ProfileX[k], rs.Cv);
        expected[{k + 1, 1}] = FieldValue::ofNumber(rs.ProfileX[k]);
        expected[{k + 1, 2}] = FieldValue::ofNumber(c);
    }
    const auto sheet = testing::readWithOpenpyxl(workbook());
    testing::expectSameCells(expected, sheet.cells, "openpyxl");
    testing::expectSameCells(expected, readWorksheet(workbook()), "readWorksheet");
    // Each distance with every digit it has (as the shortest text that reads back the same), and
    // each concentration in "0.00E+00", is narrower than its column: none shows as "####".
    for (const auto& [position, cell] : expected) {
        const std::size_t characters = position.second == 1 ? formatShortest(cell.number, '.').size() : 9;
        EXPECT_GT(sheet.columnWidths.at(position.second), static_cast<double>(characters))
            << "row " << position.first << ": " << cell.number;
    }

    // Samples 28 (191.7 ft) and 29 (198.6 ft) straddle Le = 198 ft, where Cl = 95.978 mg/L: the
    // first zone lies above Cl without decay, the second decays from the virtual source at about
    // 2.5 % per foot (λ / v = 2.26 / 91.25), where the undecaying first zone would still read 95.97.
    EXPECT_GT(expected.at({29, 2}).number, 95.978);
    EXPECT_LT(expected.at({29, 2}).number, 100);
    EXPECT_GT(expected.at({30, 2}).number, 94);
    EXPECT_LT(expected.at({30, 2}).number, 95.5);
    // The last sample (693.5 ft) lies inside the 697 ft plume.
    EXPECT_GT(expected.at({101, 2}).number, static_cast<double>(rs.CocMCL));

    ASSERT_EQ(sheet.charts.size(), 1u);
    EXPECT_EQ(sheet.charts[0].type, "scatterChart");
    EXPECT_EQ(sheet.charts[0].logBaseY, 10);
}

TEST_F(ConcVsDistanceExport, ProgressCountsTheSamplesThenTheWindowIsShown)
{
    ExportConcVsDistance(session, rs.SimTime, rs.C0Coc, rs.C0Coc, rs.LamdaCoc, 554.4, 554.4);
    std::vector<double> steps{0};
    for (int k = 0; k <= 100; ++k)
        steps.push_back(k);
    EXPECT_EQ(ui.progressMaximum, 100);
    EXPECT_EQ(ui.progressValues, steps);
    EXPECT_EQ(ui.events,
              (std::vector<std::string>{"showProgress", "refresh:profile", "hideProgress", "show:profile"}));
}

// dx = Round(100 / 100, 2) = 1 ft; an undecaying first zone far above 0 and no COC in the second
// zone, so each second-zone sample is plotted at 99999 with its message.
struct SplitCase {
    const char* name;
    double E;
    int lastFirstZoneSample;  // n, capped at 100
};

class ConcVsDistanceSplit : public ConcVsDistanceExport, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ConcVsDistanceSplit, FirstZoneEndsAtERoundedToEven)
{
    ExportConcVsDistance(session, rs.SimTime, 1000, 0, 0, 100, GetParam().E);
    const int n = GetParam().lastFirstZoneSample;
    EXPECT_EQ(takeTooLowMessages(), 100 - n);
    const SheetCells cells = readWorksheet(workbook());
    for (int k = 0; k <= 100; ++k) {
        if (k <= n) {
            EXPECT_GT(cells.at({k + 1, 2}).number, 0) << "sample " << k;
        } else {
            EXPECT_EQ(cells.at({k + 1, 2}), FieldValue::ofNumber(99999)) << "sample " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EOverDx, ConcVsDistanceSplit,
    ::testing::Values(SplitCase{"TwoAndAHalfGivesTwo", 2.5, 2}, SplitCase{"ThreeAndAHalfGivesFour", 3.5, 4},
                      SplitCase{"HalfASpacingGivesSampleZeroOnly", 0.5, 0}, SplitCase{"ZeroGivesSampleZeroOnly", 0, 0},
                      SplitCase{"HundredLeavesTheSecondZoneEmpty", 100, 100},
                      SplitCase{"BeyondTheProfileGivesAllToTheFirstZone", 250, 100}),
    [](const auto& info) { return std::string(info.param.name); });

SheetCells resetLayout()
{
    SheetCells cells;
    for (int row = 1; row <= 101; ++row) {
        cells[{row, 1}] = FieldValue::ofNumber(row - 1);
        cells[{row, 2}] = FieldValue::ofNumber(99999);
    }
    return cells;
}

TEST_F(ConcVsDistanceExport, ResetWritesZeroToHundredAgainst99999WithTheChart)
{
    ResetConcVsDistanceWorkbook(folder.path());
    const SheetCells expected = resetLayout();
    const auto sheet = testing::readWithOpenpyxl(workbook());
    testing::expectSameCells(expected, sheet.cells, "openpyxl");
    testing::expectSameCells(expected, readWorksheet(workbook()), "readWorksheet");
    ASSERT_EQ(sheet.charts.size(), 1u);
    EXPECT_EQ(sheet.charts[0].logBaseY, 10);
    using Refs = std::pair<std::string, std::string>;
    EXPECT_EQ(sheet.charts[0].series, (std::vector<Refs>{{"sheet1!$A$1:$A$101", "sheet1!$B$1:$B$101"}}));
    // The chart carries the values it draws, as the cells hold them.
    ASSERT_EQ(sheet.chartCaches.size(), 1u);
    std::vector<double> x, y;
    for (int row = 1; row <= 101; ++row) {
        x.push_back(row - 1);
        y.push_back(99999);
    }
    EXPECT_EQ(sheet.chartCaches[0].first, x);
    EXPECT_EQ(sheet.chartCaches[0].second, y);
}

TEST_F(ConcVsDistanceExport, TheChartCachesTheProfileItDraws)
{
    // The COC-only profile of the default site: 554.4 ft, one zone.
    ExportConcVsDistance(session, rs.SimTime, rs.C0Coc, rs.C0Coc, rs.LamdaCoc, 554.4, 554.4);
    const auto sheet = testing::readWithOpenpyxl(workbook());
    ASSERT_EQ(sheet.chartCaches.size(), 1u);
    const auto& [x, y] = sheet.chartCaches[0];
    ASSERT_EQ(x.size(), 101u);
    ASSERT_EQ(y.size(), 101u);
    for (int row = 1; row <= 101; ++row) {
        EXPECT_NEAR(x[row - 1], sheet.cells.at({row, 1}).number, 1e-15 * x[row - 1]) << row;
        EXPECT_NEAR(y[row - 1], sheet.cells.at({row, 2}).number, 1e-15 * y[row - 1]) << row;
    }
}

// A start finds the layout of the previous start: the file is left as it is.
TEST_F(ConcVsDistanceExport, ResetLeavesAWorkbookHoldingTheLayoutUntouched)
{
    ResetConcVsDistanceWorkbook(folder.path());
    const std::string before = testing::fileBytes(workbook());
    const auto longAgo = std::filesystem::last_write_time(workbook()) - std::chrono::hours(24);
    std::filesystem::last_write_time(workbook(), longAgo);
    ResetConcVsDistanceWorkbook(folder.path());
    EXPECT_EQ(std::filesystem::last_write_time(workbook()), longAgo);
    EXPECT_EQ(testing::fileBytes(workbook()), before);
    EXPECT_EQ(testing::folderEntries(folder.path()), std::vector<std::string>{std::string(kProfileWorkbook)});
}

// Anything but the layout is written anew: a profile, a further cell, a file that is no workbook.
struct StaleProfile {
    const char* name;
    void (*make)(ConcVsDistanceExport& test, const std::filesystem::path& file);
};

class ConcVsDistanceStaleReset : public ConcVsDistanceExport, public ::testing::WithParamInterface<StaleProfile> {};

TEST_P(ConcVsDistanceStaleReset, IsRewrittenToTheLayout)
{
    GetParam().make(*this, workbook());
    ResetConcVsDistanceWorkbook(folder.path());
    testing::expectSameCells(resetLayout(), readWorksheet(workbook()), "readWorksheet");
}

INSTANTIATE_TEST_SUITE_P(
    Reset, ConcVsDistanceStaleReset,
    ::testing::Values(
        StaleProfile{"AfterAProfile",
                     [](ConcVsDistanceExport& t, const std::filesystem::path&) {
                         ExportConcVsDistance(t.session, t.rs.SimTime, t.rs.C0Coc, 95.97841460358718, 0, 697, 198);
                     }},
        StaleProfile{"WithAFurtherCell",
                     [](ConcVsDistanceExport&, const std::filesystem::path& file) {
                         WorkbookWriter book(file);
                         for (int row = 1; row <= 101; ++row) {
                             book.setNumber(row, 1, row - 1);
                             book.setNumber(row, 2, 99999);
                         }
                         book.setNumber(102, 1, 101);
                         book.save();
                     }},
        StaleProfile{"WithOneValueChanged",
                     [](ConcVsDistanceExport&, const std::filesystem::path& file) {
                         WorkbookWriter book(file);
                         for (int row = 1; row <= 101; ++row) {
                             book.setNumber(row, 1, row - 1);
                             book.setNumber(row, 2, row == 57 ? 99998 : 99999);
                         }
                         book.save();
                     }},
        StaleProfile{"NoWorkbook",
                     [](ConcVsDistanceExport&, const std::filesystem::path& file) {
                         std::ofstream(file, std::ios::binary) << "not a workbook";
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Failures before the first sample is written: the reset workbook stays byte for byte and no
// temporary file is left.
struct FailureCase {
    const char* name;
    double L;
    double E;
    int number;
};

class ConcVsDistanceFailure : public ConcVsDistanceExport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConcVsDistanceFailure, LeavesThePreviousWorkbookWhole)
{
    ResetConcVsDistanceWorkbook(folder.path());
    const std::string before = testing::fileBytes(workbook());
    try {
        ExportConcVsDistance(session, rs.SimTime, rs.C0Coc, rs.C0Coc, 0, GetParam().L, GetParam().E);
        ADD_FAILURE() << "the export succeeded";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), GetParam().number) << e.what();
    }
    EXPECT_EQ(testing::fileBytes(workbook()), before);
    EXPECT_EQ(testing::folderEntries(folder.path()), std::vector<std::string>{std::string(kProfileWorkbook)});
    EXPECT_TRUE(ui.shownWindows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ConcVsDistanceFailure,
    ::testing::Values(
        FailureCase{"SplitBeyondSixteenBits", 100, 40000, static_cast<int>(ErrorNumber::Overflow)},  // n = 40000
        FailureCase{"SpacingOfZero", 0.4, 0.4, static_cast<int>(ErrorNumber::DivisionByZero)},     // dx = 0
        FailureCase{"ZeroOverZero", 0.4, 0, static_cast<int>(ErrorNumber::Overflow)},
        FailureCase{"NegativeSplitReachesBeforeSampleZero", 100, -5,
                    static_cast<int>(ErrorNumber::SubscriptOutOfRange)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConcVsDistanceExport, UnwritableFolderIsAFileAccessError)
{
    Session elsewhere{rs, ui, folder / "missing"};
    EXPECT_THROW(
        {
            try {
                ResetConcVsDistanceWorkbook(elsewhere.appFolder);
            } catch (const RunError& e) {
                EXPECT_EQ(e.number(), static_cast<int>(ErrorNumber::PathFileAccess));
                throw;
            }
        },
        RunError);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace kestrava
