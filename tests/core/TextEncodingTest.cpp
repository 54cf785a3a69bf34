// Text read in any of the encodings spreadsheet programs save becomes UTF-8 once. Reference
// values: the Windows-1252 and UTF-16 code charts (0xFC is ü, 0x80 the euro sign, 0x93/0x94 the
// curly double quotes).
#include "core/TextEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrava {
namespace {

struct EncodingCase {
    const char* name;
    std::string bytes;
    std::string utf8;
};

class TextToUtf8 : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextToUtf8, ConvertsOnceToValidUtf8)
{
    const std::string out = textToUtf8(GetParam().bytes);
    EXPECT_EQ(out, GetParam().utf8);
    EXPECT_TRUE(isValidUtf8(out));
    EXPECT_EQ(textToUtf8(out), out) << "converting again changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, TextToUtf8,
    ::testing::Values(
        EncodingCase{"Ascii", "3,Site\r\n", "3,Site\r\n"},
        EncodingCase{"Utf8", "M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
        EncodingCase{"Utf8WithMark", "\xEF\xBB\xBF" "3,Site", "3,Site"},
        EncodingCase{"Windows1252", "M\xFCller \x80 \x93q\x94", "M\xC3\xBCller \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
        EncodingCase{"Windows1252Unassigned", "\x81\x8D", "\xC2\x81\xC2\x8D"},
        EncodingCase{"Latin1Letters", "Caf\xE9 \xC0", "Caf\xC3\xA9 \xC3\x80"},
        EncodingCase{"TruncatedUtf8IsWindows1252", "ab\xC3", "ab\xC3\x83"},
        EncodingCase{"Utf16LittleEndian", std::string("\xFF\xFE" "3\0,\0\xFC\0", 8), "3,\xC3\xBC"},
        EncodingCase{"Utf16BigEndian", std::string("\xFE\xFF\0" "3\x20\xAC", 6), "3\xE2\x82\xAC"},
        EncodingCase{"Utf16SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        EncodingCase{"Utf16LoneSurrogate", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsValidUtf8, RefusesWhatXmlAndJsonReadersRefuse)
{
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain", true},           {"\xC3\xBC", true},         {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\xAF", false},       // overlong
        {"\xED\xA0\x80", false},   // a surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xFC", false},           {"\xE2\x82", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(EscapeInvalidUtf8, KeepsValidTextAndWritesOtherBytesAsHex)
{
    EXPECT_EQ(escapeInvalidUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(escapeInvalidUtf8("/data/caf\xE9/x"), "/data/caf\\xE9/x");
    EXPECT_EQ(escapeInvalidUtf8("\xE2\x82"), "\\xE2\\x82");
}

// UTF-16 saved without its mark reads as text with a zero byte between the characters: named
// for what it looks like. Text in the other encodings holds no zero bytes.
TEST(UnmarkedUtf16, SaysWhatTheBytesLookLike)
{
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::string_view> looksLike;
    } cases[] = {
        {"little-endian digits and letters", std::string("3\0,\0S\0i\0t\0e\0", 12), "UTF-16 (little-endian)"},
        {"big-endian digits and letters", std::string("\0" "3\0,\0S\0i\0t\0e", 12), "UTF-16 (big-endian)"},
        {"little-endian with an umlaut", std::string("M\0\xFC\0l\0l\0e\0r\0", 12), "UTF-16 (little-endian)"},
        {"marked: read as UTF-16", std::string("\xFF\xFE" "3\0,\0", 6), std::nullopt},
        {"UTF-8", "3,Site\r\n", std::nullopt},
        {"Windows-1252", "M\xFCller", std::nullopt},
        {"one character", std::string("3\0", 2), std::nullopt},
        {"a zero byte now and then", std::string("3,Site\0,a,b,c,d\r\n", 18), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unmarkedUtf16(c.bytes), c.looksLike) << c.name;
}

}  // namespace
}  // namespace kestrava
