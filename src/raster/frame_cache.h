#pragma once

#include <QImage>

#include <functional>
#include <optional>

class QPainter;

/// The last frame of a scaled or turned map. A pan by whole pixels moves it and paints only what came into view.
class TFrameCache {
public:
    /// Paints `rect` of the frame; the painter's world transform is set.
    using TPaint = std::function<void(QPainter& painter, const QRect& rect)>;

    void Invalidate() { imageToFrame_.reset(); }
    /// The frame is transparent where `paint` leaves it alone.
    const QImage& Update(const QTransform& imageToFrame, const QSize& size, const TPaint& paint);

private:
    std::optional<QPoint> ShiftTo(const QTransform& imageToFrame) const;
    void Scroll(const QPoint& shift);

    QImage frame_;
    std::optional<QTransform> imageToFrame_;
};
