#pragma once

#include "core/geo/great_circle.h"
#include "gps/gps_receiver.h"

enum class WatchState { Off, Armed, Alarm };

/// Metres.
inline const TSetting<double> AnchorAlarmDistance{"Anchor", "Alarm Distance", 50};
/// Relative to the icons folder; empty for the program's own.
inline const TSetting<QString> AnchorIconFile{"Anchor", "Icon", {}};
inline const TSetting<int> AnchorCircleWidth{"Anchor", "Line Width", 2};
inline const TSetting<QColor> AnchorCircleColor{"Anchor", "Line Color", QColor(Qt::blue)};

/// Sounds while the vessel is outside a circle round its anchor, or while its position is lost.
class TAnchorWatch : public QObject {
    Q_OBJECT
public:
    explicit TAnchorWatch(const TGpsReceiver& receiver);

    void Arm(const TLatLong& anchor);
    void Disarm();
    void SetAlarmDistance(double metres);
    /// Quiet for a minute, or until the next alarm.
    void Silence();

    WatchState GetWatchState() const { return state_; }
    const TLatLong& Anchor() const { return anchor_; }
    /// From the vessel to the anchor; empty while off or without a valid fix.
    std::optional<TGcResult> ToAnchor() const;

signals:
    /// The state, the anchor or the circle.
    void OnStateChange();

private:
    void Check();
    void SetState(WatchState state);
    void Sound();

    const TGpsReceiver& receiver_;
    WatchState state_ = WatchState::Off;
    TLatLong anchor_;
    std::chrono::milliseconds lastSeen_{};
    TClockTimer soundTimer_{[this] { Sound(); }};
};
