#include "app/ProgramHeap.h"

#include <malloc.h>

namespace kestrava {

bool keepFreedHeapMemory()
{
    // Setting either one turns off glibc's sliding thresholds, so both are set.
    const bool mapping = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMappingThreshold)) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimThreshold)) == 1;
    return mapping && trim;
}

}  // namespace kestrava
