#include "geodesy/entry/waypoint_drag.h"

#include <QMimeData>
#include <QVariant>

namespace {

// A property rather than a format, so that the address never leaves the process.
constexpr const char* WaypointProperty = "DraggedWaypoint";

}  // namespace

void SetDraggedWaypoint(QMimeData& data, const TCvnBaseWaypoint& waypoint) {
    data.setProperty(WaypointProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&waypoint)));
}

const TCvnBaseWaypoint* DraggedWaypoint(const QMimeData& data) {
    return reinterpret_cast<const TCvnBaseWaypoint*>(data.property(WaypointProperty).value<quintptr>());
}
