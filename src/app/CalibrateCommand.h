// kestrava-cli calibrate: fits inputs of a project to its monitoring wells and prints the
// estimates with their 95 % intervals, the residual of every well, the RMS in log10 and the
// centre-line rate (Buscheck & Alcantar), readable or as one JSON object; --save writes the
// estimates (and the wells of --wells) into the project.
#pragma once

#include <iosfwd>
#include <string>

namespace kestrava {

struct CalibrateOptions {
    std::string project;   // required
    std::string wells;     // a wells file (CSV); empty: the project's wells
    std::string fit;       // NAME[,NAME...]
    std::string solution;  // domenico (default) or exact
    bool json = false;
    bool save = false;
};

// Exit status: 0 when the fit converged, 1 when it failed or did not converge (a run-time error,
// on standard error), 2 on a usage error (an unknown input to fit or solution).
int executeCalibrate(const CalibrateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestrava
