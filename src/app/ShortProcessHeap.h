// The heap of a short command-line process. Writing a workbook allocates and frees the same few
// hundred kilobytes again and again (zlib's compression state for each of its nine parts, the
// worksheet's rows); with glibc's defaults each free hands the top of the heap back to the kernel
// (trim threshold 128 kB) and the next part faults the same pages in anew, which costs more than
// the compression itself on a virtual machine. A process that ends within milliseconds keeps
// what it freed instead.
#pragma once

#include <cstddef>

namespace kestrava {

// Blocks below this come from the heap rather than from a mapping of their own.
inline constexpr std::size_t kHeapMappingThreshold = std::size_t{32} << 20;
// Free memory at the top of the heap is handed back only beyond this.
inline constexpr std::size_t kHeapTrimThreshold = std::size_t{64} << 20;

// Sets both thresholds for the whole process (call it first in main); false when the C library
// refuses them, which only costs time.
bool keepFreedHeapMemory();

}  // namespace kestrava
