// Files a user names as input are read only when they are files of a bounded size: a folder, a
// device or a file beyond the bound is refused by its name before anything grows.
#include "core/InputFile.h"

#include "core/RunError.h"
#include "support/RunErrorOf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

constexpr std::uintmax_t kBound = 100;

struct Refused {
    const char* name;
    // The file named, made in `folder`.
    fs::path (*make)(const fs::path& folder);
    int number;
    const char* says;  // after "the batch file NAME "
};

class InputFileRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(InputFileRefuses, NamingTheFileAndWhatItIs)
{
    TempFolder folder;
    const fs::path file = GetParam().make(folder.path());
    const RunError e = runErrorOf([&] { readInputFile(file, kBound, "the batch file"); });
    EXPECT_EQ(e.number(), GetParam().number);
    EXPECT_NE(e.description().find(GetParam().says), std::string::npos) << e.description();
    EXPECT_NE(e.description().find(file.string()), std::string::npos) << e.description();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputFileRefuses,
    ::testing::Values(
        Refused{"Missing", [](const fs::path& f) { return f / "none.csv"; }, 53, "File not found"},
        Refused{"InAFolderThatIsAFile",
                [](const fs::path& f) {
                    write(f / "plain", "x");
                    return f / "plain" / "none.csv";
                },
                53, "File not found"},
        Refused{"Folder", [](const fs::path& f) { return f; }, 75, " is a folder, not a file"},
        Refused{"Device", [](const fs::path&) { return fs::path("/dev/zero"); }, 75,
                "the batch file /dev/zero is a device, not a file"},
        Refused{"LinkToADevice",
                [](const fs::path& f) {
                    fs::create_symlink("/dev/zero", f / "zeros.csv");
                    return f / "zeros.csv";
                },
                75, "is a device, not a file"},
        Refused{"OneByteBeyondTheBound",
                [](const fs::path& f) {
                    write(f / "large.csv", std::string(kBound + 1, 'x'));
                    return f / "large.csv";
                },
                75, "is larger than the 100 bytes it may hold"},
        Refused{"Utf16LittleEndianWithoutMark",
                [](const fs::path& f) {
                    write(f / "utf16.csv", std::string("1\0,\0S\0i\0t\0e\0\r\0\n\0", 16));
                    return f / "utf16.csv";
                },
                321, "looks like UTF-16 (little-endian) text without a byte-order mark"},
        Refused{"Utf16BigEndianWithoutMark",
                [](const fs::path& f) {
                    write(f / "utf16.csv", std::string("\0" "1\0,\0S\0i\0t\0e", 12));
                    return f / "utf16.csv";
                },
                321, "looks like UTF-16 (big-endian)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFile, ReadsAFileUpToTheBoundWhole)
{
    TempFolder folder;
    const std::string full(kBound, 'x');
    write(folder / "full.csv", full);
    EXPECT_EQ(readInputFile(folder / "full.csv", kBound, "the batch file"), full);
    // UTF-16 with its mark is text the encodings' reader takes.
    const std::string marked("\xFF\xFE" "1\0,\0", 6);
    write(folder / "marked.csv", marked);
    EXPECT_EQ(readInputFile(folder / "marked.csv", kBound, "the batch file"), marked);
}

// A pipe (a shell's <(...)) is read to its end, and refused once it gives more than the bound.
TEST(InputFile, APipeIsReadWithinTheBound)
{
    TempFolder folder;
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::size_t size : {std::size_t{kBound}, std::size_t{kBound + 1}}) {
        // The writer's bytes fit the pipe's buffer: it ends before the reader decides.
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            const std::string bytes(size, 'p');
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(fd);
        });
        if (size <= kBound) {
            EXPECT_EQ(readInputFile(fifo, kBound, "the batch file"), std::string(size, 'p'));
        } else {
            const RunError e = runErrorOf([&] { readInputFile(fifo, kBound, "the batch file"); });
            EXPECT_EQ(e.number(), 75);
            EXPECT_NE(e.description().find("is larger than"), std::string::npos) << e.description();
        }
        writer.join();
    }
}

}  // namespace
}  // namespace kestrava::testing
