#include "core/NumberFormat.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrava {
namespace {

std::atomic<char> gDecimalMark{'.'};

// A finite value as sign, 15 significant digits and the power of ten of the last digit:
// |value| = digits × 10^lastExponent.
struct Digits15 {
    bool negative = false;
    std::string digits;  // 15 digits, or empty for zero
    int lastExponent = 0;
};

Digits15 takeDigits(double value)
{
    Digits15 d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // "d.dddddddddddddde±XX", correctly rounded as printf's %.14e gives it, without its
    // multiple-precision path (a number format costs a fraction of a microsecond, not several).
    char buf[40];
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    (void)ec;  // 40 characters hold any double in this form
    std::string s(buf, end);
#else
    // The WebAssembly toolchain's library has no floating-point to_chars; its printf rounds %.14e
    // correctly too (exact digits, ties to even).
    const int n = std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string s(buf, static_cast<std::size_t>(n));
#endif
    auto ePos = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    d.lastExponent = std::atoi(s.c_str() + ePos + 1) - 14;
    return d;
}

// |value| × 10^decimals rounded to an integer, halves away from zero, as a digit string without
// leading zeros ("0" for zero).
std::string scaledInteger(const Digits15& d, int decimals)
{
    if (d.digits.empty())
        return "0";
    int shift = d.lastExponent + decimals;
    if (shift >= 0)
        return d.digits + std::string(static_cast<std::size_t>(shift), '0');
    int drop = -shift;
    int keep = static_cast<int>(d.digits.size()) - drop;
    if (keep < 0)
        return "0";
    std::string kept = keep > 0 ? d.digits.substr(0, static_cast<std::size_t>(keep)) : std::string();
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    auto first = kept.find_first_not_of('0');
    return first == std::string::npos ? "0" : kept.substr(first);
}

// Power of ten of the leading digit.
int leadingExponent(const Digits15& d)
{
    return d.lastExponent + static_cast<int>(d.digits.size()) - 1;
}

// `significant` digits of |value| rounded half away, with the power of ten of the first of them.
std::pair<std::string, int> significantDigits(const Digits15& d, int significant)
{
    int exponent = leadingExponent(d);
    std::string n = scaledInteger(d, significant - 1 - exponent);
    if (static_cast<int>(n.size()) > significant) {  // 9.995 -> 10.0
        n.pop_back();
        ++exponent;
    }
    return {n, exponent};
}

std::string exponentText(int exponent)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return buf;
}

std::string withDecimals(const std::string& scaled, int decimals, char mark, char group)
{
    std::string n = scaled;
    if (static_cast<int>(n.size()) <= decimals)
        n.insert(0, static_cast<std::size_t>(decimals + 1) - n.size(), '0');
    std::string integer = n.substr(0, n.size() - static_cast<std::size_t>(decimals));
    std::string fraction = n.substr(n.size() - static_cast<std::size_t>(decimals));
    if (group) {
        std::string grouped;
        for (std::size_t i = 0; i < integer.size(); ++i) {
            if (i > 0 && (integer.size() - i) % 3 == 0)
                grouped += group;
            grouped += integer[i];
        }
        integer = grouped;
    }
    return decimals > 0 ? integer + mark + fraction : integer;
}

std::string signOf(const Digits15& d, const std::string& magnitude)
{
    bool zero = magnitude.find_first_not_of("0.,E+-") == std::string::npos;
    return d.negative && !zero ? "-" + magnitude : magnitude;
}

std::string nonFinite(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

std::string fixedWithGrouping(double value, char mark, char group)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Digits15 d = takeDigits(value);
    return signOf(d, withDecimals(scaledInteger(d, 2), 2, mark, group));
}

// General format with at most `significant` digits; exponent form when the integer part needs
// more digits than that, or below 1E-04.
std::string general(double value, int significant, char mark)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Digits15 d = takeDigits(value);
    if (d.digits.empty())
        return "0";
    auto [n, exponent] = significantDigits(d, significant);
    auto last = n.find_last_not_of('0');
    n.erase(last + 1);
    std::string text;
    if (exponent >= significant || exponent < -4) {
        text = n.substr(0, 1);
        if (n.size() > 1) {
            text += mark;
            text.append(n, 1);
        }
        text += 'E';
        text.append(exponentText(exponent));
    } else if (exponent < 0) {
        text = std::string("0") + mark + std::string(static_cast<std::size_t>(-exponent - 1), '0') + n;
    } else {
        auto integerDigits = static_cast<std::size_t>(exponent + 1);
        if (n.size() <= integerDigits)
            text = n + std::string(integerDigits - n.size(), '0');
        else
            text = n.substr(0, integerDigits) + mark + n.substr(integerDigits);
    }
    return d.negative ? "-" + text : text;
}

}  // namespace

char decimalMark() { return gDecimalMark.load(); }

void setDecimalMark(char mark) { gDecimalMark.store(mark); }

std::string formatScientific(double value, char mark)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Digits15 d = takeDigits(value);
    if (d.digits.empty())
        return std::string("0") + mark + "00E+00";
    auto [n, exponent] = significantDigits(d, 3);
    std::string text = n.substr(0, 1) + mark + n.substr(1) + "E" + exponentText(exponent);
    return d.negative ? "-" + text : text;
}

std::string formatFixed(double value, char mark)
{
    return fixedWithGrouping(value, mark, '\0');
}

std::string formatStandard(double value, char mark)
{
    return fixedWithGrouping(value, mark, mark == ',' ? '.' : ',');
}

std::string formatGeneral(float value, char mark)
{
    return general(static_cast<double>(value), 7, mark);
}

std::string formatGeneral(double value, char mark)
{
    return general(value, 15, mark);
}

namespace {

std::string shortestText(double value)
{
    char buf[40];  // the longest shortest form of a double is 24 characters
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, end);
#else
    // Without floating-point to_chars (the WebAssembly toolchain): the fewest correctly rounded
    // significant digits that read back to the value, in to_chars' shorter of the plain and the
    // exponent form.
    if (!std::isfinite(value) || value == 0) {
        const int n = std::snprintf(buf, sizeof buf, "%g", value);
        return std::string(buf, static_cast<std::size_t>(n));
    }
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    const std::string scientific(buf);
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, digits - 1 - exponent), value);
    std::string plain(buf);
    return plain.size() <= scientific.size() ? plain : scientific;
#endif
}

}  // namespace

std::string formatShortest(double value, char mark)
{
    std::string text = shortestText(value);
    std::replace(text.begin(), text.end(), '.', mark);
    return text;
}

std::string formatShortest(double value, const std::function<bool(const std::string& text)>& readsBack, char mark)
{
    std::string text;
    for (int digits = 1; digits <= 17; ++digits) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        text = buf;
        std::replace(text.begin(), text.end(), '.', mark);
        if (readsBack(text))
            break;
    }
    return text;
}

}  // namespace kestrava
