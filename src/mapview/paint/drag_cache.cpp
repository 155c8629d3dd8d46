#include "mapview/paint/drag_cache.h"

#include <QPainter>

#include "core/graphics/display_mode.h"
#include "mapview/paint/map_painting.h"

namespace {

constexpr int Margin = 192;

}  // namespace

void TDragCache::Paint(QPainter& painter, const TMapProjection& view, bool heavy, const TDraw& draw) {
    // Paper and exports are drawn once each, at their own resolution; a layer that keeps no still picture draws a
    // still view directly.
    if (!heavy || view.Medium() != TMapMedium::Screen || !(keepsStill_ || view.IsDragged())) {
        Discard();
        return draw(painter, view);
    }
    const double pixelRatio = painter.device()->devicePixelRatioF();
    // A window moved to a screen of another density.
    if (picture_.Image().devicePixelRatio() != pixelRatio) Discard();
    // The colours follow the display mode.
    if (const DisplayMode mode = GetDisplayMode(); std::exchange(mode_, mode) != mode) Discard();
    // Once the map settles it gets a picture of its own view, as the layer would draw it directly.
    if (const bool wasDragged = std::exchange(dragged_, view.IsDragged()); wasDragged && !dragged_) Discard();
    if (picture_.DrawCachedView(painter, view)) return;
    // A still view keeps its picture, whole, until the layer changes: a fix of the receiver, a vessel or a closed
    // menu then costs a copy of it.
    if (!view.IsDragged()) {
        picture_.Render(view, pixelRatio, [&](QPainter& onPicture) {
            onPicture.setRenderHints(painter.renderHints());
            draw(onPicture, view);
        });
        picture_.DrawCachedView(painter, view);
        return;
    }
    const TMapProjection wider = view.WithViewport(view.Viewport().adjusted(-Margin, -Margin, Margin, Margin));
    if (const auto strips = local_ ? picture_.Scroll(wider, pixelRatio) : std::nullopt) {
        picture_.Amend([&](QPainter& onPicture) {
            for (const QRectF& strip : *strips) {
                const TPainterState state(onPicture);
                onPicture.setRenderHints(painter.renderHints());
                onPicture.setClipRect(strip);
                draw(onPicture, wider);
            }
        });
    } else {
        picture_.Render(wider, pixelRatio, [&](QPainter& onPicture) {
            onPicture.setRenderHints(painter.renderHints());
            draw(onPicture, wider);
        });
    }
    picture_.DrawCachedView(painter, view);
}
