// Outputs of the application folder (workbooks, output.txt, the uncertainty files) are written
// whole into a temporary file beside their target and renamed over it only when complete: a
// failure, a stop request or a killed process never leaves a half-written output, and an output
// that is a symbolic link is replaced rather than written through to the file it points at.
//
// The temporary file is created exclusively and never through a link (O_CREAT | O_EXCL |
// O_NOFOLLOW): a link or file planted at its name makes the writer take the next name instead.
//
// Outputs that belong together (an uncertainty run's CSV file and workbook, a batch's output.txt
// and results workbook) form a ReplacementSet: each is written to its temporary file, and they
// are renamed only when all are complete, so the folder holds the whole old set or the whole new
// one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrava {

class RunError;
class ReplacementSet;

class ReplacementFile {
public:
    // Refuses a file the user made read-only (RunError 75 naming the file), before any work is
    // done for it, and creates the empty temporary file (RunError 75 when it cannot). With a set,
    // the file joins it: the set must outlive it.
    explicit ReplacementFile(std::filesystem::path target, ReplacementSet* set = nullptr);
    // Removes the temporary file unless it was renamed or handed to its set.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }
    // The name under which a writer opens the temporary file: the file this object created, also
    // when something has been put at its name meanwhile (/proc/self/fd/N; the temporary's name
    // where /proc is not mounted).
    const std::filesystem::path& writablePath() const { return writable_; }

    // Alone: renames the temporary file over the target; RunError 75 naming the target when that
    // fails, when the target is a folder or when it has become read-only meanwhile. In a set: the
    // file is complete, and the set renames it with the others.
    void commit();
    // Written in full: renamed, or complete in its set.
    bool committed() const { return committed_; }

private:
    void closeDescriptor();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::filesystem::path writable_;
    ReplacementSet* set_ = nullptr;
    std::size_t member_ = 0;  // its place in the set
    int descriptor_ = -1;
    bool committed_ = false;
};

// Files that change together. Each member joins when it is created and is complete when its
// writer commits it; commit() then renames every member over its target. When a rename fails
// part-way, the members already renamed get their previous file back (kept as a hard link until
// the set is done), so a failure leaves the whole old set. Destroyed without commit(), the set
// removes the temporary files it holds and every target stays as it was.
class ReplacementSet {
public:
    ReplacementSet() = default;
    ~ReplacementSet();
    ReplacementSet(const ReplacementSet&) = delete;
    ReplacementSet& operator=(const ReplacementSet&) = delete;

    // RunError 75 naming the files when a member is not complete (its writer failed or has not
    // finished) or a rename fails; every target is then as it was.
    void commit();
    bool committed() const { return committed_; }

    // The error with the note that every file of the set is as it was ("...; output.txt and
    // OutMult.xlsx are as they were"), for a failure while the members are written.
    RunError keptAsTheyWere(const RunError& error) const;

private:
    friend class ReplacementFile;
    struct Member {
        std::filesystem::path target;
        std::filesystem::path temporary;
        enum class State { Writing, Complete, Abandoned } state = State::Writing;
    };
    std::size_t join(const std::filesystem::path& target, const std::filesystem::path& temporary);
    void complete(std::size_t member) { members_[member].state = Member::State::Complete; }
    void abandon(std::size_t member) { members_[member].state = Member::State::Abandoned; }
    std::string names() const;

    std::vector<Member> members_;
    bool committed_ = false;
};

// Removes from `folder` the temporary files that processes which no longer run left behind
// (killed while writing): ".NAME.PID-N.tmp" whose process PID does not exist. Files of running
// processes and every other file are kept; failures to remove are ignored.
void removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace kestrava
