/*
 * Measures the process's memory from the kernel's page count and malloc's own counters.
 */
#include "endurance/memory_use.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

TMemoryUse MeasureMemoryUse() {
    malloc_trim(0);
    const struct mallinfo2 heap = mallinfo2();
    // /proc/self/statm: size, resident, shared, ... in pages.
    std::int64_t pages = 0, resident = 0;
    // If the read fails, resident stays zero.
    std::ifstream("/proc/self/statm") >> pages >> resident;
    // uordblks leaves out mapped blocks, so hblkhd is added.
    return {.Resident = resident * sysconf(_SC_PAGESIZE),
            .Heap = static_cast<std::int64_t>(heap.uordblks + heap.hblkhd)};
}
