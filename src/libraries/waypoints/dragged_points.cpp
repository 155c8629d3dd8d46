/*
 * Packs points, waypoints and routes into the bytes of a drag and reads them back, each kind under
 * a format of its own. Points are bare records of fixed size, while waypoints and routes start
 * with a count and hold texts of varying length. Each reader must take the fields in the order in
 * which its writer puts them. Places that are not valid are dropped on reading.
 */
#include "libraries/waypoints/dragged_points.h"

#include <QMimeData>

#include "platform/byte_stream.h"

namespace {

constexpr const char* PointsFormat = "application/x-corvane-points";
constexpr const char* WaypointsFormat = "application/x-corvane-waypoints";
constexpr const char* RoutesFormat = "application/x-corvane-routes";
// Latitude, longitude and altitude: 24 bytes.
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
        // Braces evaluate from left to right, so the latitude is read first, as it was written.
        waypoint.Location = {in.F64(), in.F64()};
        waypoint.Altitude = in.F64();
        waypoint.Comment = in.Text32();
        waypoint.Description = in.Text32();
        waypoint.Time = in.F64();
        // Checked only once all fields are read, so that the next waypoint starts at the right
        // byte even when this one is dropped.
        if (IsValidLatLong(waypoint.Location)) waypoints.push_back(std::move(waypoint));
    }
}

void WriteRoutes(ByteWriter& out, const std::vector<TDraggedRoute>& routes) {
    out.U32(static_cast<std::uint32_t>(routes.size()));
    for (const TDraggedRoute& route : routes) {
        out.Text32(route.Name);
        WriteWaypoints(out, route.Points);
    }
}

/// Appends each whole route.
void ReadRoutes(ByteReader& in, std::vector<TDraggedRoute>& routes) {
    for (std::uint32_t count = in.U32(); count > 0; --count) {
        TDraggedRoute route;
        route.Name = in.Text32();
        ReadWaypoints(in, route.Points);
        // Reached only when all its points could be read: if the data breaks off in the third
        // route, the first two stay and the third is left out.
        routes.push_back(std::move(route));
    }
}

template <class TItem>
void SetDragged(QMimeData& data, const char* format, const std::vector<TItem>& items,
                void (*write)(ByteWriter&, const std::vector<TItem>&)) {
    ByteWriter out;
    write(out, items);
    data.setData(format, out.Data());
}

/// The items that `read` appends from the drag's bytes in `format`.
template <class TItem>
std::vector<TItem> Dragged(const QMimeData& data, const char* format, void (*read)(ByteReader&, std::vector<TItem>&)) {
    // Declared outside the try block, so that what was read before an error is still returned.
    std::vector<TItem> items;
    const QByteArray bytes = data.data(format);
    // A drag without this format gives no bytes, and so no items.
    if (bytes.isEmpty()) return items;
    try {
        ByteReader in(bytes);
        read(in, items);
    } catch (const EBadData&) {
        // A drag of another build: the whole items read stay.
    }
    return items;
}

}  // namespace

void SetDraggedPoints(QMimeData& data, const std::vector<TDraggedPoint>& points) {
    ByteWriter out;
    for (const auto& [location, altitude] : points) out.F64(location.Latitude).F64(location.Longitude).F64(altitude);
    data.setData(PointsFormat, out.Data());
}

std::vector<TDraggedPoint> DraggedPoints(const QMimeData& data) {
    std::vector<TDraggedPoint> points;
    // With no count in front, the length decides: 60 bytes give two points, and the 12 left over
    // are ignored. A drag without the format gives none.
    for (ByteReader in(data.data(PointsFormat)); in.Remaining() >= PointSize;) {
        const TDraggedPoint point{{in.F64(), in.F64()}, in.F64()};
        if (IsValidLatLong(point.Location)) points.push_back(point);
    }
    return points;
}

void SetDraggedWaypoints(QMimeData& data, const std::vector<TDraggedWaypoint>& waypoints) {
    SetDragged(data, WaypointsFormat, waypoints, WriteWaypoints);
}

std::vector<TDraggedWaypoint> DraggedWaypoints(const QMimeData& data) {
    return Dragged(data, WaypointsFormat, ReadWaypoints);
}

void SetDraggedRoutes(QMimeData& data, const std::vector<TDraggedRoute>& routes) {
    SetDragged(data, RoutesFormat, routes, WriteRoutes);
}

std::vector<TDraggedRoute> DraggedRoutes(const QMimeData& data) {
    return Dragged(data, RoutesFormat, ReadRoutes);
}
