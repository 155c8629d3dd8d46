#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace enc_decoding {

/// Calls `work` on this thread and on `helpers` more, and waits for all of them. The first exception passes on.
void OnSeveralThreads(unsigned helpers, const std::function<void()>& work);

/// Calls `work` with each index below `count`, in turns on this thread and up to three more, which share them out.
/// Each thread calls a copy of its own, so that what `work` keeps is room for one thread to work in.
template <class TWork>
void ShareOut(std::size_t count, std::size_t aTurn, const TWork& work) {
    // More would mostly wait for the memory.
    constexpr unsigned MostHelpers = 3;
    // Fewer are done on this thread alone: for a harbour cell of 2 MB, with some 17,000 records, the other threads
    // and their fresh memory cost more processor time than they saved, and gained no wall time.
    constexpr std::size_t LeastForSeveralCores = 32'768;
    const unsigned helpers =
        count < LeastForSeveralCores
            ? 0
            : std::min<std::size_t>(
                  {MostHelpers, std::max(1u, std::thread::hardware_concurrency()) - 1, count / aTurn / 2});
    std::atomic<std::size_t> next = 0;
    OnSeveralThreads(helpers, [&] {
        TWork own = work;
        for (std::size_t first; (first = next.fetch_add(aTurn)) < count;) {
            for (std::size_t i = first; i < std::min(first + aTurn, count); ++i) own(i);
        }
    });
}

}  // namespace enc_decoding
