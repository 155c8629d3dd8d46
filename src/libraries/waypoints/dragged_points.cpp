#include "libraries/waypoints/dragged_points.h"

#include <QMimeData>

#include "platform/byte_stream.h"

namespace {

constexpr const char* PointsFormat = "application/x-corvane-points";
constexpr std::size_t PointSize = 3 * sizeof(double);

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
