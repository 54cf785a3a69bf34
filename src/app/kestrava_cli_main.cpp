/*
 * Entry point of the command-line program: sets the heap thresholds first, registers the report
 * command when built with it, then runs the command line.
 */
#include "app/CommandLine.h"
#include "app/ProgramHeap.h"
#ifdef KESTRAVA_REPORT_COMMAND
#include "app/qt/ReportCommand.h"
#endif

#include <iostream>

int main(int argc, char** argv)
{
    kestrava::keepFreedHeapMemory();
#ifdef KESTRAVA_REPORT_COMMAND
    kestrava::setReportCommand(kestrava::writeProjectReport);
#endif
    return kestrava::runCommandLine(argc, argv, std::cout, std::cerr);
}
