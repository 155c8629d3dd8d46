#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

/// While it lives, the leak check passes over what is allocated. The OpenGL driver allocates when it is loaded and is
/// unloaded before the check, which can then neither name nor pass over what it left: use this around a test that
/// makes a context, and nowhere else.
class TOutsideAllocations {
public:
#if defined(__SANITIZE_ADDRESS__)
    TOutsideAllocations() {
        __lsan_disable();
    }
    ~TOutsideAllocations() {
        __lsan_enable();
    }
#else
    TOutsideAllocations() {}
    ~TOutsideAllocations() {}
#endif
    TOutsideAllocations(const TOutsideAllocations&) = delete;
    TOutsideAllocations& operator=(const TOutsideAllocations&) = delete;
};
