// kestrava-cli: the single-dataset Run request, the centerline profile and batches without
// windows, for scripts and servers.
//
//   kestrava-cli run     [--json] [--workdir DIR] [--project FILE] [--units us|si]
//                        [--solution domenico|exact|both] [NAME=VALUE ...]
//   kestrava-cli profile [--json] [--workdir DIR] [--project FILE] [--units us|si]
//                        [--solution domenico|exact|both] [NAME=VALUE ...]
//   kestrava-cli batch FILE [--eth-order first|zero] [--coc-order first|zero] [--coc-only]
//                      [--json] [--workdir DIR] [NAME=VALUE ...]
//   kestrava-cli report --project FILE [--out FILE.pdf] [--workdir DIR]
//
// `report` writes the desktop's report of the project's run; it needs the build with Qt, which
// hands its writer over through setReportCommand. Without one it says so (status 2).
//
// NAME is a main-window control (txtvel=91.25, optdecay=0, OptDecayCOC=0, opttrans=1,
// ChkDecaySr=1, chkDomenico=1, ...) or frmCOC=area|concentration, applied over the project's
// inputs (docs/project-file.md) or the window's defaults, in the command's units. --progress
// shows progress on standard error (shown anyway when standard error is a terminal). Ctrl+C
// stops the run between two blocks of work, leaving every file of the application folder as
// before the run. Exit status: 0 when the command ran, 1 when it ended on a run-time error
// (reported on standard error), 2 on a usage error, 130 when it was stopped by Ctrl+C.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>

namespace kestrava {

inline constexpr int kExitCancelled = 130;  // 128 + SIGINT, as shells report an interrupted command

struct ReportRequest {
    std::filesystem::path project;
    std::filesystem::path out;      // the PDF; empty: Kestrava-report.pdf in the application folder
    std::filesystem::path workdir;  // the application folder; empty: the default
};
// Runs the project and writes its report; the exit status as for the other commands.
using ReportCommand = std::function<int(const ReportRequest&, std::ostream& out, std::ostream& err)>;
void setReportCommand(ReportCommand command);

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The arguments read as runCommandLine reads them, without running anything or touching a
// folder: 0 when they would run, otherwise the status and the text of help or a usage error.
int checkCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace kestrava
