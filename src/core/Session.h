// What every run, export and batch works with: the run state, the front end that shows what
// happens, and the application folder that holds input.csv, the workbooks and output.txt.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"

#include <filesystem>

namespace kestrava {

struct Session {
    RunState& state;
    Frontend& ui;
    std::filesystem::path appFolder;

    std::filesystem::path file(std::string_view name) const { return appFolder / name; }
};

}  // namespace kestrava
