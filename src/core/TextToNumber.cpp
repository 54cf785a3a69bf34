#include "core/TextToNumber.h"

#include "core/RunError.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrava {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> parseNumber(std::string_view text, char mark)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);

    // Validate the shape first, then hand a normalised copy to from_chars.
    std::string normal;
    normal.reserve(text.size());
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        normal += text[i++];
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == mark) {
        normal += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            normal += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            normal += text[i++];
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            normal += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the double range: an overflow for the caller to report; below it: zero. strtod
        // tells which (HUGE_VAL or a value at most the smallest subnormal).
        const double nearest = std::strtod(normal.c_str(), nullptr);
        value = std::isinf(nearest) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != normal.data() + normal.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double toDouble(std::string_view text, char mark)
{
    auto value = parseNumber(text, mark);
    if (!value)
        throw RunError(ErrorNumber::TypeMismatch);
    if (std::isinf(*value))
        throw RunError(ErrorNumber::Overflow);
    return *value;
}

float narrowToSingle(double value)
{
    float f = static_cast<float>(value);
    if (std::isinf(f) && !std::isnan(value))
        throw RunError(ErrorNumber::Overflow);
    return f;
}

float toSingle(std::string_view text, char mark)
{
    return narrowToSingle(toDouble(text, mark));
}

}  // namespace kestrava
