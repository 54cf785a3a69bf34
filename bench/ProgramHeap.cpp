// Every benchmark runs under the heap policy of the programs it measures (app/ProgramHeap.h), set
// before main as their mains set it first.
#include "app/ProgramHeap.h"

namespace {
const bool heapKept = kestrava::keepFreedHeapMemory();
}  // namespace
