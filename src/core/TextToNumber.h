// Text-to-number conversion of typed inputs and batch fields.
//
// Accepted: optional leading and trailing blanks, a sign, digits with at most one decimal mark,
// and an optional exponent (E or e, a sign, digits): "91.25", " 1e7", "-.5", "3.", "2E-3".
// Anything else, the empty text included, is a type mismatch (RunError 13).
#pragma once

#include <optional>
#include <string_view>

namespace kestrava {

// The number a text denotes, or nothing when it is not a number.
std::optional<double> parseNumber(std::string_view text, char mark = '.');

// A typed input in double precision (the domain length). RunError 13 on a non-number.
double toDouble(std::string_view text, char mark = '.');

// A typed input in single precision: the text is read as a double and rounded to the nearest
// float. RunError 13 on a non-number, RunError 6 when it is beyond the single-precision range.
float toSingle(std::string_view text, char mark = '.');

// A double narrowed to single precision; RunError 6 when it is beyond the single range.
float narrowToSingle(double value);

}  // namespace kestrava
