/*
 * Keeps the latest record and paints the parts whose flags are set: footprint first, then sensor
 * line, then cross hairs, so that the target lies on top. Positions are checked at painting, not
 * when the record is set.
 */
#include "mapview/paths/shared_view_layer.h"

#include <algorithm>

#include "mapview/paint/map_painting.h"

namespace {

constexpr double LineWidth = 2;
constexpr QColor FootprintColor(128, 0, 0);
constexpr QColor TargetColor(214, 40, 40);

/// The positions come from outside, so a line with an impossible one is left out.
void DrawLine(QPainter& painter, const TMapProjection& projection, const QColor& color, const TLatLongArray& line) {
    if (!std::ranges::all_of(line, [](const TLatLong& position) { return IsValidLatLong(position); })) return;
    painter.setPen(MapPen(projection, color, LineWidth));
    DrawPolyline(painter, projection, line);
}

void DrawCrossHairs(QPainter& painter, const TMapProjection& projection, const TLatLong& target) {
    if (!IsValidLatLong(target) || !projection.IsOnMap(target)) return;
    const auto centre = projection.ToDevice(target);
    if (!centre) return;
    const double radius = 7 * projection.SymbolScale();
    // At a symbol scale of 1 the circle has a radius of 7 and the arms reach 11.2 from the centre,
    // so they stick out by 4.2.
    const QPointF across(1.6 * radius, 0);
    const QPointF down(0, 1.6 * radius);
    painter.setBrush(Qt::NoBrush);
    // The white pass is twice as wide and has to come first, so that it is left as a rim on both
    // sides of the coloured one.
    for (const QPen& pen : {MapPen(projection, Qt::white, 2 * LineWidth), MapPen(projection, TargetColor, LineWidth)}) {
        painter.setPen(pen);
        painter.drawEllipse(*centre, radius, radius);
        painter.drawLine(*centre - across, *centre + across);
        painter.drawLine(*centre - down, *centre + down);
    }
}

}  // namespace

void TSharedViewLayer::SetRecord(const TSharedViewRecord& record) {
    record_ = record;
    emit OnChange();
}

void TSharedViewLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    if (record_.ShowsFootprint) {
        const auto& corners = record_.Footprint;
        // The first corner comes again at the end to close the outline.
        DrawLine(painter, projection, FootprintColor, {corners[0], corners[1], corners[2], corners[3], corners[0]});
    }
    if (record_.ShowsSensorLine) DrawLine(painter, projection, Qt::black, {record_.Sensor, record_.Target});
    if (record_.ShowsTarget) DrawCrossHairs(painter, projection, record_.Target);
}
