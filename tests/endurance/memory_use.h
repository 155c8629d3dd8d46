#pragma once

#include <cstdint>

/// What this process holds, in bytes.
struct TMemoryUse {
    /// Resident pages.
    std::int64_t Resident = 0;
    /// Blocks that malloc has handed out and not been given back, mapped ones included.
    std::int64_t Heap = 0;
};

/// Hands freed memory back to the system first, so that RSS tells what is in use.
TMemoryUse MeasureMemoryUse();
