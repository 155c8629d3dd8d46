/*
 * Turns the positions of one drag into a figure and paints it over the map. MoveTo edits a list of
 * geographic positions, and Paint projects that list afresh on each call, so the figure follows
 * whatever projection it is given. The list begins with the start position, which MoveTo keeps in
 * front, so both methods read the front and back without a check.
 */
#include "mapview/host/mouse_tool.h"

#include "core/geo/great_circle.h"
#include "mapview/display_settings.h"
#include "mapview/paint/map_painting.h"

namespace {

// The loop includes 64, so the vertex at 360 degrees repeats the one at 0 and closes the ring;
// neighbours are 5.625 degrees apart.
TLatLongArray CircleThrough(const TLatLong& centre, const TLatLong& rim) {
    constexpr int Vertices = 64;
    const double radius = SolveGeodesic(centre, rim).Distance;
    TLatLongArray circle;
    for (int i = 0; i <= Vertices; ++i) circle.push_back(GreatCircleDestination(centre, radius, i * 360.0 / Vertices));
    return circle;
}

/// A dark line on a light one, to be seen on any map.
void DrawRubberBand(QPainter& painter, const TMapProjection& projection, const std::function<void()>& draw) {
    painter.setPen(MapPen(projection, QColor(255, 255, 255, 200), 4));
    draw();
    painter.setPen(MapPen(projection, QColor(48, 48, 48), 2));
    draw();
}

}  // namespace

void TToolGesture::MoveTo(const TLatLong& position) {
    if (Tool() == TMouseTool::Path) {
        // Only a repeat of the last point is dropped, so a path may return to an earlier one.
        if (IsValidLatLong(position) && position != points_.back()) points_.push_back(position);
        return;
    }
    points_ = {points_.front(), position};
    if (Tool() == TMouseTool::RangeCircle && settings_.RangeLimit > 0) {
        const TGcResult line = SolveGeodesic(points_.front(), position);
        // With a limit of 1000 and a pointer 1500 metres away, the end lands 1000 metres out on
        // the same starting azimuth.
        if (line.Distance > settings_.RangeLimit) {
            points_.back() = GreatCircleDestination(points_.front(), settings_.RangeLimit, line.ForwardAzimuth);
        }
    }
}

void TToolGesture::Paint(QPainter& painter, const TMapProjection& projection) const {
    const TPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygonF points = projection.ToDevice(points_);
    const auto drawFigure = [&](const QPolygonF& figure) {
        DrawRubberBand(painter, projection, [&] { DrawPolyline(painter, projection.Viewport(), figure); });
    };
    switch (Tool()) {
        case TMouseTool::RubberLine: drawFigure(points); break;
        case TMouseTool::RubberRect: drawFigure(QRectF(points.front(), points.back())); break;
        case TMouseTool::RangeCircle: {
            const TLatLongArray circle = CircleThrough(points_.front(), points_.back());
            DrawRubberBand(painter, projection, [&] { DrawPolyline(painter, projection, circle); });
            break;
        }
        case TMouseTool::Path:
            painter.setPen(MapPen(projection, DrawLineColor.Get(), DrawLineWidth.Get()));
            DrawPolyline(painter, projection.Viewport(), points);
            break;
        case TMouseTool::None:
        case TMouseTool::Grab: break;
    }
}
