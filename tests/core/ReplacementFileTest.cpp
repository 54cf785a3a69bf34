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
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode writes the bytes as given, with no newline translation, so reads compare exactly.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A set compares the folder's contents regardless of listing order, and any leftover temporary
// file shows up as an extra name.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The normal sequence: create the object, fill its temporary file, then commit() to put it in
// place of the target.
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

// Destroying the object without commit() removes its temporary and leaves the target unchanged.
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

// A link at the target's name is replaced by a regular file holding the new text; the file it
// pointed at keeps its contents.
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
    // Only logs: as root, write permission is not enforced by mode bits, so the outcome may
    // differ.
    if (::geteuid() == 0)
        GTEST_LOG_(INFO) << "running as root: the file's mode bits decide";
    TempFolder folder;
    const fs::path target = folder / "OutMult.xlsx";
    write(target, "user's");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The first pass needs the constructor itself to refuse a read-only target. The second makes
    // the target writable for the constructor, then read-only again before commit(), so commit()
    // must refuse it. Either way it is error 75 naming the path, with the contents, mode and
    // folder left as before.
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

// The counter of the temporary name ".NAME.PID-N.tmp".
unsigned counterOf(const fs::path& temporary)
{
    // For ".output.txt.1234-5.tmp" the text after the last '-', minus the 4 characters of ".tmp",
    // is "5".
    const std::string name = temporary.filename().string();
    const auto dash = name.rfind('-');
    return static_cast<unsigned>(std::stoul(name.substr(dash + 1, name.size() - dash - 1 - 4)));
}

fs::path temporaryName(const fs::path& target, unsigned counter)
{
    // Builds the same name form with this process's id, matching the names this process's objects
    // use.
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" + std::to_string(counter) + ".tmp");
}

// Links (and a file) planted at the names the next temporary files would take receive nothing:
// the temporary is created exclusively under a name nothing holds.
TEST(ReplacementFile, ALinkPlantedAtTheNextTemporaryNameReceivesNothing)
{
    TempFolder folder;
    fs::create_directory(folder / "elsewhere");
    const fs::path precious = folder / "elsewhere" / "precious.txt";
    write(precious, "keep me");
    const fs::path target = folder / "output.txt";
    unsigned next = 0;
    {
        // The probe's counter plus one is the first name the next object would try. Two links and
        // a plain file are planted at that name and the two after it.
        const ReplacementFile probe(target);
        next = counterOf(probe.temporary()) + 1;
    }
    fs::create_symlink(precious, temporaryName(target, next));
    fs::create_symlink(folder / "elsewhere" / "absent.txt", temporaryName(target, next + 1));  // a dangling link
    write(temporaryName(target, next + 2), "another writer's");
    {
        ReplacementFile file(target);
        // The temporary is a name the test did not plant, so it is not one of the links.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file.temporary()))) << file.temporary();
        std::ofstream(file.writablePath(), std::ios::binary) << "results";
        file.commit();
    }
    EXPECT_EQ(read(target), "results");
    EXPECT_EQ(read(precious), "keep me");
    // The dangling link's destination is never created, so nothing was written through that link.
    EXPECT_FALSE(fs::exists(folder / "elsewhere" / "absent.txt"));
    EXPECT_EQ(read(temporaryName(target, next + 2)), "another writer's");
}

// The name to write through is the file this object created, even when its name is taken over
// by a link once it is created.
TEST(ReplacementFile, WritesReachItsOwnFileAfterItsNameIsReplacedByALink)
{
    TempFolder folder;
    const fs::path precious = folder / "precious.txt";
    write(precious, "keep me");
    ReplacementFile file(folder / "output.txt");
    // If writablePath() is just the temporary's name, writes follow whatever holds that name, and
    // this test cannot apply.
    if (file.writablePath() == file.temporary())
        GTEST_SKIP() << "/proc is not mounted: the temporary is written by its name";
    const fs::path moved = folder / "moved.tmp";
    // The created file is moved away and a link takes its name. Writing through writablePath()
    // still reaches the moved file, not the link's destination.
    fs::rename(file.temporary(), moved);
    fs::create_symlink(precious, file.temporary());
    std::ofstream(file.writablePath(), std::ios::binary) << "results";
    EXPECT_EQ(read(precious), "keep me");
    EXPECT_EQ(read(moved), "results");
}

