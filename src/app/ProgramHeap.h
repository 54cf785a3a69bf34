// The heap policy of Kestrava's programs (the command line and the desktop). Writing a workbook
// allocates and frees the same few hundred kilobytes again and again (zlib's compression state
// for each of its nine parts, the worksheet's rows); with glibc's defaults each free hands the
// top of the heap back to the kernel (trim threshold 128 kB) and the next part faults the same
// pages in anew. On a virtual machine that costs more than the compression itself: 3 ms of a
// 7 ms plume workbook in a running desktop, a fifth of a `kestrava-cli run`. The programs keep
// what they free instead, up to the bounds below.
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
