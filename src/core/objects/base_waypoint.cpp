/*
 * Keeps a waypoint and its linked route points in step. A new location is first written to all
 * linked points, then each route concerned is told once, and the waypoint's own callback comes
 * last.
 */
#include "core/objects/base_waypoint.h"

#include <QPointer>

#include "core/objects/base_route.h"

// Copied links would let this object's destructor unlink points that are linked to the other
// waypoint.
TCvnBaseWaypoint::TCvnBaseWaypoint(const TCvnBaseWaypoint& other)
    : TWaypointAttributes(other), values_(other.values_) {}

TCvnBaseWaypoint& TCvnBaseWaypoint::operator=(const TCvnBaseWaypoint& other) {
    TCvnBaseWaypoint::Assign(other);
    return *this;
}

TCvnBaseWaypoint::~TCvnBaseWaypoint() {
    // The routes are not told: their listeners would run while the owner of this waypoint is half way through a change.
    for (TCvnRoutePoint* point : linkedPoints_) {
        point->Name = Name();
        // Cleared directly, since `SetWaypoint` would erase from the list that this loop walks.
        point->waypoint_ = nullptr;
    }
}

void TCvnBaseWaypoint::SetLocation(const TLatLong& location) {
    if (location == values_.Location) return;
    values_.Location = location;
    for (TCvnRoutePoint* point : linkedPoints_) point->location_ = location;

    const std::vector<TCvnBaseRoute*> uses = RouteUses();
    // A listener of one route may delete another, so the routes are held by guarded pointers.
    for (const auto& route : std::vector<QPointer<TCvnBaseRoute>>(uses.begin(), uses.end())) {
        if (route) route->PointsEdited();
    }
    if (OnLocationChange) OnLocationChange();
}

void TCvnBaseWaypoint::SetProximity(double metres) {
    if (metres == values_.Proximity) return;
    values_.Proximity = metres;
    if (OnProximityChange) OnProximityChange();
}

void TCvnBaseWaypoint::Assign(const TCvnBaseWaypoint& other) {
    TWaypointAttributes::operator=(other);
    const TValues wanted = other.values_;
    const TValues previous = std::exchange(values_, wanted);
    // The old values go back in so that the setters see a difference; otherwise they would return
    // early and leave linked points behind.
    values_.Location = previous.Location;
    values_.Proximity = previous.Proximity;
    SetLocation(wanted.Location);
    SetProximity(wanted.Proximity);
}

std::vector<TCvnBaseRoute*> TCvnBaseWaypoint::RouteUses() const {
    std::vector<TCvnBaseRoute*> routes;
    for (const TCvnRoutePoint* point : linkedPoints_) {
        if (point->route_ && std::ranges::find(routes, point->route_) == routes.end()) routes.push_back(point->route_);
    }
    return routes;
}
