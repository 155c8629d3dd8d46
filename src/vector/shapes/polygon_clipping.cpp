/*
 * Clips a ring by cutting it with the rectangle's four sides in turn, each pass working on the
 * result of the one before.
 */
#include "vector/shapes/polygon_clipping.h"

namespace {

/// Keeps what has no negative `depth`.
template <class Depth>
QPolygonF ClipToHalfPlane(const QPolygonF& ring, Depth depth) {
    QPolygonF kept;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF& from = ring[i == 0 ? ring.size() - 1 : i - 1];
        const double fromDepth = depth(from);
        const double toDepth = depth(ring[i]);
        // The depths have different signs, so the divisor is never zero. Depths of -2 and 6 give
        // -2 / -8 = 0.25, a quarter of the way along the edge.
        if ((fromDepth < 0) != (toDepth < 0)) kept << from + (ring[i] - from) * (fromDepth / (fromDepth - toDepth));
        if (toDepth >= 0) kept << ring[i];
    }
    return kept;
}

}  // namespace

QPolygonF ClipPolygon(const QPolygonF& ring, const QRectF& rect) {
    if (rect.contains(ring.boundingRect())) return ring;
    QPolygonF kept = ClipToHalfPlane(ring, [&](const QPointF& point) { return point.x() - rect.left(); });
    kept = ClipToHalfPlane(kept, [&](const QPointF& point) { return rect.right() - point.x(); });
    kept = ClipToHalfPlane(kept, [&](const QPointF& point) { return point.y() - rect.top(); });
    return ClipToHalfPlane(kept, [&](const QPointF& point) { return rect.bottom() - point.y(); });
}
