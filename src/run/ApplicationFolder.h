// The application folder: input.csv, the workbooks, output.txt, help and pictures.
#pragma once

#include <filesystem>

namespace kestrava {

// The per-user data folder (~/.local/share/Kestrava, or $XDG_DATA_HOME/Kestrava).
std::filesystem::path defaultApplicationFolder();

// The files the program ships (data/ of the source tree).
std::filesystem::path shippedDataFolder();

// Creates the folder when needed and copies into it every shipped file it does not yet hold;
// files already there are kept. RunError 75 when the folder cannot be prepared.
void prepareApplicationFolder(const std::filesystem::path& folder);

}  // namespace kestrava
