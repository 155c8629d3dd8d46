/*
 * Keeps a view's picture between paints and repaints only the strips that a pan uncovered. Draw
 * fits the image to the viewport, lets Update bring it up to date, and copies it out. Both go
 * through ForEachPiece, which uses corner_ to find where each part of the view lies in the wrapped
 * image. Update therefore has to move corner_ before anything is painted.
 */
#include "mapview/raster/scroll_buffer.h"

#include <QPainter>

#include "platform/numbers.h"

namespace {

/// A strip of a turned map is painted in pieces of this length, since what is read of the map is a box round each.
constexpr int PieceLength = 128;

/// By how many pixels the picture has to move, when that is all it takes.
std::optional<QPoint> ShiftBetween(const TMapProjection& from, const TMapProjection& to, double pixelRatio) {
    // Only a shift by whole pixels can reuse the picture. One of 10.5 pixels is refused, and
    // everything is painted anew.
    constexpr double Tolerance = 1e-3;
    const QTransform& a = from.PlaneToDevice();
    const QTransform& b = to.PlaneToDevice();
    if (from.Plane() != to.Plane() || a.m11() != b.m11() || a.m12() != b.m12()) return {};
    const QPointF exact = QPointF(b.dx() - a.dx(), b.dy() - a.dy()) * pixelRatio;
    const QPoint shift(Round(exact.x()), Round(exact.y()));
    const bool near = exact.manhattanLength() < SHRT_MAX;
    return near && (exact - shift).manhattanLength() < Tolerance ? std::optional(shift) : std::nullopt;
}

int Wrapped(int value, int length) {
    // The remainder of a negative number is negative in C++: for -10 and 200 it is -10, which the
    // added length turns into 190.
    return (value % length + length) % length;
}

QRectF InViewPoints(const QRect& pixels, double pixelRatio) {
    return {QPointF(pixels.topLeft()) / pixelRatio, QSizeF(pixels.size()) / pixelRatio};
}

std::vector<QRect> PiecesOf(const QRect& strip) {
    // Thick strips get larger pieces, so that these stay roughly square. A strip of 1000 by 20
    // gives eight pieces, the last cut to 104; one of 1000 by 300 gives four.
    const int side = std::max(PieceLength, std::min(strip.width(), strip.height()));
    std::vector<QRect> pieces;
    for (int y = strip.top(); y <= strip.bottom(); y += side) {
        for (int x = strip.left(); x <= strip.right(); x += side) pieces.push_back(QRect(x, y, side, side) & strip);
    }
    return pieces;
}

}  // namespace

void TScrollBuffer::Draw(QPainter& painter, const TMapProjection& view, const TPaint& paint) {
    const double pixelRatio = painter.device()->devicePixelRatioF();
    const QSize size(Ceil(view.Viewport().width() * pixelRatio), Ceil(view.Viewport().height() * pixelRatio));
    if (size != image_.size() || pixelRatio != image_.devicePixelRatio()) {
        image_ = QImage(size, QImage::Format_RGB32);
        image_.setDevicePixelRatio(pixelRatio);
        // The new image has no defined content, so nothing of it may be kept.
        Discard();
    }
    Update(view, paint);
    ForEachPiece(image_.rect(), [&](const QRect& piece, const QPoint& offset) {
        painter.drawImage(InViewPoints(piece, pixelRatio).topLeft(), image_, piece.translated(offset));
    });
}

void TScrollBuffer::ForEachPiece(const QRect& rect,
                                 const std::function<void(const QRect&, const QPoint&)>& visit) const {
    // The view can straddle both seams, hence up to four pieces. In an image 200 wide with corner
    // x at 190, view columns 0 to 9 take offset 190 and columns 10 to 199 take -10.
    for (const int y : {corner_.y(), corner_.y() - image_.height()}) {
        for (const int x : {corner_.x(), corner_.x() - image_.width()}) {
            const QRect piece = rect & image_.rect().translated(-x, -y);
            if (!piece.isEmpty()) visit(piece, {x, y});
        }
    }
}

void TScrollBuffer::Update(const TMapProjection& view, const TPaint& paint) {
    const double pixelRatio = image_.devicePixelRatio();
    const auto shift = shown_ ? ShiftBetween(*shown_, view, pixelRatio) : std::nullopt;
    // The part of the new view whose pixels are already in the image; empty when all has to be
    // painted.
    const QRect kept = shift ? image_.rect() & image_.rect().translated(*shift) : QRect();
    corner_ = kept.isEmpty() ? QPoint()
                             : QPoint(Wrapped(corner_.x() - shift->x(), image_.width()),
                                      Wrapped(corner_.y() - shift->y(), image_.height()));
    // A failure below leaves the picture half done.
    Discard();

    const bool inPieces = view.PlaneToDevice().isRotating() && !kept.isEmpty();
    QPainter painter(&image_);
    for (const QRect& strip : QRegion(image_.rect()) - kept) {
        for (const QRect& part : inPieces ? PiecesOf(strip) : std::vector{strip}) {
            ForEachPiece(part, [&](const QRect& piece, const QPoint& offset) {
                // Lets the callback draw in view coordinates wherever the piece lies in the image.
                // The offset is in pixels, the painter's units are points, hence the division.
                painter.setTransform(QTransform::fromTranslate(offset.x() / pixelRatio, offset.y() / pixelRatio));
                paint(painter, InViewPoints(piece, pixelRatio));
            });
        }
    }
    shown_ = view;
}
