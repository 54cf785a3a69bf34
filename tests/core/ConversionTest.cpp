// Text-to-number conversion of typed inputs, rounding with ties to even, and the failure report.
#include "core/Rounding.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>

namespace kestrava {
namespace {

// An empty optional means parseNumber rejects the text.
struct ParseCase {
    const char* text;
    std::optional<double> expected;
};

TEST(ParseNumber, AcceptsDecimalTextWithOptionalExponentAndBlanks)
{
    // Blanks around the number, a sign, and a missing integer or fraction part ("-.5", "+3.") are
    // accepted. An exponent mark with no digits, a lone ".", a second point or sign, or trailing
    // letters rejects the whole text. A comma is not a decimal mark by default.
    const ParseCase cases[] = {
        {"91.25", 91.25},  {" 1e7", 1e7},    {"1E7 ", 1e7},     {"-.5", -0.5},   {"+3.", 3.0},
        {"2E-3", 2e-3},    {"0.0001", 0.0001}, {"", std::nullopt}, {"   ", std::nullopt},
        {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"1e", std::nullopt}, {".", std::nullopt},
        {"12abc", std::nullopt}, {"--1", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.expected) << '"' << c.text << '"';
    // With ',' passed as the decimal mark, "1,5" reads as 1.5.
    EXPECT_EQ(parseNumber("1,5", ','), 1.5);
}

TEST(ToSingle, RoundsTheDoubleToTheNearestFloat)
{
    // The text is read as a double and narrowed to the nearest float, so it equals the float
    // literal of the same text.
    EXPECT_EQ(toSingle("0.0001"), 0.0001f);
    EXPECT_EQ(toSingle("2.26"), 2.26f);
    EXPECT_EQ(toDouble("1e7"), 10000000.0);
}

TEST(ToSingle, ReportsBlankAndNonNumericTextAsTypeMismatchAndHugeValuesAsOverflow)
{
    // 400 nines make a number near 1e400, above the largest double (about 1.8e308) with no
    // exponent written.
    const std::string manyDigits(400, '9');  // beyond the double range without an exponent
    const struct {
        const char* text;
        int number;
    } cases[] = {{"", 13}, {"abc", 13}, {"1e39", 6}, {"1e400", 6}, {manyDigits.c_str(), 6}};
    for (const auto& c : cases) {
        try {
            toSingle(c.text);
            ADD_FAILURE() << c.text << " converted";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), c.number) << c.text;
        }
    }
    // 1e39 fits a double, so only narrowing it to single overflows. An underflow such as 1e-400
    // becomes 0 with no error, and FLT_MAX narrows exactly.
    EXPECT_EQ(toDouble("1e39"), 1e39);
    EXPECT_EQ(toDouble("1e-400"), 0.0);
    EXPECT_THROW(narrowToSingle(1e39), RunError);
    EXPECT_EQ(narrowToSingle(FLT_MAX), FLT_MAX);
}

TEST(Rounding, TiesGoToTheEvenNeighbour)
{
    EXPECT_EQ(roundHalfEven(2.5), 2.0);
    EXPECT_EQ(roundHalfEven(3.5), 4.0);
    EXPECT_EQ(roundHalfEven(-2.5), -2.0);
    EXPECT_EQ(roundHalfEven(10.5), 10.0);
    EXPECT_EQ(roundHalfEven(11.5), 12.0);
    // The second argument is the number of decimals: 731.85 / 90 = 8.1316… rounds to 8.13, and
    // 529.2 / 90 = 5.88 rounds to 6.
    EXPECT_DOUBLE_EQ(roundHalfEven(731.85 / 90, 2), 8.13);
    EXPECT_EQ(roundHalfEven(529.2 / 90, 0), 6.0);
    // toInt16 rounds first: 32767.4 becomes 32767, which is still within 16 bits.
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toInt16(-32768), -32768);
}

TEST(Rounding, ConversionBeyondSixteenBitsIsAnOverflow)
{
    // 32767.5 rounds to the even 32768 and -32768.6 to -32769, both one past the 16-bit range, so
    // each is error 6.
    for (double v : {32767.5, 40000.0, -32768.6}) {
        try {
            toInt16(v);
            ADD_FAILURE() << v << " converted";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST(FailureMessage, AppendsTheAdviceForEachNumber)
{
    const struct {
        int number;
        const char* message;
    } cases[] = {
        {5, "Invalid procedure call or argument. Please check your inputs."},
        {6, "Overflow. Please check your inputs."},
        {11, "Division by zero. Please check your inputs. Possible error in the input file."},
        {13, "Type mismatch. Please check for blank inputs."},
        {53, "File not found. Please check and correct the input filename and try again."},
        {55, "File already open. Please close the program and open again."},
        {9, "Error Number: 9; Subscript out of range. Please close the program and open again."},
        {62, "Error Number: 62; Input past end of file. Please check the input file."},
        {75, "Error Number: 75; Path/File access error. Please check the file or folder named, then run again."},
    };
    // Numbers 5, 6, 11, 13, 53 and 55 get their description plus advice. Others, such as 9, 62 and
    // 75, are prefixed with "Error Number: N; ".
    for (const auto& c : cases)
        EXPECT_EQ(failureMessage(RunError(c.number, standardDescription(c.number))), c.message);
}

}  // namespace
}  // namespace kestrava
