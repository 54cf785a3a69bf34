// The sequential-field rules of the batch input file and output.txt.
#include "batch/SequentialFields.h"
#include "core/RunError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrava {
namespace {

using Kind = SequentialField::Kind;

// Holds one field as the reader should return it: its kind, its text, the line it lies on (counted
// from 1), and whether it is the last field on that line.
struct Expected {
    Kind kind;
    std::string text;
    int line;
    bool endsLine;
};

struct FieldCase {
    const char* name;
    std::string input;
    // Two inputs show that a line end closing the last field adds nothing: "1,2\r\n" has two
    // fields. "EmptyBuffer" has none, so its very first read must already fail.
    std::vector<Expected> fields;  // every field of the input; one more read is input past the end
};

// Gives gtest the case's name to print instead of its input bytes.
std::ostream& operator<<(std::ostream& os, const FieldCase& c) { return os << c.name; }

class FieldRules : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldRules, ReadsTheFieldsAndThenReportsInputPastTheEnd)
{
    const FieldCase& c = GetParam();
    SequentialFieldReader reader(c.input);
    // Reads exactly as many fields as are listed and compares all four members of each. The trace
    // gives the 1-based field number, so a failure points at the field that differed.
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i + 1));
        SequentialField f = reader.next();
        EXPECT_EQ(f.kind, c.fields[i].kind);
        EXPECT_EQ(f.text, c.fields[i].text);
        EXPECT_EQ(f.line, c.fields[i].line);
        EXPECT_EQ(f.endsLine, c.fields[i].endsLine);
    }
    // Once the listed fields are used up, one more next() must throw RunError 62 (input past end
    // of file) rather than return an Empty field.
    try {
        reader.next();
        ADD_FAILURE() << "no RunError past the last field";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 62);
    }
}

// From the cases: leading blanks are skipped and trailing blanks trimmed from bare text. Quoted
// text keeps its commas and blanks, and whatever follows the closing quote up to the comma is
// dropped. CR, LF and CR LF each end one line, and an unclosed quote ends there too. A comma with
// nothing after it before a line end or the buffer's end yields an Empty field.
INSTANTIATE_TEST_SUITE_P(
    Batch, FieldRules,
    ::testing::Values(
        FieldCase{"LeadingSpacesSkipped", "   12,  abc", {{Kind::Bare, "12", 1, false}, {Kind::Bare, "abc", 1, true}}},
        FieldCase{"TrailingSpacesOfBareText", "Site 3  ,4", {{Kind::Bare, "Site 3", 1, false}, {Kind::Bare, "4", 1, true}}},
        FieldCase{"QuotedTextKeepsCommasAndSpaces",
                  "\" Main St, Site 2 \",5",
                  {{Kind::Quoted, " Main St, Site 2 ", 1, false}, {Kind::Bare, "5", 1, true}}},
        FieldCase{"TextAfterClosingQuoteBelongsToNoField",
                  "\"ab\"cd,e",
                  {{Kind::Quoted, "ab", 1, false}, {Kind::Bare, "e", 1, true}}},
        FieldCase{"UnclosedQuoteEndsAtLineEnd",
                  "\"ab\r\ncd",
                  {{Kind::Quoted, "ab", 1, true}, {Kind::Bare, "cd", 2, true}}},
        FieldCase{"CrLfLfAndCrEndLines",
                  "1\r\n2\n3\r4",
                  {{Kind::Bare, "1", 1, true}, {Kind::Bare, "2", 2, true}, {Kind::Bare, "3", 3, true},
                   {Kind::Bare, "4", 4, true}}},
        FieldCase{"LineEndAfterLastFieldIsNoExtraField", "1,2\r\n", {{Kind::Bare, "1", 1, false}, {Kind::Bare, "2", 1, true}}},
        FieldCase{"TwoSeparatorsGiveAnEmptyField",
                  "1,,3",
                  {{Kind::Bare, "1", 1, false}, {Kind::Empty, "", 1, false}, {Kind::Bare, "3", 1, true}}},
        FieldCase{"CommaBeforeLineEndGivesAnEmptyField",
                  "1,\r\n2",
                  {{Kind::Bare, "1", 1, false}, {Kind::Empty, "", 1, true}, {Kind::Bare, "2", 2, true}}},
        FieldCase{"CommaAtEndOfBufferGivesAnEmptyField", "1,", {{Kind::Bare, "1", 1, false}, {Kind::Empty, "", 1, true}}},
        FieldCase{"BlankLineIsAnEmptyField",
                  "1\r\n\r\n2",
                  {{Kind::Bare, "1", 1, true}, {Kind::Empty, "", 2, true}, {Kind::Bare, "2", 3, true}}},
        FieldCase{"SpacesOnlyAreEmpty", "  ,  ", {{Kind::Empty, "", 1, false}, {Kind::Empty, "", 1, true}}},
        FieldCase{"QuotedEmptyText", "\"\",x", {{Kind::Quoted, "", 1, false}, {Kind::Bare, "x", 1, true}}},
        FieldCase{"EmptyBuffer", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// restOfLine returns the raw remainder of the current line after the comma, quotes and commas
// included, and moves on to the next line, so line() reads 2 afterwards.
TEST(RestOfLine, TakesTheLineFromBehindTheSeparator)
{
    SequentialFieldReader reader("3,Label,\"K, ft/yr\"\r\nnext");
    EXPECT_EQ(reader.next().text, "3");
    EXPECT_EQ(reader.restOfLine(), "Label,\"K, ft/yr\"");
    EXPECT_EQ(reader.line(), 2);
    EXPECT_EQ(reader.next().text, "next");
}

TEST(RestOfLine, AfterALineEndTakesTheWholeNextLine)
{
    SequentialFieldReader reader("3\nLabel,K\n1");
    EXPECT_TRUE(reader.next().endsLine);
    EXPECT_EQ(reader.restOfLine(), "Label,K");
    EXPECT_EQ(reader.next().line, 3);
}

// "3\r\n" leaves nothing once its field is read, so restOfLine throws 62 rather than returning an
// empty line.
TEST(RestOfLine, AtTheEndOfTheBufferIsInputPastTheEnd)
{
    SequentialFieldReader reader("3\r\n");
    reader.next();
    try {
        reader.restOfLine();
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 62);
    }
}

}  // namespace
}  // namespace kestrava
