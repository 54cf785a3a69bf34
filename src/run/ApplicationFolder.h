// The application folder: input.csv, the workbooks, output.txt, help and pictures.
#pragma once

#include <filesystem>

namespace kestrava {

// The per-user data folder (~/.local/share/Kestrava, or $XDG_DATA_HOME/Kestrava).
std::filesystem::path defaultApplicationFolder();

// The files the program ships, found as run/ShippedData.h says. RunError 75 when missing.
std::filesystem::path shippedDataFolder();

// Creates the folder when needed and copies into it every shipped file it does not yet hold;
// files already there are kept. RunError 75 when the folder cannot be prepared or the shipped
// files are missing.
void prepareApplicationFolder(const std::filesystem::path& folder);

}  // namespace kestrava
