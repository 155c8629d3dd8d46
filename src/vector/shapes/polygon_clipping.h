#pragma once

#include <QPolygonF>

/// The part of a ring inside the rectangle, for filling. Where the ring leaves, the result runs along the border, so
/// the rectangle should lie a little outside the view.
QPolygonF ClipPolygon(const QPolygonF& ring, const QRectF& rect);
