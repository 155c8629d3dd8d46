#include "mapview/paint/vector_buffer.h"

#include <cstring>

#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"

namespace {

/// How far, in device points, any part of the picture may lie from its true place.
constexpr double Tolerance = 0.51;
/// How far from a whole pixel a picture may be moved and still be moved by whole pixels.
constexpr double PixelTolerance = 1e-6;

/// The shift by whole pixels of the picture that stands for `placement`, when there is one.
std::optional<QPointF> PlainShift(const QTransform& placement, const QRectF& area, double pixelRatio) {
    const QPointF exact = placement.map(area.center()) - area.center();
    const QPointF shift = QPointF(Round(exact.x() * pixelRatio), Round(exact.y() * pixelRatio)) / pixelRatio;
    for (const QPointF& corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        const QPointF error = placement.map(corner) - corner - shift;
        if (!(std::abs(error.x()) <= Tolerance && std::abs(error.y()) <= Tolerance)) return {};
    }
    return shift;
}

/// Moves every pixel of a picture by `offset` and clears those that nothing moved onto.
void MovePixels(QImage& image, const QPoint& offset) {
    const int width = image.width();
    const int height = image.height();
    const auto bytes = [&](int pixels) { return std::size_t(pixels) * image.depth() / 8; };
    const int kept = std::max(width - std::abs(offset.x()), 0);
    const int from = std::max(-offset.x(), 0);
    const int to = std::max(offset.x(), 0);
    const int rows = std::max(height - std::abs(offset.y()), 0);
    const auto moveRow = [&](int target) {
        uchar* row = image.scanLine(target);
        if (kept > 0)
            std::memmove(row + bytes(to), image.constScanLine(target - offset.y()) + bytes(from), bytes(kept));
        std::memset(row + bytes(offset.x() > 0 ? 0 : kept), 0, bytes(width - kept));
    };
    // Rows are moved in the order that reads each before it is overwritten.
    if (offset.y() > 0) {
        for (int y = height - 1; y >= offset.y(); --y) moveRow(y);
    } else {
        for (int y = 0; y < rows; ++y) moveRow(y);
    }
    const int firstCleared = offset.y() > 0 ? 0 : rows;
    for (int y = firstCleared; y < firstCleared + height - rows; ++y) std::memset(image.scanLine(y), 0, bytes(width));
}

}  // namespace

std::optional<std::vector<QRectF>> TVectorBuffer::Scroll(const TMapProjection& projection, double pixelRatio) {
    const auto placement = PlacementIn(projection);
    if (!placement || !image_.hasAlphaChannel() || image_.devicePixelRatio() != pixelRatio) return {};
    const QRectF& before = projection_->Viewport();
    const QRectF& after = projection.Viewport();
    if (after.size() != before.size()) return {};
    const auto shift = PlainShift(*placement, before, pixelRatio);
    if (!shift) return {};
    // Where a pixel of the old picture lies in the new one, which has to be a whole number of pixels.
    const QPointF moved = (*shift + before.topLeft() - after.topLeft()) * pixelRatio;
    const QPoint offset(Round(moved.x()), Round(moved.y()));
    const QRect whole = image_.rect();
    const QRect kept = whole & whole.translated(offset);
    if (kept.isEmpty() || (QPointF(offset) - moved).manhattanLength() > PixelTolerance) return {};
    MovePixels(image_, offset);
    projection_ = projection;
    coverage_.reset();
    std::vector<QRectF> cleared;
    const auto add = [&](const QRect& pixels) {
        if (!pixels.isEmpty())
            cleared.emplace_back(after.topLeft() + QPointF(pixels.topLeft()) / pixelRatio,
                                 QSizeF(pixels.size()) / pixelRatio);
    };
    // The rows above or below what was kept, then the columns beside it.
    add(QRect(0, 0, whole.width(), kept.top()));
    add(QRect(0, kept.bottom() + 1, whole.width(), whole.height() - kept.bottom() - 1));
    add(QRect(0, kept.top(), kept.left(), kept.height()));
    add(QRect(kept.right() + 1, kept.top(), whole.width() - kept.right() - 1, kept.height()));
    return cleared;
}

void TVectorBuffer::Render(const TMapProjection& projection, double pixelRatio,
                           const std::function<void(QPainter&)>& render) {
    const QSizeF pixels = projection.Viewport().size() * pixelRatio;
    const QSize size(std::max(Ceil(pixels.width()), 1), std::max(Ceil(pixels.height()), 1));
    if (image_.size() != size) image_ = QImage(size, format_);
    if (image_.hasAlphaChannel()) image_.fill(0);
    image_.setDevicePixelRatio(pixelRatio);
    projection_ = projection;
    Amend(render);
}

void TVectorBuffer::Amend(const std::function<void(QPainter&)>& paint) {
    if (!projection_) return;
    coverage_.reset();
    QPainter painter(&image_);
    painter.translate(-projection_->Viewport().topLeft());
    paint(painter);
}

std::optional<QTransform> TVectorBuffer::PlacementIn(const TMapProjection& view) const {
    if (!projection_ || projection_->Plane() != view.Plane()) return {};
    return projection_->DeviceToPlane() * view.PlaneToDevice();
}

std::optional<QPointF> TVectorBuffer::CornerIn(const TMapProjection& view) const {
    const auto placement = PlacementIn(view);
    if (!placement) return {};
    const QRectF& area = projection_->Viewport();
    const auto shift = PlainShift(*placement, area, image_.devicePixelRatio());
    if (!shift || !area.translated(*shift).contains(view.Viewport())) return {};
    return area.topLeft() + *shift;
}

bool TVectorBuffer::DrawCachedView(QPainter& painter, const TMapProjection& view) const {
    const auto corner = CornerIn(view);
    if (!corner) return false;
    if (image_.format() == QImage::Format_ARGB32_Premultiplied) {
        // A layer of many small objects lies over the whole frame, and this is most of the cost of dragging it.
        if (!coverage_) coverage_.emplace(image_);
        if (BlendPicture(painter, *corner, image_, *coverage_)) return true;
    }
    painter.drawImage(*corner, image_);
    return true;
}

bool TVectorBuffer::DrawPreview(QPainter& painter, const TMapProjection& view, const QColor& background) const {
    const auto placement = PlacementIn(view);
    if (!placement) return false;
    const TPainterState state(painter);
    painter.fillRect(view.Viewport(), background);
    painter.setTransform(*placement, true);
    painter.drawImage(projection_->Viewport().topLeft(), image_);
    return true;
}
