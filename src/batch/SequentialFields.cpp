/*
 * Splits a caller's buffer into fields using a position `pos_`, a line count `line_` and
 * `afterComma_`. `next` skips leading spaces, reads a quoted or bare field, then consumes the
 * comma or line end after it. `restOfLine` takes the rest of a line unparsed, and `labelOf` turns
 * a field into a label value.
 */
#include "batch/SequentialFields.h"

#include "core/RunError.h"
#include "core/TextToNumber.h"

#include <cmath>
#include <optional>

namespace kestrava {

void SequentialFieldReader::consumeLineEnd()
{
    // CR LF counts as one line end; a lone CR or LF moves on one character. Either way the line
    // count goes up by one.
    if (buffer_[pos_] == '\r' && pos_ + 1 < buffer_.size() && buffer_[pos_ + 1] == '\n')
        ++pos_;
    ++pos_;
    ++line_;
}

SequentialField SequentialFieldReader::next()
{
    while (!atEnd() && buffer_[pos_] == ' ')
        ++pos_;
    // At the end of the buffer a field is still given when a comma came last: "a," gives "a" and
    // then one empty field.
    if (atEnd() && !afterComma_)
        throw RunError(ErrorNumber::InputPastEndOfFile);

    SequentialField field;
    field.line = line_;
    if (!atEnd() && buffer_[pos_] == '"') {
        field.kind = SequentialField::Kind::Quoted;
        std::size_t start = ++pos_;
        // An unclosed quote ends the field at the line end rather than running into the next line.
        while (!atEnd() && buffer_[pos_] != '"' && !atLineEnd())
            ++pos_;
        field.text.assign(buffer_.substr(start, pos_ - start));
        if (!atEnd() && buffer_[pos_] == '"')
            ++pos_;
        // Whatever follows the closing quote up to the separator belongs to no field.
        while (!atEnd() && buffer_[pos_] != ',' && !atLineEnd())
            ++pos_;
    } else {
        std::size_t start = pos_;
        while (!atEnd() && buffer_[pos_] != ',' && !atLineEnd())
            ++pos_;
        std::string_view text = buffer_.substr(start, pos_ - start);
        // Trailing spaces are trimmed, so a field of only spaces is Empty.
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        field.text.assign(text);
        field.kind = text.empty() ? SequentialField::Kind::Empty : SequentialField::Kind::Bare;
    }

    // The end of the buffer ends the line and clears `afterComma_`, so the next call throws 62.
    if (atEnd()) {
        field.endsLine = true;
        afterComma_ = false;
    } else if (buffer_[pos_] == ',') {
        ++pos_;
        afterComma_ = true;
    } else {
        consumeLineEnd();
        field.endsLine = true;
        afterComma_ = false;
    }
    return field;
}

std::string SequentialFieldReader::restOfLine()
{
    if (atEnd()) {
        // After a final comma, one empty rest is given before the reader reports the end.
        if (!afterComma_)
            throw RunError(ErrorNumber::InputPastEndOfFile);
        afterComma_ = false;
        return {};
    }
    std::size_t start = pos_;
    while (!atEnd() && !atLineEnd())
        ++pos_;
    std::string text(buffer_.substr(start, pos_ - start));
    if (!atEnd())
        consumeLineEnd();
    afterComma_ = false;
    return text;
}

FieldValue labelOf(const SequentialField& field)
{
    switch (field.kind) {
    case SequentialField::Kind::Empty: return FieldValue::empty();
    case SequentialField::Kind::Quoted: return FieldValue::ofText(field.text);
    case SequentialField::Kind::Bare: break;
    }
    // A bare field is a number when it parses finite, e.g. "12" gives 12; otherwise it stays text
    // as written.
    const std::optional<double> number = parseNumber(field.text);
    if (number && std::isfinite(*number))
        return FieldValue::ofNumber(*number);
    return FieldValue::ofText(field.text);
}

}  // namespace kestrava
