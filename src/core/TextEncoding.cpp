/*
 * Converts input bytes to UTF-8, and checks or escapes UTF-8. textToUtf8 looks at a leading
 * byte-order mark first. A UTF-16 mark sends the rest to fromUtf16, and a UTF-8 mark is dropped.
 * What remains is kept if sequenceAt accepts every sequence, and is otherwise read as
 * Windows-1252. Every decoder writes through appendUtf8, and isValidUtf8 and escapeInvalidUtf8
 * share sequenceAt, so they agree on what is valid.
 */
#include "core/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrava {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Windows-1252 bytes 0x80..0x9F; the unassigned 0x81, 0x8D, 0x8F, 0x90, 0x9D keep their code
// points (as the Windows conversion does). 0xA0..0xFF are Latin-1, the code point of the byte.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks 1 to 4 bytes by the code point's size; e.g. 0xFC gives 0xC3 (0xC0 | 3) and 0xBC (0x80 |
// 0x3C).
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at text[i] (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF); 0 when the bytes there are not one.
std::size_t sequenceAt(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b = byte(i);
    if (b < 0x80)
        return 1;
    std::size_t n = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 fall to the error branch because they could only start overlong forms.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // Narrowing the second byte's range rejects overlong forms (E0, F0), surrogates (ED) and
        // code points above U+10FFFF (F4).
        if (b == 0xE0)
            low = 0xA0;
        if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off at the end of the text is never read past
    // it.
    if (i + n > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return n;
}

std::string fromWindows1252(std::string_view bytes)
{
    std::string out;
    // Reserves a quarter more, since bytes from 0x80 up take two or three bytes each.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t{b});
    }
    return out;
}

// UTF-16 after its mark; an unpaired surrogate or an odd last byte becomes U+FFFD.
std::string fromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<std::uint8_t>(bytes[i]), b = static_cast<std::uint8_t>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A high surrogate joins the next unit only when that unit is a complete low surrogate;
        // e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    // The loop leaves one byte over only when the count of bytes is odd.
    if (i < bytes.size())
        appendUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string textToUtf8(std::string_view bytes)
{
    // The UTF-8 mark is only removed; if the rest fails isValidUtf8, the bytes after the mark are
    // read as Windows-1252.
    if (bytes.starts_with(kUtf8Mark))
        bytes.remove_prefix(kUtf8Mark.size());
    else if (bytes.starts_with("\xFF\xFE"))
        return fromUtf16(bytes.substr(2), false);
    else if (bytes.starts_with("\xFE\xFF"))
        return fromUtf16(bytes.substr(2), true);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return fromWindows1252(bytes);
}

std::optional<std::string_view> unmarkedUtf16(std::string_view bytes)
{
    // Marked UTF-16 gives nothing here, as textToUtf8 decodes it.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return std::nullopt;
    // Text in UTF-8 or Windows-1252 holds no zero bytes; UTF-16 of Latin letters, digits and
    // punctuation holds one in every character.
    constexpr std::size_t kPairsLooked = 256;
    // At most 256 pairs (512 bytes) are looked at, whatever the length of the text.
    const std::size_t pairs = std::min(bytes.size() / 2, kPairsLooked);
    std::size_t zeroSecond = 0, zeroFirst = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool first = bytes[2 * i] == '\0', second = bytes[2 * i + 1] == '\0';
        // A pair whose only zero is its second byte counts toward little-endian, and one whose
        // only zero is its first byte counts toward big-endian; two zeros count for neither.
        zeroSecond += !first && second;
        zeroFirst += first && !second;
    }
    if (pairs < 2)
        return std::nullopt;
    // Three quarters of the pairs must fit one order; e.g. "AB" as 41 00 42 00 has 2 of 2, and 4·2
    // >= 3·2, so it is little-endian.
    if (4 * zeroSecond >= 3 * pairs)
        return "UTF-16 (little-endian)";
    if (4 * zeroFirst >= 3 * pairs)
        return "UTF-16 (big-endian)";
    return std::nullopt;
}

std::string escapeInvalidUtf8(std::string_view text)
{
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            const auto b = static_cast<std::uint8_t>(text[i++]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

}  // namespace kestrava
