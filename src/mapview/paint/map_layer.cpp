#include "mapview/paint/map_layer.h"

#include "mapview/paint/map_painting.h"

namespace {

constexpr TLayerOrder LastClipped = TLayerOrder::Outlines;

/// The part of the plane on the device, cut to the viewport; nothing when it hides no part of the viewport.
std::optional<QPainterPath> ClipTo(const TMapProjection& projection, const QPainterPath& part) {
    const QPainterPath onDevice = projection.PlaneToDevice().map(part);
    if (onDevice.isEmpty() || onDevice.contains(projection.Viewport())) return {};
    QPainterPath viewport;
    viewport.addRect(projection.Viewport());
    return onDevice.intersected(viewport);
}

/// The picture of a scanned map as a path; empty on any other plane.
QPainterPath PictureOf(const TMapPlane& plane) {
    QPainterPath picture;
    if (const QRectF rect = plane.Picture(); !rect.isEmpty()) picture.addRect(rect);
    return picture;
}

bool PaintLayer(TMapLayer& layer, QPainter& painter, const TMapProjection& projection) {
    const TPainterState state(painter);
    try {
        layer.Paint(painter, projection);
        return true;
    } catch (const std::exception& error) {
        qWarning("A map layer could not be painted: %s", error.what());
        return false;
    }
}

}  // namespace

void TMapLayer::SetVisible(bool visible) {
    if (std::exchange(visible_, visible) != visible) emit OnChange();
}

bool TMapLayer::InSnapshot() const {
    return order_ == TLayerOrder::Paths || order_ == TLayerOrder::Tracks || order_ == TLayerOrder::Objects;
}

void TLayerStack::Add(TMapLayer& layer) {
    if (std::ranges::count(layers_, &layer) > 0) return;
    const TLayerOrder order = layer.Order();
    layers_.insert(std::ranges::upper_bound(layers_, order, {}, &TMapLayer::Order), &layer);
    connect(&layer, &TMapLayer::OnChange, this, [this, order] { emit OnChange(order); });
    connect(&layer, &QObject::destroyed, this, [this, order, gone = &layer] { Forget(gone, order); });
    emit OnChange(order);
}

void TLayerStack::Remove(TMapLayer& layer) {
    layer.disconnect(this);
    Forget(&layer, layer.Order());
}

void TLayerStack::Forget(const TMapLayer* layer, TLayerOrder order) {
    if (std::erase(layers_, layer) > 0) emit OnChange(order);
}

std::vector<TMapLayer*> TLayerStack::FromTop() const {
    std::vector<TMapLayer*> visible;
    std::copy_if(layers_.rbegin(), layers_.rend(), std::back_inserter(visible), std::mem_fn(&TMapLayer::Visible));
    return visible;
}

unsigned TLayerStack::Paint(QPainter& painter, const TMapProjection& projection, TLayerOrder first,
                            TLayerOrder last) const {
    unsigned failed = 0;
    const TPainterState state(painter);
    painter.setClipRect(projection.Viewport(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    // On the screen drawn paths may cover the whole picture of a scanned map, which its border may not fill; the
    // other clipped orders, and on paper or a snapshot the paths too, stay within the border. Each clip is made when
    // its first layer comes.
    const bool snapshot = projection.Medium() == TMapMedium::Export;
    const bool onScreen = projection.Medium() == TMapMedium::Screen;
    std::optional<std::optional<QPainterPath>> border;
    std::optional<std::optional<QPainterPath>> picture;
    for (TMapLayer* layer : layers_) {
        const TLayerOrder order = layer->Order();
        if (!layer->Visible() || order < first || order > last || (snapshot && !layer->InSnapshot())) continue;
        const TPainterState clipped(painter);
        if (order <= LastClipped) {
            const bool onPicture = order == TLayerOrder::Paths && onScreen;
            auto& clip = onPicture ? picture : border;
            if (!clip)
                clip = ClipTo(projection, onPicture ? PictureOf(*projection.Plane()) : projection.Plane()->Border());
            if (*clip) painter.setClipPath(**clip, Qt::IntersectClip);
        }
        if (!PaintLayer(*layer, painter, projection)) failed |= OrderBit(order);
    }
    return failed;
}
