#pragma once

#include <QImage>

#include "mapview/paint/map_projection.h"

/// The picture of a view, which after a pan is painted anew only where it was uncovered. No pixel is moved: the
/// picture wraps round at its edges, and the view's corner wanders through it.
class TScrollBuffer {
public:
    /// Has to fill that part of the view.
    using TPaint = std::function<void(QPainter&, const QRectF& part)>;

    /// For a viewport that starts at (0, 0).
    void Draw(QPainter& painter, const TMapProjection& view, const TPaint& paint);
    void Discard() { shown_.reset(); }

private:
    /// Calls `visit` for each piece of a rectangle of the view, with what takes that piece to its place in the picture.
    void ForEachPiece(const QRect& rect, const std::function<void(const QRect&, const QPoint& offset)>& visit) const;
    void Update(const TMapProjection& view, const TPaint& paint);

    QImage image_;
    /// Where in the picture the view's top left pixel is.
    QPoint corner_;
    std::optional<TMapProjection> shown_;
};
