#pragma once

#include <QImage>

#include "mapview/paint/map_projection.h"
#include "mapview/paint/picture_blend.h"

/// A rendered picture of a map with the projection that it was rendered by, from which later views can be served.
class TVectorBuffer {
public:
    /// A format with alpha gives a picture that starts out transparent.
    explicit TVectorBuffer(QImage::Format format = QImage::Format_RGB32) : format_(format) {}

    /// Makes the picture ready for `projection`'s viewport and lets `render` fill it, in device points.
    void Render(const TMapProjection& projection, double pixelRatio, const std::function<void(QPainter&)>& render);
    /// Paints more onto what was rendered.
    void Amend(const std::function<void(QPainter&)>& paint);
    /// Makes the picture ready for `projection`'s viewport by moving what it holds, where the new viewport is the old
    /// one's size and the view only moved by whole pixels since, and gives the rectangles, in device points, that it
    /// cleared and that remain to be painted. Nothing, with the picture as it was, for any other view.
    std::optional<std::vector<QRectF>> Scroll(const TMapProjection& projection, double pixelRatio);
    /// Forgets the contents and keeps the memory.
    void Discard() {
        projection_.reset();
        coverage_.reset();
    }

    QImage& Image() { return image_; }

    /// Draws a view that has the picture's scale and rotation and lies wholly inside it, and gives whether it did.
    bool DrawCachedView(QPainter& painter, const TMapProjection& view) const;
    /// Draws the picture moved, stretched and turned to where it lies in the view; false for a view of another plane.
    bool DrawPreview(QPainter& painter, const TMapProjection& view, const QColor& background) const;

private:
    /// From the picture's device points to the view's.
    std::optional<QTransform> PlacementIn(const TMapProjection& view) const;
    /// Where the picture's corner lies in a view that it holds.
    std::optional<QPointF> CornerIn(const TMapProjection& view) const;

    QImage::Format format_;
    QImage image_;
    std::optional<TMapProjection> projection_;
    /// Of a picture with alpha, made when it is first drawn after a change.
    mutable std::optional<TPictureCoverage> coverage_;
};
