// kestrava-cli against hostile files and unlucky folders: text in other encodings, folder names
// that are not UTF-8, a folder another run holds, an empty --workdir, a wrong control value, a
// domain no length search walks and Ctrl+C in the middle of a batch or a length search.
#include "app/CommandLine.h"
#include "run/ApplicationFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

CliResult cli(std::vector<std::string> args)
{
    args.insert(args.begin(), "kestrava-cli");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kUncertaintyExample = KESTRAVA_SOURCE_DIR "/docs/examples/uncertainty-default-site.json";

const std::string kSite = "3650,0.2,0.005,15,1.5,0.0001,10,100,4000,3,5.11,1,100,0.005,2.26,1,10,5,0,100\r\n";

// Labels as the workbook holds them, read by openpyxl (a reader the project did not write).
std::string labelsReadByOpenpyxl(const fs::path& workbook)
{
    const fs::path script = workbook.parent_path() / "labels.py";
    write(script, "import sys, openpyxl\n"
                  "ws = openpyxl.load_workbook(sys.argv[1])['sheet1']\n"
                  "sys.stdout.buffer.write('|'.join(str(c.value) for c in ws['A'][1:]).encode('utf-8'))\n");
    const std::string command = std::string(KESTRAVA_PYTHON) + " '" + script.string() + "' '" + workbook.string() + "'";
    std::string labels;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[256];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
            labels.append(buf, n);
        if (::pclose(pipe) != 0)
            return "openpyxl could not read the workbook";
    }
    return labels;
}

struct EncodedBatch {
    const char* name;
    std::string bytes;
    std::string labels;  // UTF-8, joined by |
};

class EncodedBatchFile : public ::testing::TestWithParam<EncodedBatch> {};

