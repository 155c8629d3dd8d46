/*
 * Draws a dashed ring round the waypoints of the proximity watch. It keeps no copy of them: a
 * change in the watch's model only reports that the layer changed, and Paint reads the rows
 * afresh.
 */
#include "app/vessel/proximity_rings.h"

#include <QPainter>

#include "core/geo/great_circle.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/waypoint.h"
#include "mapview/paint/map_painting.h"

namespace {

constexpr int Sides = 72;
const QColor RingColor(230, 120, 0);
constexpr double RingWidth = 1.5;

}  // namespace

TProximityRings::TProximityRings(const TProximityWatch& watch) : TMapLayer(TLayerOrder::Tracks), watch_(watch) {
    // These two signals have the same signature and so fit in one list; the two below differ and
    // are connected singly.
    for (const auto signal : {&TProximityWatch::rowsInserted, &TProximityWatch::rowsRemoved})
        connect(&watch, signal, this, &TMapLayer::OnChange);
    connect(&watch, &TProximityWatch::dataChanged, this, &TMapLayer::OnChange);
    connect(&watch, &TProximityWatch::modelReset, this, &TMapLayer::OnChange);
}

void TProximityRings::Paint(QPainter& painter, const TMapProjection& projection) {
    QPen pen = MapPen(projection, RingColor, RingWidth);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (int row = 0; row < watch_.rowCount(); ++row) {
        const TCvnWP* waypoint = watch_.WaypointAt(row);
        // A distance of zero or less has no ring, and a row may have no waypoint.
        if (!waypoint || waypoint->Hidden() || waypoint->Proximity() <= 0) continue;
        std::vector<TLatLong> ring;
        // Has 73 points for 72 sides: the last, at 72 * 5 = 360 degrees, repeats the first and
        // closes the ring.
        for (int corner = 0; corner <= Sides; ++corner) {
            ring.push_back(GreatCircleDestination(waypoint->Location(), waypoint->Proximity(), corner * 360.0 / Sides));
        }
        DrawPolyline(painter, projection, ring);
    }
}
