/*
 * Keeps the last painted frame with the transform it was painted under. `Update` asks `ShiftTo`
 * whether the new view is the old one moved by whole pixels; if so, `Scroll` moves the pixels and
 * `paint` fills the uncovered strips, otherwise the whole frame is painted again.
 */
#include "raster/frame_cache.h"

#include <QPainter>

#include <cstring>

#include "raster/tile_pyramid.h"

const QImage& TFrameCache::Update(const QTransform& imageToFrame, const QSize& size, const TPaint& paint) {
    if (frame_.size() != size) {
        Invalidate();
        frame_ = NewMapImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    // Without a usable old frame everything is stale; after a shift of (5, 0) it is columns 0 to
    // 4, after (0, 0) nothing.
    QRegion stale = frame_.rect();
    QTransform transform = imageToFrame;
    if (const auto shift = ShiftTo(imageToFrame)) {
        Scroll(*shift);
        stale -= frame_.rect().translated(*shift);
        // Taken from the old one, so that the errors that `ShiftTo` lets pass cannot add up.
        transform = *imageToFrame_ * QTransform::fromTranslate(shift->x(), shift->y());
    }

    // A frame whose painting fails is not used again.
    Invalidate();
    for (const QRect& rect : stale) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            std::fill_n(reinterpret_cast<QRgb*>(frame_.scanLine(y)) + rect.left(), rect.width(), 0);
        }
        QPainter painter(&frame_);
        painter.setWorldTransform(transform);
        paint(painter, rect);
    }
    imageToFrame_ = transform;
    return frame_;
}

std::optional<QPoint> TFrameCache::ShiftTo(const QTransform& imageToFrame) const {
    constexpr double PixelTolerance = 0.02;
    if (!imageToFrame_) return std::nullopt;
    const QTransform motion = imageToFrame_->inverted() * imageToFrame;
    // Written as a negation so that NaN is refused too.
    if (!(std::abs(motion.dx()) < frame_.width() && std::abs(motion.dy()) < frame_.height())) return std::nullopt;

    const QPoint shift = QPointF(motion.dx(), motion.dy()).toPoint();
    // A zoom of 1.0001 about the origin moves the right corner of a 1000-pixel frame by 0.0999, so
    // it is refused.
    for (const QPointF corner : {QPoint(), frame_.rect().topRight(), frame_.rect().bottomLeft()}) {
        if ((motion.map(corner) - corner - shift).manhattanLength() > PixelTolerance) return std::nullopt;
    }
    return shift;
}

void TFrameCache::Scroll(const QPoint& shift) {
    if (shift.isNull()) return;
    const QRect kept = frame_.rect() & frame_.rect().translated(shift);
    const auto pixelAt = [this](const QPoint& at) { return reinterpret_cast<QRgb*>(frame_.scanLine(at.y())) + at.x(); };
    for (int row = 0; row < kept.height(); ++row) {
        // A downward move copies the bottom row first, or rows would be overwritten before they
        // are read.
        const QPoint to(kept.left(), shift.y() > 0 ? kept.bottom() - row : kept.top() + row);
        std::memmove(pixelAt(to), pixelAt(to - shift), kept.width() * sizeof(QRgb));
    }
}