// Files of one set: written to their temporaries, renamed only together.
struct SetCase {
    const char* name;
    // False means the workbook's writer stopped part-way without committing it.
    bool workbookCompletes;  // its writer commits it (else it failed part-way)
    // What goes wrong after that, before the set is committed.
    std::function<void(ReplacementFile& workbook)> mishap;
    // Whether both targets are expected to hold the new contents after the set's commit.
    bool replaced;
};

class ReplacementSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(ReplacementSetTest, ReplacesEveryFileOrNone)
{
    TempFolder folder;
    write(folder / "Uncertainty.csv", "old csv");
    write(folder / "Uncertainty.xlsx", "old workbook");
    std::string said;
    {
        ReplacementSet set;
        ReplacementFile csv(folder / "Uncertainty.csv", &set);
        ReplacementFile workbook(folder / "Uncertainty.xlsx", &set);
        write(csv.writablePath(), "new csv");
        csv.commit();
        write(workbook.writablePath(), "new workbook");
        if (GetParam().workbookCompletes)
            workbook.commit();
        // A member's commit only marks it complete within its set; nothing is renamed until the
        // set commits.
        EXPECT_EQ(read(folder / "Uncertainty.csv"), "old csv") << "a member is renamed before the set is";
        // Runs after the members' commits and before the set's, where the set's commit can still
        // find a fault.
        GetParam().mishap(workbook);
        try {
            set.commit();
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), 75);
            said = e.description();
        }
    }
    if (GetParam().replaced) {
        EXPECT_EQ(said, "");
        EXPECT_EQ(read(folder / "Uncertainty.csv"), "new csv");
        EXPECT_EQ(read(folder / "Uncertainty.xlsx"), "new workbook");
    } else {
        // On failure the description names both files as unchanged, and both hold their old
        // contents even when one rename had already happened.
        EXPECT_NE(said.find("Uncertainty.csv and Uncertainty.xlsx are as they were"), std::string::npos) << said;
        EXPECT_EQ(read(folder / "Uncertainty.csv"), "old csv");
        EXPECT_EQ(read(folder / "Uncertainty.xlsx"), "old workbook");
    }
    // In every case no temporary file is left in the folder.
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"Uncertainty.csv", "Uncertainty.xlsx"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementSetTest,
    ::testing::Values(
        SetCase{"AllComplete", true, [](ReplacementFile&) {}, true},
        SetCase{"AMemberNotComplete", false, [](ReplacementFile&) {}, false},
        // The second rename fails after the first has happened (its temporary file is gone):
        // the first file gets its previous version back.
        SetCase{"TheSecondRenameFails", true, [](ReplacementFile& workbook) { fs::remove(workbook.temporary()); }, false},
        SetCase{"ATargetMadeReadOnly", true,
                [](ReplacementFile& workbook) {
                    // Removing owner write from the existing target makes the set's commit meet a
                    // read-only file.
                    fs::permissions(workbook.target(), fs::perms::owner_write, fs::perm_options::remove);
                },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// A set given up (a failure or a stop while its files are written) removes what it holds.
TEST(ReplacementSet, NotCommittedLeavesTheTargetsAndNoTemporary)
{
    TempFolder folder;
    write(folder / "output.txt", "old records");
    {
        ReplacementSet set;
        ReplacementFile records(folder / "output.txt", &set);
        // The workbook is never committed and the set is destroyed uncommitted. The old records
        // stay, OutMult.xlsx is never created, and both temporaries are removed.
        ReplacementFile workbook(folder / "OutMult.xlsx", &set);
        write(records.writablePath(), "new records");
        records.commit();
    }
    EXPECT_EQ(read(folder / "output.txt"), "old records");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"output.txt"});
}

pid_t finishedProcess()
{
    // The child exits at once and waitpid reaps it, so the returned id belongs to a process that
    // has finished.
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
    // Only names of the form ".NAME.PID-N.tmp" are candidates, and only those whose PID is no
    // longer running are removed. This process's files, those of process 1 and names with no
    // counter, a non-numeric counter or no leading dot are all kept.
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
    // throwIfRequested throws RunCancelled from request() until clear(), and does nothing before
    // or after.
    StopRequest stop;
    EXPECT_NO_THROW(stop.throwIfRequested());
    stop.request();
    EXPECT_THROW(stop.throwIfRequested(), RunCancelled);
    stop.clear();
    EXPECT_NO_THROW(stop.throwIfRequested());
}

}  // namespace
}  // namespace kestrava::testing
