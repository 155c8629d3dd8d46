#include "mapview/raster/scroll_buffer.h"

#include <QPainter>

#include <cstring>

#include "platform/numbers.h"

namespace {

/// A strip of a turned map is painted in pieces of this length, since what is read of the map is a box round each.
constexpr int PieceLength = 128;

/// By how many pixels the picture has to move, when that is all it takes.
std::optional<QPoint> ShiftBetween(const TMapProjection& from, const TMapProjection& to, double pixelRatio) {
    constexpr double Tolerance = 1e-3;
    const QTransform& a = from.PlaneToDevice();
    const QTransform& b = to.PlaneToDevice();
    if (from.Plane() != to.Plane() || a.m11() != b.m11() || a.m12() != b.m12()) return {};
    const QPointF exact = QPointF(b.dx() - a.dx(), b.dy() - a.dy()) * pixelRatio;
    const QPoint shift(Round(exact.x()), Round(exact.y()));
    const bool near = exact.manhattanLength() < SHRT_MAX;
    return near && (exact - shift).manhattanLength() < Tolerance ? std::optional(shift) : std::nullopt;
}

/// Gives where the pixels that were kept lie now.
QRect MovePixels(QImage& image, const QPoint& shift) {
    const QRect kept = image.rect() & image.rect().translated(shift);
    const auto at = [&image](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; };
    for (int row = 0; row < kept.height(); ++row) {
        const int y = shift.y() > 0 ? kept.bottom() - row : kept.top() + row;
        std::memmove(at(kept.left(), y), at(kept.left() - shift.x(), y - shift.y()), kept.width() * sizeof(QRgb));
    }
    return kept;
}

std::vector<QRect> PiecesOf(const QRect& strip) {
    const int side = std::max(PieceLength, std::min(strip.width(), strip.height()));
    std::vector<QRect> pieces;
    for (int y = strip.top(); y <= strip.bottom(); y += side) {
        for (int x = strip.left(); x <= strip.right(); x += side) pieces.push_back(QRect(x, y, side, side) & strip);
    }
    return pieces;
}

}  // namespace

const QImage& TScrollBuffer::PictureOf(const TMapProjection& view, double pixelRatio, const TPaint& paint) {
    const QSize size(Ceil(view.Viewport().width() * pixelRatio), Ceil(view.Viewport().height() * pixelRatio));
    if (size != image_.size() || pixelRatio != image_.devicePixelRatio()) {
        image_ = QImage(size, QImage::Format_RGB32);
        image_.setDevicePixelRatio(pixelRatio);
        Discard();
    }
    const auto shift = shown_ ? ShiftBetween(*shown_, view, pixelRatio) : std::nullopt;
    // A failure below leaves the picture half done.
    Discard();
    const QRect kept = shift ? MovePixels(image_, *shift) : QRect();

    const bool inPieces = view.PlaneToDevice().isRotating() && !kept.isEmpty();
    const QTransform pixelsToView = QTransform::fromScale(1 / pixelRatio, 1 / pixelRatio);
    QPainter painter(&image_);
    for (const QRect& strip : QRegion(image_.rect()) - kept) {
        for (const QRect& piece : inPieces ? PiecesOf(strip) : std::vector{strip}) {
            paint(painter, pixelsToView.mapRect(QRectF(piece)));
        }
    }
    shown_ = view;
    return image_;
}
