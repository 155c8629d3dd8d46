/*
 * Keeps the index of the step shown and moves it on by a timer that runs only in the Playing
 * state. Every change of index goes through ShowFrame, which also sets the hold that Tick counts
 * down. RelativeTimeText stands apart and words a time relative to now.
 */
#include "marine/grib/forecast_player.h"

#include "core/translate.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr std::chrono::seconds FrameTime{1};
constexpr int TicksOnLastStep = 4;
constexpr int HoursPerDay = 24;

}  // namespace

void TForecastPlayer::SetSteps(std::vector<TDateTime> steps) {
    steps_ = std::move(steps);
    ShowFrame(0);
    if (steps_.empty()) Stop();
}

void TForecastPlayer::ShowFrame(int index) {
    index_ = steps_.empty() ? 0 : std::max(index, 0) % Count();
    // Tick lowers a hold of 4 to 3, 2 and 1 and moves on at 0; elsewhere the first tick moves on.
    ticksToHold_ = index_ == Count() - 1 ? TicksOnLastStep : 0;
    emit OnChange();
}

void TForecastPlayer::Play() {
    ShowFrame(0);
    SetState(PlayState::Playing);
}

void TForecastPlayer::Pause() {
    if (state_ != PlayState::Stopped) SetState(state_ == PlayState::Paused ? PlayState::Playing : PlayState::Paused);
}

void TForecastPlayer::SetState(PlayState state) {
    state_ = state;
    state == PlayState::Playing ? timer_.Start(FrameTime) : timer_.Stop();
    emit OnChange();
}

void TForecastPlayer::Tick() {
    if (index_ >= Count() - 1 && !Loop) return Stop();
    if (--ticksToHold_ <= 0) ShowFrame(index_ + 1);
}

QString RelativeTimeText(TDateTime utc) {
    // Times count in days: 2.1 ahead gives 50 hours, shown as 2 days, 2 hours.
    const qint64 ahead = Round((utc - NowUtc()) * HoursPerDay);
    if (ahead == 0) return Translate("Grib00200", "Now");
    const QString suffix = ahead < 0 ? ' ' + Translate("Grib00210", "ago") : QString();
    const qint64 hours = std::abs(ahead);
    if (hours < HoursPerDay) return Format(Translate("Grib00230", "%d hours%s"), hours, suffix);
    return Format(Translate("Grib00220", "%d days, %d hours%s"), hours / HoursPerDay, hours % HoursPerDay, suffix);
}
