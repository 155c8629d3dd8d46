/*
 * Tells the program the time, either from the system or from state that is moved by hand. Each
 * timer stands in one shared list while it lives and notes when it is due. Normally its Qt timer
 * fires it; under the manual clock Qt's timeouts are ignored and `Advance` goes through the list
 * instead.
 */
#include "platform/clock.h"

#include <atomic>
#include <vector>

using std::chrono::milliseconds;

namespace {

/// The manual clock's state, which workers read too.
std::atomic<bool> IsManual = false;
std::atomic<milliseconds> ManualTicks;
/// Milliseconds since 1970 at tick zero.
std::atomic<qint64> ManualOrigin;

std::vector<TClockTimer*>& Timers() {
    static std::vector<TClockTimer*> timers;
    return timers;
}

qint64 UnixMilliseconds() {
    return IsManual ? ManualOrigin + Ticks().count() : QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

TDateTime NowUtc() {
    return FromUnixSeconds(UnixMilliseconds() / 1000.0);
}

TDateTime NowLocal() {
    return ToDateTime(QDateTime::fromMSecsSinceEpoch(UnixMilliseconds()));
}

milliseconds Ticks() {
    if (IsManual) return ManualTicks;
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

TClockTimer::TClockTimer(std::function<void()> onTimeout) : onTimeout_(std::move(onTimeout)) {
    Timers().push_back(this);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.callOnTimeout([this] {
        if (!IsManual) Fire();
    });
}

TClockTimer::~TClockTimer() {
    std::erase(Timers(), this);
}

void TClockTimer::Start(milliseconds interval) {
    // A repeat of 0 ms would stay due at the same tick, and `Advance` would never leave its loop.
    Schedule(std::max(interval, milliseconds(1)), true);
}

void TClockTimer::StartOnce(milliseconds delay) {
    Schedule(std::max(delay, milliseconds(0)), false);
}

void TClockTimer::Stop() {
    due_.reset();
    timer_.stop();
}

void TClockTimer::Schedule(milliseconds interval, bool repeats) {
    interval_ = interval;
    repeats_ = repeats;
    due_ = Ticks() + interval;
    if (!IsManual) timer_.start(interval);
}

void TClockTimer::Fire() {
    if (repeats_) {
        due_ = Ticks() + interval_;
    } else {
        // Stopped before the callback runs, so that the callback may start the timer again.
        Stop();
    }
    const auto onTimeout = onTimeout_;  // It may destroy the timer.
    onTimeout();
}

TManualClock::TManualClock(const QDateTime& start) {
    ManualTicks = Ticks();
    // Origin plus ticks must read `start`: with start at 1000 and ticks at 400 the origin is 600.
    ManualOrigin = start.toMSecsSinceEpoch() - ManualTicks.load().count();
    IsManual = true;
}

TManualClock::~TManualClock() {
    // Cleared first, as `Schedule` starts Qt timers only off the manual clock. Each active timer
    // then waits its full interval anew.
    IsManual = false;
    for (TClockTimer* timer : Timers()) {
        if (timer->IsActive()) timer->Schedule(timer->interval_, timer->repeats_);
    }
}

void TManualClock::Advance(milliseconds span) {
    const milliseconds end = Ticks() + span;
    const auto dueTime = [](const TClockTimer* timer) { return timer->due_.value_or(milliseconds::max()); };
    for (;;) {
        // Searched afresh each round, since a callback may add, stop or destroy timers. A 100 ms
        // repeat started just before `Advance(250)` fires at 100 and 200.
        const auto next = std::ranges::min_element(Timers(), {}, dueTime);
        if (next == Timers().end() || dueTime(*next) > end) break;
        ManualTicks = std::max(Ticks(), dueTime(*next));
        (*next)->Fire();
    }
    ManualTicks = std::max(Ticks(), end);
}
