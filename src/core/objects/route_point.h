#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "core/types.h"
#include "platform/settings.h"

class TCvnBaseRoute;
class TCvnBaseWaypoint;

/// Whether a linked waypoint goes along when its route point is moved. The numbers are stored.
enum class MoveWaypoints { Ask = 2, Always = 6, Never = 7 };
inline const TSetting<MoveWaypoints> RouteMoveWaypoints{"Preferences", "Route Move Waypoints", MoveWaypoints::Ask};

/// One point of a route, which may be linked to a waypoint. The link ends when either of the two is destroyed.
class TCvnRoutePoint {
public:
    explicit TCvnRoutePoint(const TLatLong& location = {}, const QString& name = {})
        : Name(name), location_(location) {}
    ~TCvnRoutePoint();
    TCvnRoutePoint(const TCvnRoutePoint&) = delete;
    TCvnRoutePoint& operator=(const TCvnRoutePoint&) = delete;

    /// Its own name, which counts while it is not linked.
    QString Name;
    /// Planned, in km/h; 0 or less for none. Call the route's `PointsEdited` after changing it.
    float Speed = 0;
    /// The waypoint's record as the long form held it, until the library has made the link.
    QByteArray WaypointRecord;

    const TLatLong& Location() const { return location_; }
    /// Metres and degrees from the previous point; 0 for the first.
    double LegDistance() const { return legDistance_; }
    float Course() const { return course_; }
    TCvnBaseWaypoint* Waypoint() const { return waypoint_; }
    /// The linked waypoint's name, else its own.
    const QString& DisplayName() const;

    /// Links or, with none, unlinks. Nothing moves, and the route is not told.
    void SetWaypoint(TCvnBaseWaypoint* waypoint);
    /// Whether the linked waypoint goes along when the point moves to `location`: a locked one never does, any other
    /// as `RouteMoveWaypoints` or the user says. Nothing when the user cancels. The question runs the event loop, in
    /// which the point and its route may be freed (the organiser's synchronisation rebuilds and deletes routes), so
    /// it reads the point only before it: watch `Lifetime()` across it before moving the point.
    std::optional<bool> WaypointGoesAlong(const TLatLong& location) const;
    /// Moves without asking: a linked waypoint that is not at `location` goes along, taking this point with it, when
    /// `waypointGoesAlong` and it is not locked, and is unlinked otherwise.
    void SetLocation(const TLatLong& location, bool waypointGoesAlong);
    /// Asks as `WaypointGoesAlong`, then moves the point if it is still there. Gives whether it is; the caller
    /// touches it, and its route, only then.
    bool SetLocation(const TLatLong& location);
    /// Expires when the point is destroyed.
    std::weak_ptr<const void> Lifetime() const;
    /// Copies location, speed and link, but not the name.
    void Assign(const TCvnRoutePoint& other);

    // The short form is that of version 3 of the route file, the long form ("Ex") that of version 4. A record that
    // does not hold together changes nothing and gives false.
    QByteArray SaveToString() const;
    bool LoadFromString(const QByteArray& record);
    QByteArray SaveToStringEx() const;
    bool LoadFromStringEx(const QByteArray& record);

private:
    friend class TCvnBaseRoute;
    friend class TCvnBaseWaypoint;

    /// Whether a move to `location` leaves the linked waypoint behind, unless it goes along.
    bool MovesAwayFromWaypoint(const TLatLong& location) const;

    TLatLong location_;
    double legDistance_ = 0;
    float course_ = 0;
    TCvnBaseWaypoint* waypoint_ = nullptr;
    TCvnBaseRoute* route_ = nullptr;
    /// Made when first watched.
    mutable std::shared_ptr<const bool> life_;
};
