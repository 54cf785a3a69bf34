// Files a user names as input (batch files, project files) are read whole, so a name that points
// at something no file of ours can be (a folder, a device such as /dev/zero, a file of gigabytes)
// is refused by its name before it is read, and reading never grows beyond a known size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrava {

// The largest batch file read: 32,567 datasets of 21 fields take a few megabytes.
inline constexpr std::uintmax_t kMaxBatchFileBytes = std::uintmax_t{64} << 20;
// The largest project file read: the inputs and the uncertainty section take a few kilobytes.
inline constexpr std::uintmax_t kMaxProjectFileBytes = std::uintmax_t{16} << 20;

// The bytes of a regular file (or of a pipe, as a shell's `<(...)` gives) of at most `maxBytes`.
// `what` names the file's role in messages ("the batch file"). RunError 53 when it does not
// exist; 75 when it is a folder, a device or a socket, cannot be read or holds more than
// `maxBytes`; 321 when its text is UTF-16 without a byte-order mark (which would otherwise read
// as text with a zero byte between the characters).
std::string readInputFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string_view what);

}  // namespace kestrava