// Read as UTF-8 when valid, as Windows-1252 otherwise, a byte-order mark accepted; the records,
// the JSON and the workbook hold valid UTF-8.
TEST_P(EncodedBatchFile, RunsAndWritesValidUtf8Everywhere)
{
    TempFolder folder;
    write(folder / "sites.csv", GetParam().bytes);
    const CliResult r = cli({"batch", (folder / "sites.csv").string(), "--json", "--workdir", folder.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    std::string labels;
    for (const auto& record : j["records"]) {
        if (!labels.empty())
            labels += '|';
        labels += record["label"].get<std::string>();
    }
    EXPECT_EQ(labels, GetParam().labels);
    EXPECT_EQ(labelsReadByOpenpyxl(folder / "OutMult.xlsx"), GetParam().labels);
    EXPECT_NE(read(folder / "output.txt").find(GetParam().labels.substr(0, GetParam().labels.find('|'))),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedBatchFile,
    ::testing::Values(
        EncodedBatch{"Windows1252", "2,Site\r\n\"M\xFCller\"," + kSite + "\"\x93North\x94 \x80\"," + kSite,
                     "M\xC3\xBCller|\xE2\x80\x9CNorth\xE2\x80\x9D \xE2\x82\xAC"},
        EncodedBatch{"Utf8WithMark", "\xEF\xBB\xBF" "1,Site\r\n\"Gr\xC3\xBCn\"," + kSite, "Gr\xC3\xBCn"},
        EncodedBatch{"BareLatin1Label", "1,Site\r\nStra\xDF" "e," + kSite, "Stra\xC3\x9F" "e"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineFolder, AFolderNameThatIsNotUtf8IsEscapedInJson)
{
    TempFolder parent;
    const fs::path folder = parent / "caf\xE9";
    const CliResult r = cli({"run", "--json", "--workdir", folder.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_NE(j["applicationFolder"].get<std::string>().find("caf\\xE9"), std::string::npos);
}

TEST(CommandLineFolder, AnEmptyWorkdirIsAUsageError)
{
    const CliResult r = cli({"run", "--workdir", ""});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--workdir"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST(CommandLineFolder, AFolderInUseIsRefusedAfterABriefWait)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    write(folder / "output.txt", "another run's records\r\n");
    const FolderLock held(folder.path());  // another run, or a desktop window on the folder
    const CliResult r = cli({"batch", KESTRAVA_SOURCE_DIR "/data/input.csv", "--workdir", folder.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The application folder " + folder.path().string() + " is in use by another Kestrava run"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read(folder / "output.txt"), "another run's records\r\n");
}

TEST(CommandLineValues, AWrongValueNamesItsControl)
{
    TempFolder folder;
    const struct {
        const char* assignment;
        const char* said;
    } cases[] = {
        {"txtvel=fast", "txtvel takes a number, not 'fast'"},
        {"txtcolsp=", "txtcolsp takes a number, not ''"},
        {"txtLd=1e400", "txtLd=1e400 is beyond the range of numbers"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli({"run", "--workdir", folder.path().string(), c.assignment});
        EXPECT_EQ(r.status, 2) << c.assignment;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

// Ctrl+C in the middle of a long run: the program stops with status 130 and the folder's outputs
// keep their earlier contents whole, with no temporary file left. The signal is sent once the
// run has shown its progress on standard error.
struct InterruptCase {
    const char* name;
    std::function<std::vector<std::string>(const fs::path& folder)> arguments;
    const char* progress;  // the progress text after which Ctrl+C is pressed
};

class CommandLineInterrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(CommandLineInterrupt, CtrlCStopsTheRunAndLeavesTheFilesAsBefore)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    write(folder / "output.txt", "earlier records\r\n");
    write(folder / "OutMult.xlsx", "earlier workbook");
    write(folder / "OutArea-1.xlsx", "earlier plume workbook");
    write(folder / "Uncertainty.csv", "earlier realisations");
    write(folder / "Uncertainty.xlsx", "earlier realisations workbook");
    std::vector<std::string> args = GetParam().arguments(folder.path());
    args.insert(args.begin(), KESTRAVA_CLI);
    for (const char* option : {"--progress", "--workdir", folder.path().c_str()})
        args.emplace_back(option);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(errPipe[0]);
        ::execv(KESTRAVA_CLI, argv.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    std::string err;
    char buf[512];
    bool interrupted = false;
    for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;) {
        err.append(buf, static_cast<std::size_t>(n));
        if (!interrupted && err.find(GetParam().progress) != std::string::npos) {
            ::kill(child, SIGINT);
            interrupted = true;
        }
    }
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_TRUE(interrupted) << err;
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 130) << err;
    EXPECT_NE(err.find("stopped on request"), std::string::npos) << err;
    EXPECT_EQ(read(folder / "output.txt"), "earlier records\r\n");
    EXPECT_EQ(read(folder / "OutMult.xlsx"), "earlier workbook");
    EXPECT_EQ(read(folder / "OutArea-1.xlsx"), "earlier plume workbook");
    EXPECT_EQ(read(folder / "Uncertainty.csv"), "earlier realisations");
    EXPECT_EQ(read(folder / "Uncertainty.xlsx"), "earlier realisations workbook");
    for (const auto& e : fs::directory_iterator(folder.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    LongRuns, CommandLineInterrupt,
    ::testing::Values(
        InterruptCase{"Batch",
                      [](const fs::path& folder) {
                          std::string batch = "5000,Site\r\n";
                          for (int i = 1; i <= 5000; ++i)
                              batch += std::to_string(i) + "," + kSite;
                          write(folder / "sites.csv", batch);
                          return std::vector<std::string>{"batch", (folder / "sites.csv").string()};
                      },
                      "progress: dataset"},
        // A COC that does not degrade, 10^7 years after the release, and a target it never
        // meets: the length search would walk the whole domain of 10^8 ft (seconds of work),
        // reporting the feet scanned.
        InterruptCase{"LengthScan",
                      [](const fs::path&) {
                          return std::vector<std::string>{"run",        "chkDomenico=1", "frmCOC=area",
                                                          "txtCOCLamda=0", "txtCOCMCL=1e-30", "opttrans=1",
                                                          "txttime=1e7", "txtLd=1e8"};
                      },
                      "progress: 0%"},
        // Two million realisations (a minute of work): Ctrl+C as the first ones are done.
        InterruptCase{"Uncertainty",
                      [](const fs::path&) {
                          return std::vector<std::string>{"uncertainty", "--project", kUncertaintyExample, "--runs",
                                                          "2000000"};
                      },
                      "progress: Realisations, 0%"}),
    [](const auto& info) { return std::string(info.param.name); });

// The uncertainty command writes the folder like the others: one writer at a time, the
// temporaries of killed writers removed, its own outputs refused as its input, and the number of
// realisations checked before anything is read or written.
TEST(CommandLineUncertainty, AFolderInUseIsRefusedAfterABriefWait)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    write(folder / "Uncertainty.csv", "another run's realisations");
    const FolderLock held(folder.path());
    const CliResult r = cli({"uncertainty", "--project", kUncertaintyExample, "--runs", "20", "--workdir",
                             folder.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is in use by another Kestrava run"), std::string::npos) << r.err;
    EXPECT_EQ(read(folder / "Uncertainty.csv"), "another run's realisations");
    EXPECT_FALSE(fs::exists(folder / "Uncertainty.xlsx"));
}

TEST(CommandLineUncertainty, RemovesTheTemporariesOfKilledWriters)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string stale = ".Uncertainty.xlsx." + std::to_string(child) + "-0.tmp";
    write(folder / stale, "half a workbook");
    const CliResult r = cli({"uncertainty", "--project", kUncertaintyExample, "--runs", "20", "--workdir",
                             folder.path().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(folder / stale));
}

TEST(CommandLineUncertainty, ItsOwnOutputAsTheProjectIsRefused)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    for (const char* output : {"Uncertainty.csv", "Uncertainty.xlsx"}) {
        write(folder / output, read(kUncertaintyExample));
        const CliResult r = cli({"uncertainty", "--project", (folder / output).string(), "--runs", "20", "--workdir",
                                 folder.path().string()});
        EXPECT_EQ(r.status, 1) << output;
        EXPECT_NE(r.err.find("is the output file " + (folder / output).string()), std::string::npos) << r.err;
        EXPECT_EQ(read(folder / output), read(kUncertaintyExample)) << output;
    }
}

TEST(CommandLineUncertainty, TheNumberOfRealisationsIsCheckedBeforeAnythingStarts)
{
    TempFolder parent;
    const fs::path folder = parent / "not yet made";
    for (const char* runs : {"0", "10000001", "2000000000"}) {
        const CliResult r = cli({"uncertainty", "--project", kUncertaintyExample, "--runs", runs, "--workdir",
                                 folder.string()});
        EXPECT_EQ(r.status, 2) << runs;
        EXPECT_NE(r.err.find("--runs must be from 1 to 10000000"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder)) << runs;
    }
}

// A domain longer than a length search walks is refused before the run starts, naming the field.
TEST(CommandLineValues, ADomainBeyondTheLengthSearchIsRefusedBeforeTheRun)
{
    TempFolder folder;
    const CliResult r = cli({"run", "--workdir", folder.path().string(), "txtLd=1e300"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Approximate Domain Length (now 1E+300 ft)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "OutArea-1.xlsx"));
}

}  // namespace
}  // namespace kestrava::testing
