// The output windows' label texts formatted from a run's record. The expected texts are those the
// windows showed for the default runs before the model handed over numbers alone (Le 198 ft,
// plume 697 ft, 174400 sq ft; COC only 504 ft, 101600 sq ft), and the spreadsheet-style rounding
// of the number formats (ties away from zero, 7 digits in the single-precision general format).
#include "run/ResultLabels.h"

#include <gtest/gtest.h>

namespace kestrava {
namespace {

std::string labelOf(const std::vector<LabelText>& labels, const std::string& window, const std::string& control)
{
    for (const LabelText& l : labels)
        if (l.window == window && l.control == control)
            return l.text;
    ADD_FAILURE() << "no label " << window << "." << control;
    return "";
}

TEST(ResultLabels, DefaultTwoZoneRun)
{
    Results r;
    r.ethanol_zone_length = 198;
    r.plume_length = 697;
    r.plume_area = 174400;
    r.concentration_at_le = 95.97841460358718;
    r.virtual_source_concentration = 4498.429027333371;
    const auto labels = PlumeLabels(r, PlumeModel::TwoZone);
    const std::string area = "174400 (or, 1.74E+05) sft = 4.00 acre";
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblarea"), area);
    EXPECT_EQ(labelOf(labels, "frmoutarea", "lblarea"), area);
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblle"), "198.00 ft");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lbllc"), "697.00 ft");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblcl"), "9.60E+01 mg/L");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblcv"), "4.50E+03 mg/L");
}

TEST(ResultLabels, DefaultCocOnlyRun)
{
    Results r;
    r.plume_length = 504;
    r.plume_area = 101600;
    r.concentration_at_le = 100;
    r.virtual_source_concentration = 100;
    const auto labels = PlumeLabels(r, PlumeModel::CocOnly);
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblarea"), "101600 (or, 1.02E+05) sft = 2.33 acre");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblle"), "0 ft");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lbllc"), "504 ft");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblcl"), "1.00E+02 mg/L");
    EXPECT_EQ(labelOf(labels, "frmoutnum", "lblcv"), "1.00E+02 mg/L");
}

TEST(ResultLabels, AreaTexts)
{
    EXPECT_EQ(AreaLabelText(0), "0 (or, 0.00E+00) sft = 0.00 acre");
    EXPECT_EQ(AreaLabelText(96000000.0f), "9.6E+07 (or, 9.60E+07) sft = 2203.86 acre");
    EXPECT_EQ(AreaLabelText(174500.0f), "174500 (or, 1.75E+05) sft = 4.01 acre");  // a tie rounds away from 0
}

TEST(ResultLabels, FigureSpacings)
{
    const auto two = FigureLabels({8.13, 6.67f});
    EXPECT_EQ(labelOf(two, "frmoutarea", "lblgrx"), "8.13 ft");
    EXPECT_EQ(labelOf(two, "frmoutarea", "lblgry"), "6.67 ft");
    const auto whole = FigureLabels({6, 7});
    EXPECT_EQ(labelOf(whole, "frmoutarea", "lblgrx"), "6 ft");
    EXPECT_EQ(labelOf(whole, "frmoutarea", "lblgry"), "7 ft");
}

}  // namespace
}  // namespace kestrava
