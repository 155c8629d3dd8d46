/*
 * Catches what the work throws on each thread, as an exception leaving a thread would end the
 * program.
 */
#include "charts/cell/decoding_threads.h"

#include <exception>
#include <mutex>
#include <vector>

namespace enc_decoding {

void OnSeveralThreads(unsigned helpers, const std::function<void()>& work) {
    std::mutex failing;
    std::exception_ptr failure;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard lock(failing);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        // Leaving this block joins the threads, so `failure` is read below without the lock.
        std::vector<std::jthread> threads;
        for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(guarded);
        guarded();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace enc_decoding
