#pragma once

#include <QObject>

#include <vector>

#include "platform/clock.h"

enum class PlayState { Stopped, Playing, Paused };

/// Steps through the times of a forecast, by hand or once a second.
class TForecastPlayer : public QObject {
    Q_OBJECT
public:
    /// Starts again after a rest on the last step.
    bool Loop = true;

    const std::vector<TDateTime>& Steps() const { return steps_; }
    int Count() const { return static_cast<int>(steps_.size()); }
    int Index() const { return index_; }
    PlayState State() const { return state_; }

    /// Shows the first. With none, it stops.
    void SetSteps(std::vector<TDateTime> steps);
    /// An index beyond the last wraps round.
    void ShowFrame(int index);
    /// From the first step.
    void Play();
    /// Goes on when it is paused.
    void Pause();
    void Stop() { SetState(PlayState::Stopped); }

signals:
    /// The steps, the one shown or the state.
    void OnChange();

private:
    void SetState(PlayState state);
    void Tick();

    std::vector<TDateTime> steps_;
    int index_ = 0;
    int ticksToHold_ = 0;
    PlayState state_ = PlayState::Stopped;
    TClockTimer timer_{[this] { Tick(); }};
};

/// Such as "Now" or "5 hours ago".
QString RelativeTimeText(TDateTime utc);
