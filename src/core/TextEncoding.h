// Text enters the program as UTF-8, converted once where it is read: a batch file saved by a
// spreadsheet program may be UTF-8 (with or without a byte-order mark), UTF-16 with its mark, or
// Windows-1252 (Latin-1 labels such as "Müller"). Everything inside, and every workbook, results
// file and JSON record written, is valid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

bool isValidUtf8(std::string_view text);

// The text as UTF-8 without a byte-order mark: UTF-8 when it is valid UTF-8, UTF-16 when it starts
// with a UTF-16 mark, otherwise Windows-1252 (whose five unassigned bytes keep their code points).
std::string textToUtf8(std::string_view bytes);

// What UTF-16 text saved without its byte-order mark looks like: "UTF-16 (little-endian)" or
// "UTF-16 (big-endian)" when most of the first characters are a letter and a zero byte, as Latin
// text in UTF-16 is; nothing otherwise (also for UTF-16 with its mark, which textToUtf8 reads).
std::optional<std::string_view> unmarkedUtf16(std::string_view bytes);

// Valid UTF-8 kept; each byte of an invalid sequence written as the four characters \xNN, so
// that a file name in another encoding stays recognisable (in JSON, in messages).
std::string escapeInvalidUtf8(std::string_view text);

}  // namespace kestrava
