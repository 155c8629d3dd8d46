#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "platform/clock.h"

class QWidget;

/// Holds back what would replace the map shown until no modal window or popup menu is up: such a window may work on
/// that map, and its own event loop would free the map under it. Whatever the GPS, a second start or an offer drives
/// waits here.
class TModalWait {
public:
    /// Whether a modal window asked for what waits here and holds nothing that it replaces, so that it may run while
    /// that window is up.
    using TWindowTest = std::function<bool(const QWidget& window)>;

    /// Without a test, every modal window holds the actions back.
    explicit TModalWait(TWindowTest mayRunUnder = {});

    /// Runs the action now when no such window is up, else once the last has closed; actions run in the order given.
    void Run(std::function<void()> action);
    /// Whether an action waits, so that a caller that asks again and again waits once.
    bool IsWaiting() const { return !waiting_.empty(); }

    static bool ModalWindowOrMenuUp();

    /// How often a waiting action looks whether the window has closed.
    static constexpr std::chrono::milliseconds Interval{250};

private:
    void RunWaiting();
    /// A popup menu, or a modal window that the test does not let through.
    bool HeldBack() const;

    std::deque<std::function<void()>> waiting_;
    bool running_ = false;
    TWindowTest mayRunUnder_;
    TClockTimer timer_;
};
