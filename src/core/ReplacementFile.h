// Outputs of the application folder (workbooks, output.txt) are written whole into a temporary
// file beside their target and renamed over it only when complete: a failure, a stop request or a
// killed process never leaves a half-written output, and an output that is a symbolic link is
// replaced rather than written through to the file it points at.
#pragma once

#include <filesystem>

namespace kestrava {

class ReplacementFile {
public:
    // Refuses a file the user made read-only (RunError 75 naming the file), before any work is
    // done for it. Creates nothing yet: the caller writes `temporary()`.
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Renames the temporary file over the target; RunError 75 naming the target when that fails,
    // when the target is a folder or when it has become read-only meanwhile.
    void commit();
    bool committed() const { return committed_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// Removes from `folder` the temporary files that processes which no longer run left behind
// (killed while writing): ".NAME.PID-N.tmp" whose process PID does not exist. Files of running
// processes and every other file are kept; failures to remove are ignored.
void removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace kestrava
