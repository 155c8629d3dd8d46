/*
 * Compares the vessel's distance from its anchor with the alarm distance, at each new location and
 * once a second. Those signals lead to `Check`, which works out the state and hands a change to
 * `SetState`, and that starts or stops the tone. The one-shot timer keeps the alarm going, as
 * `Sound` starts it again each time.
 */
#include "gps/navigation/anchor_watch.h"

#include "core/ui/sound.h"

using namespace std::chrono_literals;

namespace {

constexpr auto LongestBlindTime = 30s;
constexpr auto SoundInterval = 2s;
constexpr auto QuietTime = 60s;

}  // namespace

TAnchorWatch::TAnchorWatch(const TGpsReceiver& receiver) : receiver_(receiver) {
    connect(&receiver, &TFixSource::OnLocationChanged, this, [this] {
        lastSeen_ = Ticks();
        Check();
    });
    // Without this tick a silent receiver would never raise the alarm, since no location would
    // arrive to start a check.
    connect(&receiver, &TGpsReceiver::OnSecond, this, &TAnchorWatch::Check);
}

void TAnchorWatch::Arm(const TLatLong& anchor) {
    anchor_ = anchor;
    // Gives a watch armed without a fix the full 30 seconds before it alarms.
    lastSeen_ = Ticks();
    SetState(WatchState::Armed);
    Check();
}

void TAnchorWatch::Disarm() {
    SetState(WatchState::Off);
}

void TAnchorWatch::SetAlarmDistance(double metres) {
    AnchorAlarmDistance.Set(metres);
    emit OnStateChange();
    Check();
}

void TAnchorWatch::Silence() {
    // Puts off the next tone to 60 seconds from now; after it `Sound` is back to every 2 seconds.
    if (state_ == WatchState::Alarm) soundTimer_.StartOnce(QuietTime);
}

std::optional<TGcResult> TAnchorWatch::ToAnchor() const {
    if (state_ == WatchState::Off || !receiver_.IsFixValid()) return std::nullopt;
    return SolveGeodesic(receiver_.Fix().Location, anchor_);
}

void TAnchorWatch::Check() {
    if (state_ == WatchState::Off) return;
    const auto toAnchor = ToAnchor();
    // Losing the fix never ends an alarm.
    const bool isAdrift = toAnchor ? toAnchor->Distance > AnchorAlarmDistance.Get() : state_ == WatchState::Alarm;
    // With the alarm distance at 50, 50 m is still inside and 50.1 m is adrift.
    const WatchState state =
        isAdrift || Ticks() - lastSeen_ >= LongestBlindTime ? WatchState::Alarm : WatchState::Armed;
    // Entering the alarm again at each check would replay the tone and cut short the quiet time.
    if (state != state_) SetState(state);
}

void TAnchorWatch::SetState(WatchState state) {
    state_ = state;
    state == WatchState::Alarm ? Sound() : soundTimer_.Stop();
    emit OnStateChange();
}

void TAnchorWatch::Sound() {
    PlayTone(AlertTone::Alarm);
    soundTimer_.StartOnce(SoundInterval);
}
