#include "core/TextToNumber.h"

#include "core/RunError.h"

#include <algorithm>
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

// std::from_chars of a checked number text; where the C++ library has no floating-point
// from_chars (the WebAssembly toolchain's), strtod, which also rounds correctly and which reads
// in the "C" locale there (the only one it has). Out of range as from_chars reports it: a
// result of zero or infinity from a text that is neither.
std::from_chars_result readDouble(const std::string& normal, double& value)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(normal.data(), normal.data() + normal.size(), value);
#else
    char* end = nullptr;
    const double read = std::strtod(normal.c_str(), &end);
    const bool zeroText = normal.find_first_of("123456789") == std::string::npos ||
                          normal.find_first_of("123456789") > normal.find_first_of("eE");
    if (std::isinf(read) || (read == 0 && !zeroText))
        return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc()};
#endif
}

// The power of ten of the first significant digit of a checked number text "ddd.ddde±ddd" (the
// exponent saturated far beyond the double range); 0 when every digit is 0.
long long decimalMagnitude(std::string_view normal)
{
    const std::size_t e = std::min(normal.find('e'), normal.size());
    const std::string_view mantissa = normal.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0;
    long long magnitude = first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    long long exponent = 0;
    bool negative = false;
    for (std::size_t i = e + 1; i < normal.size(); ++i) {
        if (normal[i] == '-')
            negative = true;
        else if (isDigit(normal[i]))
            exponent = std::min<long long>(exponent * 10 + (normal[i] - '0'), 1'000'000'000'000LL);
    }
    return magnitude + (negative ? -exponent : exponent);
}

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
    auto [end, ec] = readDouble(normal, value);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the double range: an overflow for the caller to report; below it: zero. The
        // decimal magnitude tells which, in every locale (strtod would read "1.5e400" as 1 under
        // a decimal comma).
        value = decimalMagnitude(normal) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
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
