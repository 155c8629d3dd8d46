#pragma once

#include <QString>

#include "core/units/units.h"
#include "platform/date_time.h"

class QMimeData;

struct TDraggedPoint {
    TLatLong Location;
    double Altitude = UnknownAltitude;
};

/// Lets the waypoints window make waypoints of a drag: a grid of track or route points calls this on its data.
void SetDraggedPoints(QMimeData& data, const std::vector<TDraggedPoint>& points);
/// Empty for any other drag.
std::vector<TDraggedPoint> DraggedPoints(const QMimeData& data);

/// A waypoint of another list, such as a handheld's, that the waypoints window takes in as it is.
struct TDraggedWaypoint {
    QString Name;
    TLatLong Location;
    double Altitude = UnknownAltitude;
    QString Comment;
    QString Description;
    /// UTC; 0 when unknown.
    TDateTime Time = 0;
};

void SetDraggedWaypoints(QMimeData& data, const std::vector<TDraggedWaypoint>& waypoints);
/// Empty for any other drag.
std::vector<TDraggedWaypoint> DraggedWaypoints(const QMimeData& data);

/// A route of another list, such as a handheld's: its name and the waypoints that it passes, in order.
struct TDraggedRoute {
    QString Name;
    std::vector<TDraggedWaypoint> Points;
};

void SetDraggedRoutes(QMimeData& data, const std::vector<TDraggedRoute>& routes);
/// Empty for any other drag.
std::vector<TDraggedRoute> DraggedRoutes(const QMimeData& data);
