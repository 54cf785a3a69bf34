// Fuzz target: any bytes as the arguments of kestrava-cli (split at NUL bytes), read as the
// program reads them without running anything. Every input must end in a status of 0 (would
// run), 2 (usage error) or help: no crash, hang, leak or uncaught exception.
#include "app/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args{"kestrava-cli"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty() || size == 0)
        args.push_back(current);
    if (args.size() > 64)
        return 0;  // the parser's work grows with the count; nothing new is found beyond
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = kestrava::checkCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (status != 0 && status != 2)
        std::abort();
    return 0;
}
