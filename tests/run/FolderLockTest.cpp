// One writer per application folder: a second holder waits, then is refused naming the folder;
// the lock goes with its holder; taking it removes what killed writers left behind.
#include "run/ApplicationFolder.h"

#include "core/RunError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace kestrava::testing {
namespace {

using namespace std::chrono_literals;

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    TempFolder folder;
    // Held in an optional so that reset() can release the first lock partway through the test.
    std::optional<FolderLock> first(std::in_place, folder.path());
    try {
        // The second holder waits 100 ms and must then throw a RunError numbered 75 whose
        // description names the folder.
        FolderLock second(folder.path(), 100ms);
        ADD_FAILURE() << "two holders of one folder";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("The application folder " + folder.path().string() +
                                       " is in use by another Kestrava run or window"),
                  std::string::npos)
            << e.description();
    }
    first.reset();
    // Once the first holder lets go, a lock taken with no wait succeeds, and the temporary
    // releases it again at once.
    EXPECT_NO_THROW(FolderLock(folder.path(), 0ms));
}

TEST(FolderLock, TakingItRemovesTheTemporariesOfKilledWriters)
{
    TempFolder folder;
    // The child exits at once and is reaped, so its process id belongs to a writer that is no
    // longer running.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The leftover's name carries that dead writer's process id, in the form
    // ".OutMult.xlsx.<pid>-0.tmp".
    const auto left = folder / (".OutMult.xlsx." + std::to_string(child) + "-0.tmp");
    std::ofstream(left) << "half a workbook";
    FolderLock lock(folder.path());
    EXPECT_FALSE(std::filesystem::exists(left));
}

TEST(FolderLock, AFolderThatCannotBeOpenedIsAnAccessError)
{
    TempFolder folder;
    try {
        // A missing folder is refused with the same number 75, and its path appears in the
        // description.
        FolderLock lock(folder / "missing", 0ms);
        ADD_FAILURE() << "no RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find((folder / "missing").string()), std::string::npos) << e.description();
    }
}

}  // namespace
}  // namespace kestrava::testing
