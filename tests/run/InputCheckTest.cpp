// The checks before a run: each problem names its field, the text found and the accepted range;
// boxes the options do not read are not checked.
#include "run/InputCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrava::testing {
namespace {

struct CheckCase {
    const char* name;
    const char* box;
    const char* text;
    const char* message;  // empty: no problem
};

class InputCheckCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(InputCheckCases, NamesTheField)
{
    const CheckCase& c = GetParam();
    MainWindowInputs in = MainWindowInputs::defaults();
    in.set(c.box, c.text);
    const auto problem = checkInputs(in, false, '.');
    if (std::string(c.message).empty()) {
        EXPECT_FALSE(problem) << problem->message;
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->box, c.box);
    EXPECT_EQ(problem->message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, InputCheckCases,
    ::testing::Values(
        CheckCase{"blank", "txtalfay", " ", "Transverse Dispersivity: is blank. Please type a number."},
        CheckCase{"not_a_number", "txtvel", "9l.25", "Velocity: \"9l.25\" is not a number. Please type a number."},
        CheckCase{"negative_dispersivity", "txtalfax", "-15", "Longitudinal Dispersivity must be above 0 (found -15)."},
        CheckCase{"zero_longitudinal_dispersivity", "txtalfax", "0", "Longitudinal Dispersivity must be above 0 (found 0)."},
        CheckCase{"negative_transverse_dispersivity", "txtalfay", "-1", "Transverse Dispersivity must be 0 or more (found -1)."},
        CheckCase{"zero_dispersivity", "txtalfaz", "0", ""},
        CheckCase{"porosity_zero", "txtn", "0", "Effective Porosity must be greater than 0 and at most 1 (found 0)."},
        CheckCase{"porosity_above_one", "txtn", "1.2",
                  "Effective Porosity must be greater than 0 and at most 1 (found 1.2)."},
        CheckCase{"porosity_one", "txtn", "1", ""},
        CheckCase{"retardation_below_one", "txtCOCRF", "0.5", "Retardation Factor of COC must be 1 or more (found 0.5)."},
        CheckCase{"ethanol_retardation", "txtEthRF", "0.99",
                  "Retardation Factor of Ethanol must be 1 or more (found 0.99)."},
        CheckCase{"unread_zero_order_rate", "txtCOCGamma", "abc", ""},
        CheckCase{"unread_simulation_time", "txttime", "", ""},
        CheckCase{"unread_observation_point", "txtx", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputCheck, OptionsDecideWhichBoxesAreRead)
{
    MainWindowInputs in = MainWindowInputs::defaults();
    in.set("txtCOCGamma", "x");
    in.set("txttime", "");
    in.set("txtDecaySrCOC", "fast");
    in.set("txtx", "");
    EXPECT_FALSE(checkInputs(in, false, '.'));
    in.cocFirstOrder = false;
    EXPECT_EQ(checkInputs(in, false, '.')->box, "txtCOCGamma");
    in.set("txtCOCGamma", "2");
    in.ChkDecaySr = true;
    EXPECT_EQ(checkInputs(in, false, '.')->box, "txtDecaySrCOC");
    in.ChkDecaySr = false;
    in.opttrans = true;
    in.optsteady = false;
    EXPECT_EQ(checkInputs(in, false, '.')->box, "txttime");
    in.set("txttime", "5");
    in.chkDomenico = true;
    EXPECT_FALSE(checkInputs(in, false, '.'));  // the area run does not read the observation point
    EXPECT_EQ(checkInputs(in, true, '.')->box, "txtx");
}

TEST(InputCheck, ABatchReadsOnlyTheDomainLengthFromTheWindow)
{
    MainWindowInputs in = MainWindowInputs::defaults();
    in.optrunsingle = false;
    in.set("txtvel", "");
    EXPECT_FALSE(checkInputs(in, false, '.'));
    in.set("txtLd", "far");
    EXPECT_EQ(checkInputs(in, false, '.')->box, "txtLd");
}

TEST(InputCheck, TheWindowsDecimalMark)
{
    MainWindowInputs in = MainWindowInputs::defaults();
    for (auto& [box, text] : in.text)
        std::replace(text.begin(), text.end(), '.', ',');
    EXPECT_FALSE(checkInputs(in, false, ','));
    in.set("txtn", "1,5");
    EXPECT_EQ(checkInputs(in, false, ',')->box, "txtn");
}

}  // namespace
}  // namespace kestrava::testing

namespace kestrava::testing {
namespace {

// The faces other than the window name the input by its readable name with its caption and the
// range; texts that are no numbers are the run's to report; unread boxes are not checked.
TEST(InputCheck, RangesNameTheReadableInput)
{
    MainWindowInputs in = MainWindowInputs::defaults();
    EXPECT_FALSE(checkRanges(in, false, '.'));
    in.set("alpha_y", "-0.5");
    const auto problem = checkRanges(in, false, '.');
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->box, "txtalfay");
    EXPECT_EQ(problem->message, "alpha_y (Transverse Dispersivity) must be 0 or more, not -0.5");
    in.set("alpha_y", "blank?");
    EXPECT_FALSE(checkRanges(in, false, '.'));
    in.set("porosity", "0");
    EXPECT_EQ(checkRanges(in, false, '.')->message,
              "porosity (Effective Porosity) must be greater than 0 and at most 1, not 0");
    in.set("porosity", "0.3");
    in.set("x", "-100");  // upstream of the source: a point like any other
    EXPECT_FALSE(checkRanges(in, true, '.'));
    in.set("coc_zero_order_rate", "-1");  // a first-order run does not read it
    EXPECT_FALSE(checkRanges(in, false, '.'));
    in.cocFirstOrder = false;
    EXPECT_EQ(checkRanges(in, false, '.')->box, "txtCOCGamma");
}

// The window's simulation time is read in a transient simulation only: a steady state runs 100
// years, with or without a decaying source.
TEST(InputCheck, TheTimeIsReadInATransientSimulation)
{
    MainWindowInputs in = MainWindowInputs::defaults();
    in.set("txttime", "");
    in.ChkDecaySr = true;
    EXPECT_FALSE(checkInputs(in, false, '.'));
    in.opttrans = true;
    in.optsteady = false;
    EXPECT_EQ(checkInputs(in, false, '.')->box, "txttime");
}

}  // namespace
}  // namespace kestrava::testing
