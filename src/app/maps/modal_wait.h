#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "platform/clock.h"

/// Holds back what would replace the map shown until no modal window or popup menu is up: such a window may work on
/// that map, and its own event loop would free the map under it. Whatever the GPS, a second start or an offer drives
/// waits here.
class TModalWait {
public:
    TModalWait();

    /// Runs the action now when no such window is up, else once the last has closed; actions run in the order given.
    void Run(std::function<void()> action);
    /// Whether an action waits, so that a caller that asks again and again waits once.
    bool IsWaiting() const { return !waiting_.empty(); }

    static bool ModalWindowOrMenuUp();

    /// How often a waiting action looks whether the window has closed.
    static constexpr std::chrono::milliseconds Interval{250};

private:
    void RunWaiting();

    std::deque<std::function<void()>> waiting_;
    bool running_ = false;
    TClockTimer timer_;
};
