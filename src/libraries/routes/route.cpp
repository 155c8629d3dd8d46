/*
 * Ties route points to library waypoints by position, and moves or compares routes by it.
 * `FindWaypointAt` searches for a waypoint at a point; `LinkPointsToLibrary` relies on it and adds
 * a waypoint where it finds none. `MoveRoutePoint` then moves both ends of such a link, first the
 * waypoint through its library and then the point.
 */
#include "libraries/routes/route.h"

#include "core/geo/great_circle.h"
#include "libraries/line_defaults.h"
#include "libraries/waypoints/waypoint_library.h"

TCvnWP* FindWaypointAt(const TWaypointLibrary& waypoints, const TLatLong& position, const QString& name) {
    // About a metre; it spares nearly all of the geodesics.
    constexpr double BandDegrees = 1e-5;
    TCvnWP* nearest = nullptr;
    // Starting at the limit keeps out whatever is 0.1 m away or more: at exactly 0.1 `nearest` is
    // still null, so the tie rule below does not let it in.
    double least = RouteLinkDistance;
    for (TCvnWP* waypoint : waypoints.WaypointsNearLatitude(position.Latitude, BandDegrees)) {
        // Negated, so that a latitude that is not a number is skipped as well.
        if (!(std::abs(waypoint->Location().Latitude - position.Latitude) < BandDegrees)) continue;
        if (!name.isEmpty() && waypoint->Name().compare(name, Qt::CaseInsensitive) != 0) continue;
        const double distance = SolveGeodesic(position, waypoint->Location()).Distance;
        // Of two at the same distance, the one that comes first in the library.
        if (distance < least || (distance == least && nearest && waypoints.ComesBefore(*waypoint, *nearest))) {
            least = distance;
            nearest = waypoint;
        }
    }
    return nearest;
}

TCvnRoute::TCvnRoute() {
    SetStyle(RouteDefaults::Style.Get());
}

std::optional<TLatLongBox> TCvnRoute::GetBounds() const {
    std::optional<TLatLongBox> bounds;
    for (const TCvnRoutePoint& point : Points()) ExtendLatLongBox(bounds, point.Location());
    return bounds;
}

void TCvnRoute::LinkPointsToLibrary(TWaypointLibrary& waypoints) {
    const TUpdateLock lock(*this);
    for (TCvnRoutePoint& point : Points()) {
        if (point.Waypoint()) continue;
        TCvnWP* waypoint = FindWaypointAt(waypoints, point.Location());
        if (!waypoint) {
            waypoint = &waypoints.AddRouteWaypoint(point.Location());
            waypoint->SetHidden(true);
        }
        point.SetWaypoint(waypoint);
        PointsEdited();
    }
}

void MoveRoutePoint(TCvnRoutePoint& point, const TLatLong& location, bool waypointGoesAlong) {
    auto* waypoint = waypointGoesAlong ? dynamic_cast<TCvnWP*>(point.Waypoint()) : nullptr;
    // A locked waypoint, or one already at the place, is not relocated, but `SetLocation` below
    // runs in every case.
    const bool moves = waypoint && !waypoint->Locked() && waypoint->Location() != location;
    if (TWaypointLibrary* library = moves ? TWaypointLibrary::Holding(*waypoint) : nullptr) {
        library->Relocate(*waypoint, location);
    }
    point.SetLocation(location, waypointGoesAlong);
}

bool HaveSamePoints(const TCvnBaseRoute& first, const TCvnBaseRoute& second) {
    constexpr double Degrees = 1e-6;
    // Points are compared in order, and routes of different length are unequal. Latitudes 50 and
    // 50.0000005 match, 50 and 50.000002 do not.
    return std::ranges::equal(first.Points(), second.Points(), [](const TCvnRoutePoint& a, const TCvnRoutePoint& b) {
        return std::abs(a.Location().Latitude - b.Location().Latitude) <= Degrees &&
               std::abs(a.Location().Longitude - b.Location().Longitude) <= Degrees;
    });
}
