// Where the files the program ships (input.csv, the help, the pictures) are found. An installed
// program finds them relative to its own executable (bin/../share/kestrava), so an installed
// tree can be moved or packaged; a program run from the build tree falls back to the data/
// folder of the source tree it was built from.
#pragma once

#include <filesystem>

namespace kestrava {

struct ShippedDataPlaces {
    std::filesystem::path executable;      // the running program
    std::filesystem::path fromExecutable;  // the shipped folder relative to the executable's folder
    std::filesystem::path buildTree;       // the build tree the program was built in
    std::filesystem::path sourceData;      // data/ of the source tree, for programs in buildTree
};

// The shipped folder: beside the executable when it is there, else the source tree's data/ for
// a program inside the build tree. RunError 75, naming the folder looked for, when neither is.
std::filesystem::path locateShippedData(const ShippedDataPlaces& places);

// The places of this program (its executable from /proc/self/exe).
ShippedDataPlaces thisProgramsDataPlaces();

}  // namespace kestrava
