#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

#include "core/objects/gps_fix.h"

// Program-wide lists through which folders that do not know each other tell of changes. Interface thread only.

class TCvnBaseTrack;
Q_MOC_INCLUDE("core/objects/base_track.h")

enum class GpsEvent { Status = 1, Time = 2, Position = 4, Vector = 8, MagneticVariation = 0x10 };
Q_DECLARE_FLAGS(GpsEvents, GpsEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(GpsEvents)

struct TGpsSubscription {
    GpsEvents Mask;
    int Key = 0;
    /// Required. The subscription ends with it.
    QPointer<QObject> Owner;
    std::function<void(QObject* driver, GpsEvents events, const TGpsFix& fix)> Handler;
};

class TCvnGpsEventHandlerList {
public:
    /// A key that is already subscribed keeps its handler and takes the new mask; an empty mask silences it.
    void Add(TGpsSubscription subscription);
    /// Calls those whose mask has one of the events, in the order in which they subscribed.
    void Notify(QObject* driver, GpsEvents events, TGpsFix fix) const;

private:
    std::vector<TGpsSubscription> subscriptions_;
};

enum class TrackEvent { Changed, Added, Removed };

class TCvnTrackEventHandlerList : public QObject {
    Q_OBJECT
public:
    void Notify(TCvnBaseTrack* track, TrackEvent event) { emit Notified(track, event); }

signals:
    void Notified(TCvnBaseTrack* track, TrackEvent event);
};

class TCvnNotifyEventHandlerList : public QObject {
    Q_OBJECT
public:
    void Notify() { emit Notified(); }

signals:
    void Notified();
};

TCvnGpsEventHandlerList& GpsObservers();
TCvnTrackEventHandlerList& TrackObservers();
/// Told when the user confirms the preferences.
TCvnNotifyEventHandlerList& SettingsObservers();
