#pragma once

#include <QImage>

#include <span>

#include "mapview/tracks/track_cache.h"

/// Draws very many short segments by stamping a small soft brush along them into a transparent picture, at a few
/// nanoseconds a pixel where a painter's stroke takes microseconds a segment.
class TStampSheet {
public:
    /// Clears `sheet` and sizes it for the viewport.
    TStampSheet(QImage& sheet, const QRectF& viewport, double pixelRatio);

    void DrawLines(std::span<const TTrackVertex> vertices, const QColor& color, double width);
    void DrawMarkers(std::span<const TTrackVertex> vertices, const QColor& color, double side);

private:
    QPointF ToPixel(const QPointF& devicePoint) const { return (devicePoint - corner_) * pixelRatio_; }

    QImage& sheet_;
    QPointF corner_;
    double pixelRatio_;
};
