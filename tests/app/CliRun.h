// The command line run in the test's own process, as `kestrava-cli ARGS...` from a shell.
#pragma once

#include "app/CommandLine.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace kestrava::testing {

struct CliResult {
    int status;
    std::string out;
    std::string err;
    nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// `args` without the program's name.
inline CliResult runCli(std::vector<std::string> args)
{
    args.insert(args.begin(), "kestrava-cli");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

}  // namespace kestrava::testing
