#include "libraries/waypoints/dragged_points.h"

#include <QMimeData>

#include "platform/byte_stream.h"

namespace {

constexpr const char* PointsFormat = "application/x-corvane-points";
constexpr const char* WaypointsFormat = "application/x-corvane-waypoints";
constexpr const char* RoutesFormat = "application/x-corvane-routes";
constexpr std::size_t PointSize = 3 * sizeof(double);

void WriteWaypoints(ByteWriter& out, const std::vector<TDraggedWaypoint>& waypoints) {
    out.U32(static_cast<std::uint32_t>(waypoints.size()));
    for (const TDraggedWaypoint& waypoint : waypoints) {
        out.Text32(waypoint.Name).F64(waypoint.Location.Latitude).F64(waypoint.Location.Longitude);
        out.F64(waypoint.Altitude).Text32(waypoint.Comment).Text32(waypoint.Description).F64(waypoint.Time);
    }
}

/// Appends those at a valid place.
void ReadWaypoints(ByteReader& in, std::vector<TDraggedWaypoint>& waypoints) {
    for (std::uint32_t count = in.U32(); count > 0; --count) {
        TDraggedWaypoint waypoint;
        waypoint.Name = in.Text32();
        waypoint.Location = {in.F64(), in.F64()};
        waypoint.Altitude = in.F64();
        waypoint.Comment = in.Text32();
        waypoint.Description = in.Text32();
        waypoint.Time = in.F64();
        if (IsValidLatLong(waypoint.Location)) waypoints.push_back(std::move(waypoint));
    }
}

}  // namespace

void SetDraggedPoints(QMimeData& data, const std::vector<TDraggedPoint>& points) {
    ByteWriter out;
    for (const auto& [location, altitude] : points) out.F64(location.Latitude).F64(location.Longitude).F64(altitude);
    data.setData(PointsFormat, out.Data());
}

std::vector<TDraggedPoint> DraggedPoints(const QMimeData& data) {
    std::vector<TDraggedPoint> points;
    for (ByteReader in(data.data(PointsFormat)); in.Remaining() >= PointSize;) {
        const TDraggedPoint point{{in.F64(), in.F64()}, in.F64()};
        if (IsValidLatLong(point.Location)) points.push_back(point);
    }
    return points;
}

void SetDraggedWaypoints(QMimeData& data, const std::vector<TDraggedWaypoint>& waypoints) {
    ByteWriter out;
    WriteWaypoints(out, waypoints);
    data.setData(WaypointsFormat, out.Data());
}

std::vector<TDraggedWaypoint> DraggedWaypoints(const QMimeData& data) {
    std::vector<TDraggedWaypoint> waypoints;
    const QByteArray bytes = data.data(WaypointsFormat);
    if (bytes.isEmpty()) return waypoints;
    try {
        ByteReader in(bytes);
        ReadWaypoints(in, waypoints);
    } catch (const EBadData&) {
        // A drag of another build: what was read stays.
    }
    return waypoints;
}

void SetDraggedRoutes(QMimeData& data, const std::vector<TDraggedRoute>& routes) {
    ByteWriter out;
    out.U32(static_cast<std::uint32_t>(routes.size()));
    for (const TDraggedRoute& route : routes) {
        out.Text32(route.Name);
        WriteWaypoints(out, route.Points);
    }
    data.setData(RoutesFormat, out.Data());
}

std::vector<TDraggedRoute> DraggedRoutes(const QMimeData& data) {
    std::vector<TDraggedRoute> routes;
    const QByteArray bytes = data.data(RoutesFormat);
    if (bytes.isEmpty()) return routes;
    try {
        ByteReader in(bytes);
        for (std::uint32_t count = in.U32(); count > 0; --count) {
            TDraggedRoute route;
            route.Name = in.Text32();
            ReadWaypoints(in, route.Points);
            routes.push_back(std::move(route));
        }
    } catch (const EBadData&) {
        // A drag of another build: the whole routes read stay.
    }
    return routes;
}
