// Outputs replaced whole: never written through a link, never over a read-only file, and the
// temporary files of killed processes removed when the folder is next used.
#include "core/ReplacementFile.h"
#include "core/RunError.h"
#include "core/StopRequest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

void replace(const fs::path& target, const std::string& text)
{
    ReplacementFile file(target);
    write(file.temporary(), text);
    file.commit();
}

TEST(ReplacementFile, ReplacesTheTargetWholeAndLeavesNoTemporary)
{
    TempFolder folder;
    write(folder / "output.txt", "old");
    replace(folder / "output.txt", "new");
    EXPECT_EQ(read(folder / "output.txt"), "new");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"output.txt"});
}

TEST(ReplacementFile, AnUncommittedFileLeavesTheTargetAsItWas)
{
    TempFolder folder;
    write(folder / "output.txt", "old");
    {
        ReplacementFile file(folder / "output.txt");
        write(file.temporary(), "half");
    }
    EXPECT_EQ(read(folder / "output.txt"), "old");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"output.txt"});
}

TEST(ReplacementFile, ALinkIsReplacedAndWhatItPointsAtIsKept)
{
    TempFolder folder;
    fs::create_directory(folder / "elsewhere");
    write(folder / "elsewhere" / "precious.txt", "keep me");
    fs::create_symlink(folder / "elsewhere" / "precious.txt", folder / "output.txt");
    replace(folder / "output.txt", "results");
    EXPECT_EQ(read(folder / "elsewhere" / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(folder / "output.txt"));
    EXPECT_EQ(read(folder / "output.txt"), "results");
}

TEST(ReplacementFile, AReadOnlyTargetIsAnAccessErrorNamingItAndStaysAsItWas)
{
    if (::geteuid() == 0)
        GTEST_LOG_(INFO) << "running as root: the file's mode bits decide";
    TempFolder folder;
    const fs::path target = folder / "OutMult.xlsx";
    write(target, "user's");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "made read-only while written" : "read-only before");
        try {
            if (atCommit) {
                fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
                ReplacementFile file(target);
                write(file.temporary(), "new");
                fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
                file.commit();
            } else {
                ReplacementFile file(target);
            }
            ADD_FAILURE() << "the read-only file was replaced";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_NE(e.description().find(target.string()), std::string::npos) << e.description();
            EXPECT_NE(e.description().find("read-only"), std::string::npos) << e.description();
        }
        EXPECT_EQ(read(target), "user's");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"OutMult.xlsx"});
    }
}

pid_t finishedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(RemoveStaleTemporaries, RemovesOnlyTheTemporariesOfProcessesThatNoLongerRun)
{
    TempFolder folder;
    const std::string dead = std::to_string(finishedProcess());
    const std::string mine = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".OutMult.xlsx." + dead + "-1.tmp", true},   // kill -9 during an export
        {".output.txt." + dead + "-0.tmp", true},
        {".OutArea-1.xlsx." + mine + "-3.tmp", false},  // being written by this process
        {".OutMult.xlsx.1-0.tmp", false},              // process 1 runs
        {"OutMult.xlsx", false},
        {".OutMult.xlsx." + dead + ".tmp", false},      // another form of name
        {"notes." + dead + "-1.tmp", false},
        {".x." + dead + "-1x.tmp", false},
    };
    for (const Case& c : cases)
        write(folder / c.name, "x");
    removeStaleTemporaries(folder.path());
    for (const Case& c : cases)
        EXPECT_EQ(!fs::exists(folder / c.name), c.removed) << c.name;
}

TEST(StopRequest, RaisesRunCancelledOnlyOnceRequestedAndUntilCleared)
{
    StopRequest stop;
    EXPECT_NO_THROW(stop.throwIfRequested());
    stop.request();
    EXPECT_THROW(stop.throwIfRequested(), RunCancelled);
    stop.clear();
    EXPECT_NO_THROW(stop.throwIfRequested());
}

}  // namespace
}  // namespace kestrava::testing
