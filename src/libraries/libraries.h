#pragma once

class TRouteLibrary;
class TTrackLibrary;
class TWaypointLibrary;

/// The user's three libraries, for drivers, imports and exchanges. Features get it with `app.Get<TLibraries>()`.
struct TLibraries {
    TWaypointLibrary& Waypoints;
    TRouteLibrary& Routes;
    TTrackLibrary& Tracks;
};
