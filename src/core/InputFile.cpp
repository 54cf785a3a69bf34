/*
 * Reads a file the user names whole, using POSIX calls. Its type is checked by name and again on
 * the opened descriptor, and its size is bounded by the stat size and again while reading.
 * Refusals become RunErrors numbered 53, 75 or 321 by cause.
 */
#include "core/InputFile.h"

#include "core/RunError.h"
#include "core/TextEncoding.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrava {
namespace {

// Builds the text for error 75: the standard description, then the file's role, its path and the
// reason, separated by spaces.
RunError refused(const std::filesystem::path& file, std::string_view what, const std::string& why)
{
    return RunError(ErrorNumber::PathFileAccess,
                    standardDescription(75) + ": " + std::string(what) + " " + file.string() + " " + why);
}

// What a file of this type is, for a message; nothing for the kinds read (files and pipes).
const char* unreadableKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    if (S_ISREG(mode) || S_ISFIFO(mode))
        return nullptr;
    return "is not a file";
}

// Owns the opened descriptor so that every throw after the open still closes it; a negative value,
// from a failed open, is not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Whole mebibytes are shown as MB: 64 << 20 gives "64 MB", while 1000 gives "1000 bytes".
std::string sizeText(std::uintmax_t bytes)
{
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::string readInputFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string_view what)
{
    // The type is checked before opening (opening a device may already do something) and again
    // on what was opened, in case the name was pointed elsewhere meanwhile.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // ENOTDIR also counts as missing: a path that runs through a regular file, such as a/b
        // where a is a file, names nothing that exists.
        if (errno == ENOENT || errno == ENOTDIR)
            throw RunError(ErrorNumber::FileNotFound, standardDescription(53) + ": " + file.string());
        throw refused(file, what, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    if (const char* kind = unreadableKind(st.st_mode))
        throw refused(file, what, kind);
    // O_NOCTTY stops a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        throw refused(file, what, std::string("cannot be read (") + std::strerror(errno) + ")");
    if (const char* kind = unreadableKind(st.st_mode))
        throw refused(file, what, kind);
    const std::string tooLarge = "is larger than the " + sizeText(maxBytes) + " it may hold";
    // Only a regular file's size is known before reading; a pipe's limit is kept by the read loop
    // instead.
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw refused(file, what, tooLarge);

    std::string bytes;
    bytes.reserve(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            // A read interrupted by a signal is retried instead of being reported.
            if (errno == EINTR)
                continue;
            throw refused(file, what, std::string("cannot be read (") + std::strerror(errno) + ")");
        }
        // A file that grows while it is read, or a pipe, is bounded here.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            throw refused(file, what, tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // The check runs on the whole content, after the size limit has already held.
    if (const auto utf16 = unmarkedUtf16(bytes))
        throw RunError(ErrorNumber::InvalidFileFormat,
                       standardDescription(321) + ": " + std::string(what) + " " + file.string() + " looks like " +
                           std::string(*utf16) +
                           " text without a byte-order mark; save it as UTF-8, or as UTF-16 with its mark");
    return bytes;
}

}  // namespace kestrava
