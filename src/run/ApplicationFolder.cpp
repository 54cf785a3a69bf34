/*
 * Chooses a per-user application folder, fills it with the shipped data files without overwriting
 * files already there, and guards it with FolderLock. FolderLock takes an exclusive flock on a
 * descriptor of the folder itself and keeps retrying while another holder keeps it, until the wait
 * ends. Once it holds the lock it removes stale temporary files. Closing the descriptor in the
 * destructor, or the process ending, releases the lock.
 */
#include "run/ApplicationFolder.h"

#include "core/ReplacementFile.h"
#include "core/RunError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifndef KESTRAVA_DATA_DIR
#error "KESTRAVA_DATA_DIR names the shipped data folder"
#endif

namespace kestrava {

namespace fs = std::filesystem;

fs::path defaultApplicationFolder()
{
    // An empty XDG_DATA_HOME or HOME counts as unset, and the current directory is used when
    // neither is set.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "Kestrava";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "Kestrava";
    return fs::current_path() / "Kestrava";
}

fs::path shippedDataFolder() { return fs::path(KESTRAVA_DATA_DIR); }

void prepareApplicationFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw RunError(ErrorNumber::PathFileAccess, "Cannot create the application folder " + folder.string() + ": " + ec.message());
    // The walk copies regular files only and recreates their relative paths under the folder.
    for (const auto& entry : fs::recursive_directory_iterator(shippedDataFolder(), ec)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path target = folder / fs::relative(entry.path(), shippedDataFolder());
        // An existing file is never replaced, so files the user has changed are kept.
        if (fs::exists(target))
            continue;
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(entry.path(), target, ec);
        if (ec)
            throw RunError(ErrorNumber::PathFileAccess, "Cannot copy " + entry.path().filename().string() + " into " +
                                                            folder.string() + ": " + ec.message());
    }
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait)
{
    // O_CLOEXEC keeps the descriptor, and so the lock, out of programs this process starts.
    descriptor_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0)
        throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot open the application folder " +
                                                        folder.string() + " (" + std::strerror(errno) + ")");
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        // A wait cut short by a signal is retried at once and does not count as a refusal.
        if (error == EINTR)
            continue;
        // Any error other than "held by another" fails at once; "held by another" fails only once
        // the deadline has passed, so a wait of 0 makes a single attempt.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
            ::close(descriptor_);
            descriptor_ = -1;
            if (error != EWOULDBLOCK)
                throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot lock the application folder " +
                                                                folder.string() + " (" + std::strerror(error) + ")");
            throw RunError(ErrorNumber::PathFileAccess,
                           "The application folder " + folder.string() +
                               " is in use by another Kestrava run or window. Wait until it has ended, or choose another "
                               "folder (--workdir)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // This runs only while the lock is held, so no other holder is writing into the folder.
    removeStaleTemporaries(folder);
}

FolderLock::~FolderLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);  // releases the lock
}

}  // namespace kestrava
