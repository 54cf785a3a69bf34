// Whole processes, as a script starts them: `kestrava-cli run` on its default inputs (searches,
// area, the plume workbook, the profile workbook checked), its --help (the start-up without a
// run), and start-up floors the program cannot go below: an empty program linked with the same
// shared libraries as kestrava-cli (the dynamic loader, their relocations and constructors:
// libxlsxwriter alone brings libcrypto, libminizip and zlib) and /bin/true (the exec alone).
// Each iteration is one posix_spawn and wait; the application folder is prepared by a first run.
// KESTRAVA_BENCH_CLI=/path/to/another/kestrava-cli compares another build of the program.
#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace kestrava {
namespace {

// Runs the program with its output discarded; false when it could not start or failed.
bool runProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Process(benchmark::State& state, std::vector<std::string> args)
{
    bench::ScratchFolder folder;
    const char* other = std::getenv("KESTRAVA_BENCH_CLI");
    for (std::string& a : args) {
        if (a == "WORKDIR")
            a = folder.path.string();
        else if (a == KESTRAVA_CLI && other != nullptr && *other != '\0')
            a = other;
    }
    if (!runProcess(args))
        state.SkipWithError(("cannot run " + args[0]).c_str());
    for (auto _ : state)
        if (!runProcess(args))
            state.SkipWithError(("failed: " + args[0]).c_str());
}

BENCHMARK_CAPTURE(BM_Process, cli_run_default, std::vector<std::string>{KESTRAVA_CLI, "run", "--workdir", "WORKDIR"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, cli_help, std::vector<std::string>{KESTRAVA_CLI, "--help"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, empty_program_with_the_cli_libraries, std::vector<std::string>{KESTRAVA_STARTUP_FLOOR})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, bin_true, std::vector<std::string>{"/bin/true"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrava
