#pragma once

#include <QImage>

#include "mapview/paint/map_projection.h"

/// The picture of a view, which after a pan is moved and painted anew only where it was uncovered.
class TScrollBuffer {
public:
    /// Has to fill that part of the view.
    using TPaint = std::function<void(QPainter&, const QRectF& part)>;

    /// For a viewport that starts at (0, 0).
    const QImage& PictureOf(const TMapProjection& view, double pixelRatio, const TPaint& paint);
    void Discard() { shown_.reset(); }

private:
    QImage image_;
    std::optional<TMapProjection> shown_;
};
