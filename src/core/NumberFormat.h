// The number-to-text conversions the program shows: one unit, used for every message, label,
// status text and results-file field.
//
// Rounding: the value is first taken at 15 significant digits and the digits shown are then
// rounded half away from zero, as a spreadsheet program shows the same value and format
// (174500 -> "1.75E+05", 9.995 -> "1.00E+01", 0.125 in Fixed -> "0.13").
#pragma once

#include <functional>
#include <string>

namespace kestrava {

// The decimal mark of the user's locale; '.' unless a front end sets another. The results file
// and the command line always use '.'.
char decimalMark();
void setDecimalMark(char mark);

// One digit, the decimal mark, two decimals, "E", the exponent's sign, at least two exponent
// digits: 14.5689 -> "1.46E+01", 0.00537624 -> "5.38E-03", 0 -> "0.00E+00".
std::string formatScientific(double value, char mark = decimalMark());

// At least one digit before the mark and exactly two after, no grouping: 2.8329 -> "2.83".
std::string formatFixed(double value, char mark = decimalMark());

// Thousands grouped with commas, two decimals: 1234 -> "1,234.00".
std::string formatStandard(double value, char mark = decimalMark());

// The plain conversion of a number to text: no grouping, no trailing zeros, at most 7
// significant digits for a single-precision value and 15 for a double, in exponent form
// (1.234568E+07) when the integer part needs more digits than that, and for magnitudes
// below 0.0001 (1E-05).
std::string formatGeneral(float value, char mark = decimalMark());
std::string formatGeneral(double value, char mark = decimalMark());

// The shortest text that reads back to the same double (0.1 -> "0.1", 1e-300 -> "1e-300"), for
// values that must round-trip exactly: drawn inputs, the uncertainty tables.
std::string formatShortest(double value, char mark = decimalMark());

// The shortest text of `value` (1 to 17 significant digits, as printf's %g writes them, with the
// decimal mark) that `readsBack` accepts: a value that is read back through single precision or
// a conversion of units written with the digits it has (175.2 ft/yr, not 1.75E+02 or
// 175.199997). The 17-digit text when none shorter is accepted.
std::string formatShortest(double value, const std::function<bool(const std::string& text)>& readsBack,
                           char mark = decimalMark());

}  // namespace kestrava
