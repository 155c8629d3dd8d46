#pragma once

#include <functional>

#include "gps/navigation/navigator.h"
#include "gps/ui/instruments/readout.h"
#include "gps/ui/instruments/status_lamp.h"

class TSteeringDial;

/// Runs `refresh` when the view is shown and, while it is, at each change of the fix and once a second.
void FollowReceiver(QWidget& view, const TGpsReceiver& receiver, std::function<void()> refresh);

Lamp LampOf(FixState state);
/// Such as "Fix, 8 satellites" or "Old fix (00:12)".
QString FixStatusText(const TGpsReceiver& receiver);
/// With the side to steer to.
QString FormatCrossTrack(double metresToTheRight);

/// The fix as a status line over readouts, greyed while it is old.
class TFixPanel : public QWidget {
public:
    enum class Detail { Motion, Position, All };

    TFixPanel(const TGpsReceiver& receiver, Detail detail, QWidget* parent);
};

/// A dial and readouts for the navigator's leg, or else for the receiver's own.
class TSteeringPanel : public QWidget {
public:
    TSteeringPanel(const TGpsReceiver& receiver, const TNavigator& navigator, Qt::Orientation orientation,
                   QWidget* parent);

private:
    void Refresh();

    const TGpsReceiver& receiver_;
    const TNavigator& navigator_;
    TSteeringDial* dial_;
    TReadout* waypoint_;
    TReadout* courseToSteer_;
    TReadout* distance_;
    TReadout* crossTrack_;
    TReadout* timeToGo_;
};
