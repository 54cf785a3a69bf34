#include "core/ReplacementFile.h"

#include "core/RunError.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kestrava {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".tmp";

// A name beside the target that no other writer of this process or another one picks, hidden so
// that a folder listing shows only finished outputs: ".NAME.PID-N.tmp".
fs::path temporaryBeside(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    std::string name(1, '.');
    name += target.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    name += kSuffix;
    return target.parent_path() / name;
}

RunError accessError(const fs::path& file, std::string_view why)
{
    return RunError(ErrorNumber::PathFileAccess,
                    standardDescription(75) + ": cannot replace " + file.string() + " (" + std::string(why) + ")");
}

// A target the program may rename a new version over: absent, a link (the link is replaced, not
// what it points at) or a regular file the user can write. A rename would silently replace a file
// the user made read-only, so that is refused.
void checkReplaceable(const fs::path& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0)
        return;
    if (S_ISREG(st.st_mode) && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw accessError(target, "it is read-only; make it writable or remove it, then run again");
}

// The process number of a temporary file's name ".NAME.PID-N.tmp"; 0 when the name has another form.
pid_t ownerOf(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix))
        return 0;
    name.remove_suffix(kSuffix.size());
    const auto dash = name.rfind('-');
    const auto dot = name.rfind('.', dash);
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot == 0)
        return 0;
    unsigned counter = 0;
    const std::string_view counterText = name.substr(dash + 1);
    if (counterText.empty() || std::from_chars(counterText.data(), counterText.data() + counterText.size(), counter).ptr !=
                                   counterText.data() + counterText.size())
        return 0;
    pid_t pid = 0;
    const std::string_view pidText = name.substr(dot + 1, dash - dot - 1);
    if (pidText.empty() || std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ptr !=
                               pidText.data() + pidText.size())
        return 0;
    return pid > 0 ? pid : 0;
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)), temporary_(temporaryBeside(target_))
{
    checkReplaceable(target_);
}

ReplacementFile::~ReplacementFile()
{
    if (!committed_) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

void ReplacementFile::commit()
{
    checkReplaceable(target_);
    if (fs::is_directory(fs::symlink_status(target_)))
        throw accessError(target_, "it is a folder");
    std::error_code renamed;
    fs::rename(temporary_, target_, renamed);
    if (renamed)
        throw accessError(target_, renamed.message());
    committed_ = true;
}

void removeStaleTemporaries(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = ownerOf(it->path().filename().native());
        if (pid != 0 && pid != ::getpid() && !processRuns(pid) && it->is_regular_file(ec)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace kestrava
