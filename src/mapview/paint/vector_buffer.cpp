#include "mapview/paint/vector_buffer.h"

#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"

namespace {

/// How far, in device points, any part of the picture may lie from its true place.
constexpr double Tolerance = 0.51;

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

}  // namespace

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
