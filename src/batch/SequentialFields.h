// Comma-separated fields read one after another, as the batch input file and output.txt are
// read: leading spaces skipped; a field ends at a comma or a line end (CR LF, LF or CR); a field
// in double quotes is text without its quotes and may hold commas (it cannot run past its line);
// two separators in a row give an empty field; line ends separate fields like commas, so the
// fields of a file form one stream.
//
// The reader works on a buffer held by the caller and never reads outside it.
#pragma once

#include "core/RunState.h"

#include <cstddef>
#include <concepts>
#include <string>
#include <string_view>

namespace kestrava {

struct SequentialField {
    enum class Kind { Empty, Quoted, Bare };
    Kind kind = Kind::Empty;
    std::string text;  // quoted: between the quotes; bare: without leading and trailing spaces
    int line = 0;      // line on which the field starts, from 1
    bool endsLine = false;  // ended by a line end or the end of the buffer, not by a comma

    bool isEmptyText() const { return text.empty(); }
};

class SequentialFieldReader {
public:
    explicit SequentialFieldReader(std::string_view buffer) : buffer_(buffer) {}
    // The buffer must outlive the reader: a temporary string is refused.
    template <typename S>
        requires std::same_as<S, std::string>
    explicit SequentialFieldReader(S&&) = delete;

    // The next field. RunError 62 (input past end of file) when no field is left.
    SequentialField next();

    // The rest of the current line as one text, its line end consumed. RunError 62 at the end
    // of the buffer.
    std::string restOfLine();

    // Line of the next character to be read, from 1.
    int line() const { return line_; }

private:
    bool atEnd() const { return pos_ >= buffer_.size(); }
    bool atLineEnd() const { return buffer_[pos_] == '\r' || buffer_[pos_] == '\n'; }
    void consumeLineEnd();

    std::string_view buffer_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool afterComma_ = false;  // a comma promises one more field, even at the end of the buffer
};

// A dataset label as its field gives it, in the batch input and in output.txt alike: a quoted
// field is text, a bare field a number when it is one within the double range, and text as
// written otherwise ("1e999" stays a label, never an infinite number).
FieldValue labelOf(const SequentialField& field);

}  // namespace kestrava
