// kestrava-cli against hostile files and unlucky folders: text in other encodings, folder names
// that are not UTF-8, a folder another run holds, an empty --workdir, a wrong control value, a
// domain no length search walks and Ctrl+C in the middle of a batch or a length search.
#include "CliRun.h"
#include "run/ApplicationFolder.h"
#include "run/ProjectFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

CliResult cli(std::vector<std::string> args) { return runCli(std::move(args)); }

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

// The program's output of a shell command, and whether it exited with 0.
std::pair<bool, std::string> shell(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {false, output};
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        output.append(buf, n);
    return {::pclose(pipe) == 0, output};
}

// `report` writes, without a window or a display, the report the desktop writes: the project's
// name, who prepared it and its notes, the solution it saved, both figures with captions, the
// assumptions and page numbers. The build without Qt has no report writer and says so.
TEST(CommandLineReport, WritesTheDesktopsReportWithoutAWindow)
{
    TempFolder folder;
    Project site;
    site.solution = Solution::Both;
    site.site = {"Elm Street station", "J. Doe, P.G.", "Former UST area; MW-3 dry in August."};
    saveProject(site, folder / "elm.kestrava.json");
    const fs::path pdf = folder / "elm report.pdf";
    const std::string command = std::string("env -u DISPLAY -u QT_QPA_PLATFORM '") + KESTRAVA_CLI +
                                "' report --project '" + (folder / "elm.kestrava.json").string() + "' --out '" +
                                pdf.string() + "' --workdir '" + folder.path().string() + "' 2>&1";
    const auto [written, said] = shell(command);
#if KESTRAVA_CLI_REPORT
    ASSERT_TRUE(written) << said;
    EXPECT_NE(said.find("report = " + pdf.string()), std::string::npos) << said;
    const auto [read, text] = shell("pdftotext -layout '" + pdf.string() + "' - | tr -s ' \n' '  '");
    ASSERT_TRUE(read) << "pdftotext (poppler-utils) reads the report";
    for (const char* shown : {"Kestrava report: Elm Street station", "Prepared by: J. Doe, P.G.",
                              "Former UST area; MW-3 dry in August.",
                              "Solution: Domenico (as published) and exact, side by side", "| exact", "Figure 1.",
                              "Figure 2.", "Assumptions and limitations", "Page 1", "Page 2",
                              "Length of the no biodegradation zone (Le) 198.00 ft"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find("Out of date"), std::string::npos);
#else
    EXPECT_FALSE(written);
    EXPECT_NE(said.find("built without Qt"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(pdf));
#endif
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
// keep their earlier contents whole, with no temporary file left.
//
// The signal is sent at a known point of the run, whatever the speed of either process: the
// program's standard error is a pipe filled beforehand to all but `room` bytes, so the program
// can write its first progress text and then waits in its next write until the test reads. The
// test sends Ctrl+C as soon as anything was written, and reads only after that: the run cannot
// have gone past its second progress report before the stop is requested.
struct InterruptCase {
    const char* name;
    std::function<std::vector<std::string>(const fs::path& folder)> arguments;
    const char* progress;  // the progress text the program writes first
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
    write(folder / "CvsX-1.xlsx", "earlier profile workbook");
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
    const int capacity = ::fcntl(errPipe[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    // Room for the first progress line ("progress: ..., 0%" and its newline), not for two.
    const int room = static_cast<int>(std::string(GetParam().progress).size()) + 8;
    const std::string filler(static_cast<std::size_t>(capacity - room), '.');
    ASSERT_EQ(::write(errPipe[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));

    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(errPipe[0]);
        ::execv(KESTRAVA_CLI, argv.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    // Until the program has written (or has ended without writing, which the checks below report).
    bool interrupted = false;
    for (int queued = 0; !interrupted;) {
        ASSERT_EQ(::ioctl(errPipe[0], FIONREAD, &queued), 0);
        if (queued > static_cast<int>(filler.size())) {
            ::kill(child, SIGINT);
            interrupted = true;
        } else if (::waitpid(child, nullptr, WNOHANG) == child) {
            FAIL() << "the program ended without writing its progress";
        } else {
            std::this_thread::yield();
        }
    }
    std::string err;
    char buf[512];
    for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<std::size_t>(n));
    ASSERT_EQ(err.substr(0, filler.size()), filler);
    err.erase(0, filler.size());
    EXPECT_EQ(err.rfind(GetParam().progress, 0), 0u) << err;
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
    EXPECT_EQ(read(folder / "CvsX-1.xlsx"), "earlier profile workbook");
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
                      "progress: 0%\n"},
        // A COC that does not degrade, 10^7 years after the release, and a target it never
        // meets: the length search would walk the whole domain of 10^8 ft (seconds of work),
        // reporting the feet scanned.
        InterruptCase{"LengthScan",
                      [](const fs::path&) {
                          return std::vector<std::string>{"run",        "chkDomenico=1", "frmCOC=area",
                                                          "txtCOCLamda=0", "txtCOCMCL=1e-30", "opttrans=1",
                                                          "txttime=1e7", "txtLd=1e8"};
                      },
                      "progress: 0%\n"},
        // Two million realisations (a minute of work): Ctrl+C as the first ones are done.
        InterruptCase{"Uncertainty",
                      [](const fs::path&) {
                          return std::vector<std::string>{"uncertainty", "--project", kUncertaintyExample, "--runs",
                                                          "2000000"};
                      },
                      "progress: Realisations, 0%\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The uncertainty command writes the folder like the others: one writer at a time, the
// temporaries of killed writers removed, its own outputs refused as its input, and the number of
// realisations checked before anything is read or written.
// A batch's output.txt and OutMult.xlsx change together: a workbook that cannot be replaced
// (made read-only) keeps the records of the earlier batch too, and the message says so.
TEST(CommandLineBatch, AWorkbookThatCannotBeReplacedKeepsTheRecordsToo)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    write(folder / "output.txt", "earlier records\r\n");
    write(folder / "OutMult.xlsx", "earlier workbook");
    fs::permissions(folder / "OutMult.xlsx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const CliResult r = cli({"batch", KESTRAVA_SOURCE_DIR "/data/input.csv", "--workdir", folder.path().string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("OutMult.xlsx (it is read-only"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("output.txt and OutMult.xlsx are as they were"), std::string::npos) << r.err;
    EXPECT_EQ(read(folder / "output.txt"), "earlier records\r\n");
    EXPECT_EQ(read(folder / "OutMult.xlsx"), "earlier workbook");
    for (const auto& e : fs::directory_iterator(folder.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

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

// A profile stays until a new profile replaces it: a run that fails and a batch that cannot read
// its input change neither it nor output.txt.
TEST(CommandLineProfile, SurvivesTheCommandsAfterIt)
{
    TempFolder folder;
    const std::string workdir = folder.path().string();
    ASSERT_EQ(cli({"profile", "--workdir", workdir}).status, 0);
    write(folder / "output.txt", "earlier records\r\n");
    const std::string profile = read(folder / "CvsX-1.xlsx");

    const CliResult failed = cli({"run", "--workdir", workdir, "txtvel=0"});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(read(folder / "CvsX-1.xlsx"), profile);

    const CliResult batch = cli({"batch", "--workdir", workdir, (folder / "no" / "such" / "file.csv").string()});
    EXPECT_EQ(batch.status, 1) << batch.err;
    EXPECT_NE(batch.err.find("File not found"), std::string::npos) << batch.err;
    EXPECT_EQ(read(folder / "CvsX-1.xlsx"), profile);
    EXPECT_EQ(read(folder / "output.txt"), "earlier records\r\n");
}

// Inputs that are no files of ours are refused by name before they are read whole, and change
// nothing in the folder.
struct HostileInput {
    const char* name;
    std::vector<std::string> (*arguments)(const fs::path& folder);
    const char* said;
};

class CommandLineHostileInput : public ::testing::TestWithParam<HostileInput> {};

TEST_P(CommandLineHostileInput, IsRefusedByNameAndChangesNothing)
{
    TempFolder folder;
    prepareApplicationFolder(folder.path());
    write(folder / "output.txt", "earlier records\r\n");
    std::vector<std::string> args = GetParam().arguments(folder.path());
    args.insert(args.end(), {"--workdir", folder.path().string()});
    const CliResult r = cli(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
    EXPECT_EQ(read(folder / "output.txt"), "earlier records\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CommandLineHostileInput,
    ::testing::Values(
        HostileInput{"BatchOfADevice", [](const fs::path&) { return std::vector<std::string>{"batch", "/dev/zero"}; },
                     "the batch file /dev/zero is a device, not a file"},
        HostileInput{"BatchOfAFolder",
                     [](const fs::path& f) {
                         fs::create_directory(f / "sites");
                         return std::vector<std::string>{"batch", (f / "sites").string()};
                     },
                     "sites is a folder, not a file"},
        HostileInput{"BatchInUtf16WithoutItsMark",
                     [](const fs::path& f) {
                         std::string utf16;
                         for (char c : "1,Site\r\n1," + kSite)
                             utf16 += std::string{c, '\0'};
                         write(f / "sites.csv", utf16);
                         return std::vector<std::string>{"batch", (f / "sites.csv").string()};
                     },
                     "looks like UTF-16 (little-endian) text without a byte-order mark"},
        HostileInput{"ProjectOfADevice",
                     [](const fs::path&) { return std::vector<std::string>{"run", "--project", "/dev/zero"}; },
                     "the project file /dev/zero is a device, not a file"},
        HostileInput{"ProjectOfAFolder",
                     [](const fs::path& f) { return std::vector<std::string>{"run", "--project", f.string()}; },
                     "is a folder, not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A project's box that holds no number is named, as a NAME=VALUE on the command line is; the
// command line may correct it.
TEST(CommandLineValues, AProjectTextThatIsNoNumberNamesItsBox)
{
    const struct {
        const char* box;
        const char* text;
        const char* correction;
        const char* name;  // readable, as every face names it
    } cases[] = {{"txtZs", "5 ft", "txtZs=5", "source_thickness"}, {"txtvel", "91,25", "velocity=91.25", "velocity"}};
    for (const auto& c : cases) {
        TempFolder folder;
        const fs::path project = folder / "site.kestrava.json";
        write(project, std::string(R"({"format":"kestrava-project","version":1,"inputs":{")") + c.box + R"(":")" +
                           c.text + R"("}})");
        const CliResult r = cli({"run", "--workdir", folder.path().string(), "--project", project.string()});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(project.string() + ": input \"" + c.name + "\" takes a number, not \"" + c.text + "\""),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(folder / "OutArea-1.xlsx"));
        const CliResult corrected =
            cli({"run", "--workdir", folder.path().string(), "--project", project.string(), c.correction});
        EXPECT_EQ(corrected.status, 0) << corrected.err;
    }
}

// Values CLI11 would read as something else (-1 as 2^64 - 1, nan and 1e400 as numbers) are
// usage errors naming the option.
TEST(CommandLineValues, UncertaintyOptionsTakeOnlyWhatTheyCanHold)
{
    const std::string project = KESTRAVA_SOURCE_DIR "/docs/examples/uncertainty-default-site.json";
    const struct {
        const char* option;
        const char* value;
    } cases[] = {{"--seed", "-1"},      {"--seed", "18446744073709551616"}, {"--seed", "1.5"},
                 {"--receptor", "nan"}, {"--receptor", "1e400"},            {"--receptor", "-100"}};
    for (const auto& c : cases) {
        TempFolder folder;
        const CliResult r = cli({"uncertainty", "--project", project, "--workdir", folder.path().string(), c.option,
                                 c.value});
        EXPECT_EQ(r.status, 2) << c.option << ' ' << c.value << ": " << r.err;
        EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("'") + c.value + "'"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

}  // namespace
}  // namespace kestrava::testing
