#pragma once

#include <optional>

#include "core/geo/lat_long_box.h"
#include "core/objects/base_route.h"

class TCvnWP;
class TWaypointLibrary;

/// A route point counts as being at a waypoint when it is nearer than this many metres.
inline constexpr double RouteLinkDistance = 0.1;

/// The nearest waypoint within `RouteLinkDistance`, of that name when one is given; null without any.
TCvnWP* FindWaypointAt(const TWaypointLibrary& waypoints, const TLatLong& position, const QString& name = {});
/// `TCvnRoutePoint::SetLocation`, where a library waypoint that goes along takes the height of its new place.
void MoveRoutePoint(TCvnRoutePoint& point, const TLatLong& location, bool waypointGoesAlong);

/// The route of the library, and of everything that delivers routes. It starts with the look of `RouteDefaults`. Hold a
/// `TUpdateLock` while adding many points. Windows on a route follow `OnChange` and close on `destroyed`. Its files
/// are in `route_file.h`.
class TCvnRoute : public TCvnBaseRoute {
public:
    TCvnRoute();

    /// Round all points; nothing without any.
    std::optional<TLatLongBox> GetBounds() const;
    /// Links each unlinked point to the waypoint that is there, or to a new hidden one in `\Waypoints\Routes`.
    void LinkPointsToLibrary(TWaypointLibrary& waypoints);
};

/// As many points, each within a millionth of a degree of its counterpart.
bool HaveSamePoints(const TCvnBaseRoute& first, const TCvnBaseRoute& second);
