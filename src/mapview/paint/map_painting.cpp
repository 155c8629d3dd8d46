/*
 * Draws map lines and rimmed text with Qt's painter and keeps far-off geometry away from it. Both
 * forms of `DrawPolyline` feed segments to a stroker, which cuts them to the viewport and joins
 * pieces that meet into strokes of limited length. Positions are first tested on the plane,
 * against the border and the date line, and then mapped to the device. The painter's pen must be
 * set before the call, since the stroker takes its margin from the pen's width.
 */
#include "mapview/paint/map_painting.h"

#include "core/graphics/plane_geometry.h"

namespace {

/// Stroking takes more than linear time in the length of a line that crosses itself.
constexpr std::size_t LongestStroke = 128;

/// Gathers segments into the strokes that they form.
class TStroker {
public:
    TStroker(QPainter& painter, const QRectF& viewport) : painter_(painter) {
        // The full pen width and one unit more keep cut ends, with their caps, outside the
        // viewport.
        const double margin = painter.pen().widthF() + 1;
        area_ = viewport.adjusted(-margin, -margin, margin, margin);
    }

    void Add(const QPointF& from, const QPointF& to) {
        const auto piece = ClipSegment({from, to}, area_);
        if (!piece) return;
        // A line that leaves the area and comes back elsewhere starts a new stroke. A full stroke
        // is drawn and the next begins at its last point, so the line stays whole.
        if (stroke_.empty() || stroke_.back() != piece->p1() || stroke_.size() == LongestStroke) {
            Finish();
            stroke_.push_back(piece->p1());
        }
        stroke_.push_back(piece->p2());
    }

    void Finish() {
        if (!stroke_.empty()) painter_.drawPolyline(stroke_.data(), static_cast<int>(stroke_.size()));
        stroke_.clear();
    }

private:
    QPainter& painter_;
    QRectF area_;
    std::vector<QPointF> stroke_;
};

}  // namespace

QPen MapPen(const TMapProjection& projection, const QColor& color, double width) {
    return {projection.Ink(color), width * projection.SymbolScale(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
}

std::optional<QLineF> ClipSegment(const QLineF& segment, const QRectF& rect) {
    if (!std::isfinite(segment.dx() + segment.dy())) return {};
    const auto inside = ShareInside(segment, rect);
    if (!inside) return {};
    const auto [enter, leave] = *inside;
    // An end that lies inside is given as it is: `pointAt(1)` may round to a slightly different
    // point and break the join in `TStroker::Add`.
    return QLineF(segment.pointAt(enter), leave < 1 ? segment.pointAt(leave) : segment.p2());
}

void DrawPolyline(QPainter& painter, const QRectF& viewport, std::span<const QPointF> points) {
    TStroker stroker(painter, viewport);
    for (std::size_t i = 1; i < points.size(); ++i) stroker.Add(points[i - 1], points[i]);
    stroker.Finish();
}

void DrawPolyline(QPainter& painter, const TMapProjection& projection, std::span<const TLatLong> positions) {
    const TMapPlane& plane = *projection.Plane();
    TStroker stroker(painter, projection.Viewport());
    const auto add = [&](const QPointF& from, const QPointF& to) {
        stroker.Add(projection.PlaneToDevice().map(from), projection.PlaneToDevice().map(to));
    };
    std::optional<QPointF> from;
    for (const TLatLong& position : positions) {
        const auto to = IsValidLatLong(position) ? plane.ToPlane(position) : std::nullopt;
        if (from && to && (plane.Contains(*from) || plane.Contains(*to))) {
            if (const auto crossing =
                    plane.IsGeographic() ? DateLineCrossing(*from, *to, plane.WestEdge()) : std::nullopt) {
                add(*from, crossing->p1());
                from = crossing->p2();
            }
            add(*from, *to);
        }
        // An invalid position leaves `from` empty, so nothing is drawn to the position after it
        // either.
        from = to;
    }
    stroker.Finish();
}

std::optional<QLineF> DateLineCrossing(const QPointF& from, const QPointF& to, double westEdge) {
    const double span = std::abs(to.x() - from.x());
    // A line from one edge of the world to the other runs along a parallel and crosses nothing.
    if (!(span > 180 && span < 360)) return {};
    // From (170, 10) to (-170, 20) with the west edge at -180, the span is 340 and the edge 180.
    // The latitude is 10 + 10 * 10 / 20 = 15, and the line goes on from (-180, 15).
    const double middle = westEdge + 180;
    const double edge = middle + std::copysign(180, from.x() - middle);
    const double latitude = from.y() + (to.y() - from.y()) * std::abs(edge - from.x()) / (360 - span);
    return QLineF(edge, latitude, 2 * middle - edge, latitude);
}

void DrawOutlinedText(QPainter& painter, const QPointF& topLeft, const QString& text, const QColor& color,
                      const QColor& rim) {
    const QPointF base = topLeft + QPointF(1, 1 + painter.fontMetrics().ascent());
    const QPen pen = painter.pen();
    painter.setPen(rim);
    for (const int y : {-1, 0, 1}) {
        for (const int x : {-1, 0, 1}) {
            if (x != 0 || y != 0) painter.drawText(base + QPointF(x, y), text);
        }
    }
    // The text itself comes last, over the eight shifted copies that form the rim.
    painter.setPen(color);
    painter.drawText(base, text);
    painter.setPen(pen);
}
