// Number formats as a spreadsheet program shows them: the value taken at 15 significant digits,
// the shown digits rounded half away from zero. Expected texts come from the program's worked
// examples (1.46E+01, 5.38E-03, "123400 (or, 1.23E+05) sft = 2.83 acre", 1.234568E+07) and from
// what a spreadsheet shows for the same value and format.
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace kestrava {
namespace {

struct FormatCase {
    const char* name;
    std::function<std::string()> format;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, ShowsTheExpectedText)
{
    EXPECT_EQ(GetParam().format(), GetParam().expected);
}

const FormatCase kCases[] = {
    {"sci_concentration", [] { return formatScientific(14.5689); }, "1.46E+01"},
    {"sci_small", [] { return formatScientific(0.00537624); }, "5.38E-03"},
    {"sci_zero", [] { return formatScientific(0.0); }, "0.00E+00"},
    {"sci_tie_goes_up", [] { return formatScientific(174500.0); }, "1.75E+05"},
    {"sci_tie_goes_up_2", [] { return formatScientific(6945000.0); }, "6.95E+06"},
    {"sci_carry_into_exponent", [] { return formatScientific(9.995); }, "1.00E+01"},
    {"sci_negative", [] { return formatScientific(-0.12345); }, "-1.23E-01"},
    {"sci_three_digit_exponent", [] { return formatScientific(1.5e-120); }, "1.50E-120"},
    {"sci_area", [] { return formatScientific(123400.0); }, "1.23E+05"},
    {"fixed_acres", [] { return formatFixed(123400.0 / 43560); }, "2.83"},
    {"fixed_tie_goes_up", [] { return formatFixed(0.125); }, "0.13"},
    {"fixed_zero", [] { return formatFixed(0.0); }, "0.00"},
    {"fixed_one_acre", [] { return formatFixed(43560.0 / 43560); }, "1.00"},
    {"fixed_no_grouping", [] { return formatFixed(1234567.891); }, "1234567.89"},
    {"fixed_below_half_cent", [] { return formatFixed(0.004); }, "0.00"},
    {"fixed_negative_rounds_to_zero", [] { return formatFixed(-0.001); }, "0.00"},
    {"standard_length", [] { return formatStandard(1234.0); }, "1,234.00"},
    {"standard_small", [] { return formatStandard(198.0); }, "198.00"},
    {"standard_millions", [] { return formatStandard(1234567.0); }, "1,234,567.00"},
    {"standard_comma_locale", [] { return formatStandard(1234.5, ','); }, "1.234,50"},
    {"general_single_whole", [] { return formatGeneral(100.0f); }, "100"},
    {"general_single_zero", [] { return formatGeneral(0.0f); }, "0"},
    {"general_single_half", [] { return formatGeneral(12.5f); }, "12.5"},
    {"general_single_tenth", [] { return formatGeneral(0.1f); }, "0.1"},
    {"general_single_seven_digits", [] { return formatGeneral(9999999.0f); }, "9999999"},
    {"general_single_exponent_from_1e7", [] { return formatGeneral(10000000.0f); }, "1E+07"},
    {"general_single_tie_up", [] { return formatGeneral(12345665.0f); }, "1.234567E+07"},
    {"general_single_area", [] { return formatGeneral(54321.5f); }, "54321.5"},
    {"general_single_small", [] { return formatGeneral(0.0001f); }, "0.0001"},
    {"general_single_tiny", [] { return formatGeneral(0.00001f); }, "1E-05"},
    {"general_single_negative", [] { return formatGeneral(-2.5f); }, "-2.5"},
    {"general_single_comma_locale", [] { return formatGeneral(12.5f, ','); }, "12,5"},
    {"general_double_spacing", [] { return formatGeneral(8.13); }, "8.13"},
    {"general_double_fifteen_digits", [] { return formatGeneral(0.1 + 0.2); }, "0.3"},
    {"general_double_long", [] { return formatGeneral(123456789012345.0); }, "123456789012345"},
    {"general_double_exponent", [] { return formatGeneral(1234567890123456.0); }, "1.23456789012346E+15"},
    {"shortest_round_trip", [] { return formatShortest(0.1 + 0.2, '.'); }, "0.30000000000000004"},
    {"shortest_short", [] { return formatShortest(4.572, '.'); }, "4.572"},
    {"shortest_tiny", [] { return formatShortest(1e-300, '.'); }, "1e-300"},
    {"shortest_comma_locale", [] { return formatShortest(12.5, ','); }, "12,5"},
    // The shortest text a reader accepts: here, reading back the same single-precision value.
    {"shortest_single", [] { return formatShortest(double(175.2f), [](const std::string& t) { return std::stof(t) == 175.2f; }, '.'); }, "175.2"},
    {"shortest_single_tiny", [] { return formatShortest(double(3e-6f), [](const std::string& t) { return std::stof(t) == 3e-6f; }, '.'); }, "3e-06"},
    {"shortest_nothing_accepted", [] { return formatShortest(0.1, [](const std::string&) { return false; }, '.'); }, "0.10000000000000001"},
};

INSTANTIATE_TEST_SUITE_P(Formats, NumberFormatTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalMark, FollowsTheFrontEndSetting)
{
    setDecimalMark(',');
    EXPECT_EQ(formatScientific(14.5689), "1,46E+01");
    setDecimalMark('.');
    EXPECT_EQ(formatScientific(14.5689), "1.46E+01");
}

// The 15 significant digits every format starts from are those of the C library's printf,
// correctly rounded, over the whole double range (random bit patterns: subnormals, powers of ten,
// halfway cases at the 15th digit among them): the general format with 15 digits is printf's
// %.15g with an upper-case exponent.
TEST(SignificantDigits, AreThoseOfPrintf)
{
    std::mt19937_64 random(17);
    auto check = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15G", v);
        ASSERT_EQ(formatGeneral(v, '.'), buf) << std::hexfloat << v;
    };
    for (double v : {1e15, 999999999999999.5, 1e-4, 9.99999999999999e-5, 0.5e-323, 1.7976931348623157e308, 0.125,
                     123456789012345.5, 2.5e-310, -7.0000000000000005e-3})
        check(v);
    for (int k = 0; k < 1000000; ++k) {
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v))
            check(v);
    }
}

}  // namespace
}  // namespace kestrava
