#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/date_time.h"

// All of the program's sense of time comes from here, so that a test can stop the clock and move it by hand.

TDateTime NowUtc();
TDateTime NowLocal();
/// Time since an arbitrary start; it never jumps when the system clock is set.
std::chrono::milliseconds Ticks();

/// A timer of the interface thread that follows the program's clock.
class TClockTimer {
public:
    explicit TClockTimer(std::function<void()> onTimeout);
    ~TClockTimer();

    void Start(std::chrono::milliseconds interval);
    void StartOnce(std::chrono::milliseconds delay);
    void Stop();
    bool IsActive() const { return due_.has_value(); }

private:
    friend class TManualClock;

    void Schedule(std::chrono::milliseconds interval, bool repeats);
    void Fire();

    std::function<void()> onTimeout_;
    QTimer timer_;
    std::chrono::milliseconds interval_{};
    std::optional<std::chrono::milliseconds> due_;
    bool repeats_ = false;
};

/// While one exists, the clock stands still and timers fire only from `Advance`.
class TManualClock {
public:
    explicit TManualClock(const QDateTime& start = QDateTime({2024, 6, 1}, {12, 0}, Qt::UTC));
    ~TManualClock();
    TManualClock(const TManualClock&) = delete;
    TManualClock& operator=(const TManualClock&) = delete;

    /// Moves the clock on, firing each timer at its moment.
    void Advance(std::chrono::milliseconds span);
};
