#include "mapview/paint/map_layer.h"

#include "mapview/paint/map_painting.h"

namespace {

constexpr TLayerOrder LastClipped = TLayerOrder::Outlines;

/// The map's border on the device, cut to the viewport; nothing when it hides no part of the viewport.
std::optional<QPainterPath> BorderClip(const TMapProjection& projection) {
    const QPainterPath border = projection.PlaneToDevice().map(projection.Plane()->Border());
    if (border.isEmpty() || border.contains(projection.Viewport())) return {};
    QPainterPath viewport;
    viewport.addRect(projection.Viewport());
    return border.intersected(viewport);
}

void PaintLayer(TMapLayer& layer, QPainter& painter, const TMapProjection& projection) {
    const TPainterState state(painter);
    try {
        layer.Paint(painter, projection);
    } catch (const std::exception& error) {
        qWarning("A map layer could not be painted: %s", error.what());
    }
}

}  // namespace

void TMapLayer::SetVisible(bool visible) {
    if (std::exchange(visible_, visible) != visible) emit OnChange();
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

void TLayerStack::Paint(QPainter& painter, const TMapProjection& projection, TLayerOrder first,
                        TLayerOrder last) const {
    const auto paintOrders = [&](TLayerOrder from, TLayerOrder to) {
        for (TMapLayer* layer : layers_) {
            if (layer->Visible() && layer->Order() >= from && layer->Order() <= to) {
                PaintLayer(*layer, painter, projection);
            }
        }
    };
    const TPainterState state(painter);
    painter.setClipRect(projection.Viewport(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    if (first <= LastClipped) {
        const TPainterState unclipped(painter);
        if (const auto border = BorderClip(projection)) painter.setClipPath(*border, Qt::IntersectClip);
        paintOrders(first, std::min(last, LastClipped));
    }
    paintOrders(std::max(first, TLayerOrder::Course), last);
}
