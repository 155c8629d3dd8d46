#pragma once

#include "core/units/units.h"

class QMimeData;

struct TDraggedPoint {
    TLatLong Location;
    double Altitude = UnknownAltitude;
};

/// Lets the waypoints window make waypoints of a drag: a grid of track or route points calls this on its data.
void SetDraggedPoints(QMimeData& data, const std::vector<TDraggedPoint>& points);
/// Empty for any other drag.
std::vector<TDraggedPoint> DraggedPoints(const QMimeData& data);
