// The application folder: input.csv, the workbooks, output.txt, help and pictures.
#pragma once

#include <chrono>
#include <filesystem>

namespace kestrava {

// The per-user data folder (~/.local/share/Kestrava, or $XDG_DATA_HOME/Kestrava).
std::filesystem::path defaultApplicationFolder();

// The files the program ships (data/ of the source tree).
std::filesystem::path shippedDataFolder();

// Creates the folder when needed and copies into it every shipped file it does not yet hold;
// files already there are kept. RunError 75 when the folder cannot be prepared.
void prepareApplicationFolder(const std::filesystem::path& folder);

// How long a second writer waits for the folder before it gives up.
inline constexpr std::chrono::milliseconds kFolderLockWait{3000};

// One writer per application folder: an advisory lock (flock) on the folder, held by a command
// line run for its duration and by a desktop program for its life, so that two runs cannot tear
// output.txt or mix their workbooks. The lock goes with its holder, also when that is killed.
// Taking it also removes the temporary files killed writers left in the folder.
class FolderLock {
public:
    // Waits up to `wait` while another run or window holds the folder, then refuses with
    // RunError 75 naming the folder. Also RunError 75 when the folder cannot be opened.
    explicit FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait = kFolderLockWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int descriptor_ = -1;
};

}  // namespace kestrava
