#include "core/ReplacementFile.h"

#include "core/RunError.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <csignal>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kestrava {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".tmp";
// Names tried before giving up when each is taken (by another writer, or by something planted).
constexpr int kNameAttempts = 1000;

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

// Creates `name` beside `target` as its temporary file and returns its descriptor: exclusively
// and never through a link, so nothing planted at the name receives the output; a name that is
// taken makes it try the next one.
int createTemporary(const fs::path& target, fs::path& name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = temporaryBeside(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throw accessError(target, "cannot create its temporary file " + name.string() + ": " + std::strerror(errno));
    }
    throw accessError(target, "every name tried for its temporary file is taken");
}

// Something (a file, a link, a folder) is at `path`.
bool present(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The previous `target` kept under a temporary name while a set is renamed (a hard link, so the
// target stays in place; renamed aside where the file system has no hard links); empty when
// there is no previous file.
fs::path keepPrevious(const fs::path& target)
{
    if (!present(target))
        return {};
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path name = temporaryBeside(target);
        if (::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, name.c_str(), 0) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if ((errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) && !present(name) &&
            ::rename(target.c_str(), name.c_str()) == 0)
            return name;
        throw accessError(target, std::string("cannot keep the previous file while the set is replaced: ") +
                                      std::strerror(errno));
    }
    throw accessError(target, "every name tried for keeping the previous file is taken");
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

ReplacementFile::ReplacementFile(fs::path target, ReplacementSet* set) : target_(std::move(target)), set_(set)
{
    // A member joins first, so that a set that fails here still names it among its files.
    if (set_)
        member_ = set_->join(target_, {});
    try {
        checkReplaceable(target_);
        descriptor_ = createTemporary(target_, temporary_);
    } catch (const RunError&) {
        if (set_)
            set_->abandon(member_);
        throw;
    }
    if (set_)
        set_->members_[member_].temporary = temporary_;
    const fs::path self = "/proc/self/fd/" + std::to_string(descriptor_);
    std::error_code ec;
    writable_ = fs::exists(self, ec) ? self : temporary_;
}

ReplacementFile::~ReplacementFile()
{
    closeDescriptor();
    if (committed_)
        return;  // renamed, or the set's now
    if (set_)
        set_->abandon(member_);
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

void ReplacementFile::closeDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

void ReplacementFile::commit()
{
    if (committed_)
        return;
    if (set_) {
        closeDescriptor();
        set_->complete(member_);
        committed_ = true;
        return;
    }
    checkReplaceable(target_);
    if (fs::is_directory(fs::symlink_status(target_)))
        throw accessError(target_, "it is a folder");
    closeDescriptor();
    std::error_code renamed;
    fs::rename(temporary_, target_, renamed);
    if (renamed)
        throw accessError(target_, renamed.message());
    committed_ = true;
}

std::size_t ReplacementSet::join(const fs::path& target, const fs::path& temporary)
{
    members_.push_back({target, temporary, Member::State::Writing});
    return members_.size() - 1;
}

std::string ReplacementSet::names() const
{
    std::string text;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i > 0)
            text += i + 1 == members_.size() ? " and " : ", ";
        text += members_[i].target.filename().string();
    }
    return text + (members_.size() == 1 ? " is as it was" : " are as they were");
}

RunError ReplacementSet::keptAsTheyWere(const RunError& error) const
{
    if (members_.empty())
        return error;
    return RunError(error.number(), error.description() + "; " + names());
}

ReplacementSet::~ReplacementSet()
{
    if (committed_)
        return;
    for (const Member& m : members_) {
        if (m.state == Member::State::Complete) {
            std::error_code ignored;
            fs::remove(m.temporary, ignored);
        }
    }
}

void ReplacementSet::commit()
{
    if (committed_)
        return;
    for (const Member& m : members_)
        if (m.state != Member::State::Complete)
            throw keptAsTheyWere(accessError(m.target, "it was not written in full"));
    for (const Member& m : members_) {
        try {
            checkReplaceable(m.target);
        } catch (const RunError& e) {
            throw keptAsTheyWere(e);
        }
        if (fs::is_directory(fs::symlink_status(m.target)))
            throw keptAsTheyWere(accessError(m.target, "it is a folder"));
    }
    std::vector<fs::path> previous(members_.size());
    auto dropPrevious = [&] {
        for (const fs::path& p : previous) {
            std::error_code ignored;
            if (!p.empty())
                fs::remove(p, ignored);
        }
    };
    try {
        for (std::size_t i = 0; i < members_.size(); ++i)
            previous[i] = keepPrevious(members_[i].target);
    } catch (const RunError& e) {
        // A previous file renamed aside goes back before anything else happens.
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (!previous[i].empty() && !present(members_[i].target))
                ::rename(previous[i].c_str(), members_[i].target.c_str());
        dropPrevious();
        throw keptAsTheyWere(e);
    }
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (::rename(members_[i].temporary.c_str(), members_[i].target.c_str()) == 0)
            continue;
        const RunError failed = accessError(members_[i].target, std::strerror(errno));
        for (std::size_t j = i; j-- > 0;) {  // the members renamed so far get their previous file back
            if (previous[j].empty())
                ::unlink(members_[j].target.c_str());
            else if (::rename(previous[j].c_str(), members_[j].target.c_str()) == 0)
                previous[j].clear();
        }
        // A previous file renamed aside and not yet replaced goes back too.
        for (std::size_t j = i; j < members_.size(); ++j)
            if (!previous[j].empty() && !present(members_[j].target) &&
                ::rename(previous[j].c_str(), members_[j].target.c_str()) == 0)
                previous[j].clear();
        dropPrevious();
        throw keptAsTheyWere(failed);
    }
    dropPrevious();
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
