#pragma once

#include <QCursor>

enum class MapCursor {
    Distance,
    Draw,
    InfoPoint,
    Observation,
    Waypoint,
    Zoom,
    Track,
    TrackDraw,
    Route,
    RouteDraw,
    Target,
    Camera,
    GrabOpen,
    GrabClose,
    MapQuery,
    Select,
    QuorrelEvent,
};

/// The pointer of a map tool in the colours of the display mode in force; ask again when that changes.
QCursor ToolCursor(MapCursor cursor);
