// `kestrava-cli report`: the desktop's report of a project's run, written without a window (the
// figures are drawn off screen, by the same widgets the windows use). Only in the build with Qt;
// kestrava-cli hands it to the command line through setReportCommand.
#pragma once

#include "app/CommandLine.h"

#include <iosfwd>

namespace kestrava {

// Runs the project (its solution, the profile, the exact solution's centreline when chosen)
// in the application folder and writes the report. 0 when written, 1 when the project cannot be
// read, its run did not complete or the PDF cannot be written (each said on `err`), 2 for a
// project the report does not cover (multiple datasets).
int writeProjectReport(const ReportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace kestrava
