#include "mapview/paths/view_marks.h"

#include "mapview/paint/map_painting.h"

void TSelectionLayer::SetCorners(const TLatLong& corner1, const TLatLong& corner2) {
    corners_ = {corner1, corner2};
    emit OnChange();
}

void TSelectionLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    if (!HasSelection() || projection.Medium() != TMapMedium::Screen) return;
    const auto first = projection.Plane()->ToPlane(corners_[0]);
    const auto second = projection.Plane()->ToPlane(corners_[1]);
    if (!first || !second) return;
    // It is a box of latitudes and longitudes on a vector map, and of the shown image's pixels on a raster map.
    const QTransform& toDevice = projection.PlaneToDevice();
    const bool geographic = projection.Plane()->IsGeographic();
    const QPoint from = toDevice.map(*first).toPoint(), to = toDevice.map(*second).toPoint();
    // A box of image pixels that is no wider or taller than one column or row is no box.
    if (!geographic && (from.x() == to.x() || from.y() == to.y())) return;
    const QPolygonF frame = geographic ? toDevice.map(QPolygonF(QRectF(*first, *second)))
                                       : QPolygonF(QRectF(toDevice.map(*first), toDevice.map(*second)));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(MapPen(projection, Qt::white, 3));
    DrawPolyline(painter, projection.Viewport(), frame);
    painter.setPen(QPen(projection.Ink(Qt::black), 1, Qt::DashDotLine));
    DrawPolyline(painter, projection.Viewport(), frame);
}

void TCourseLayer::SetLine(const TLatLong& start, const TLatLong& end) {
    ends_ = {start, end};
    if (Visible()) emit OnChange();
}

void TCourseLayer::SetColor(const QColor& color) {
    color_ = color;
    emit OnChange();
}

void TCourseLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    if (projection.Medium() != TMapMedium::Screen || ends_[0] == ends_[1] || !projection.IsOnMap(ends_[0])) return;
    painter.setPen(MapPen(projection, color_, 2));
    DrawPolyline(painter, projection, ends_);
}
