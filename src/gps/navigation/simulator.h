#pragma once

#include "gps/navigation/navigator.h"

/// Kilometres an hour.
inline const TSetting<double> SimulatorSpeed{"Simulator", "Speed", 20};

/// Runs a vessel along a route, a fix a second, in the place of the receiver.
class TSimulator : public QObject {
    Q_OBJECT
public:
    explicit TSimulator(TGpsReceiver& receiver) : receiver_(receiver) {}

    /// Stops, and takes a copy. Throws ECorvane for fewer than two points.
    void SetRoute(const QString& name, const TCvnBaseRoute& route);
    bool HasRoute() const { return !points_.empty(); }
    const QString& RouteName() const { return name_; }

    /// From the first point, or from where it was paused.
    void Start();
    /// The vessel lies still.
    void Pause();
    /// Gives the position back to the receiver, as the end of the route does.
    void Stop();
    bool IsRunning() const { return timer_.IsActive(); }
    bool IsPaused() const { return paused_; }
    /// From 0 to 1.
    double Progress() const { return length_ > 0 ? travelled_ / length_ : 0; }

signals:
    void OnChange();

private:
    void Step();
    void Report();

    TGpsReceiver& receiver_;
    QString name_;
    std::vector<TLegEnd> points_;
    /// Metres along the route: to each point, to its end and to the vessel.
    std::vector<double> distances_;
    double length_ = 0;
    double travelled_ = 0;
    bool paused_ = false;
    TClockTimer timer_{[this] { Step(); }};
};
