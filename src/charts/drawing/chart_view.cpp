/*
 * Turns a mapping into one transform from longitude and latitude to device pixels, and works out
 * from it which box a rectangle covers and how a bearing points on the device.
 */
#include "charts/drawing/chart_view.h"

#include "geodesy/calibration/vector_mapping.h"
#include "platform/numbers.h"

namespace {

constexpr double OrdinaryDpi = 96;

}  // namespace

TEncView::TEncView(const TCvnVectorMapping& mapping, double pixelRatio)
    : Rect(QPointF(mapping.OriginX(), mapping.OriginY()) * pixelRatio,
           QSizeF(mapping.Width(), mapping.Height()) * pixelRatio),
      Scale(mapping.Scale()),
      Rotation(mapping.Rotation()),
      PixelsPerDegree(mapping.PixelsPerDegree() * pixelRatio),
      Zoom(pixelRatio * std::max(1, Round(mapping.ScreenDpi() / OrdinaryDpi))) {
    const auto map = [&](double latitude, double longitude) {
        return ToQPointF(mapping.LatLonValuesToScreen(latitude, longitude)) * pixelRatio;
    };
    // Three mapped points fix the transform: the origin gives the shift, and a degree east and a
    // degree north give the axes. It agrees with the mapping elsewhere only if that is affine.
    const QPointF origin = map(0, 0);
    const QPointF east = map(0, 1) - origin;
    const QPointF north = map(1, 0) - origin;
    Transform = QTransform(east.x(), east.y(), north.x(), north.y(), origin.x(), origin.y());
}

TLatLongBox TEncView::BoxOf(const QRectF& rect) const {
    const QRectF world = Transform.inverted().mapRect(rect);
    // Latitude is y here, so the bottom is the northern edge.
    return {world.bottom(), world.left(), world.top(), world.right()};
}

TLatLongBox TEncView::BoxWithMargin(double margin) const {
    return BoxOf(Rect + QMarginsF(margin, margin, margin, margin) * Zoom);
}

QPointF TEncView::Towards(double bearing) const {
    const double angle = DegToRad(bearing - Rotation);
    return {std::sin(angle), -std::cos(angle)};
}
