#pragma once

#include <mutex>
#include <optional>

/// What `bind` makes, made under `lock` by the first call that gets it and kept in `slot` from then on. A `bind`
/// that throws leaves the slot empty, so that the next call tries anew.
template <class T, class Mutex, class Bind>
const T& BoundOnce(std::optional<T>& slot, Mutex& lock, Bind&& bind) {
    const std::lock_guard guard(lock);
    if (!slot) slot.emplace(bind());
    return *slot;
}
