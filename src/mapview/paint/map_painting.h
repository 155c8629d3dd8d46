#pragma once

#include <QPainter>

#include "mapview/paint/map_projection.h"

/// Restores the painter's pen, brush, clip and transform at the end of its scope.
class TPainterState {
public:
    explicit TPainterState(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~TPainterState() { painter_.restore(); }
    TPainterState(const TPainterState&) = delete;
    TPainterState& operator=(const TPainterState&) = delete;

private:
    QPainter& painter_;
};

/// A round pen of a day colour and a width in screen pixels, fit for the projection's medium.
QPen MapPen(const TMapProjection& projection, const QColor& color, double width);

/// The part of the segment inside the rectangle; nothing when it misses it or an end is not finite.
std::optional<QLineF> ClipSegment(const QLineF& segment, const QRectF& rect);

/// Draws device points with the painter's pen, cut to `viewport` however far away they lie. A point that is not a
/// number leaves a gap.
void DrawPolyline(QPainter& painter, const QRectF& viewport, std::span<const QPointF> points);
/// Draws positions with the painter's pen. Segments with neither end on the map are left out, and one that crosses 180
/// degrees on a geographic plane takes the short way.
void DrawPolyline(QPainter& painter, const TMapProjection& projection, std::span<const TLatLong> positions);

/// Where a segment of a geographic plane that takes the short way across the plane's edges leaves it and where it
/// comes back; nothing for any other segment. The plane runs one turn east of `westEdge`.
std::optional<QLineF> DateLineCrossing(const QPointF& from, const QPointF& to, double westEdge = -180);

/// A text with a rim of one screen pixel, in the painter's font. `topLeft` is the corner of the rim.
void DrawOutlinedText(QPainter& painter, const QPointF& topLeft, const QString& text, const QColor& color,
                      const QColor& rim);
