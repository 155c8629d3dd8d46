#include "mapview/paint/drag_cache.h"

#include <QPainter>

#include "mapview/paint/map_painting.h"

namespace {

constexpr int Margin = 192;

}  // namespace

void TDragCache::Paint(QPainter& painter, const TMapProjection& view, bool heavy, const TDraw& draw) {
    if (!heavy || !view.IsDragged()) {
        Discard();
        return draw(painter, view);
    }
    const double pixelRatio = painter.device()->devicePixelRatioF();
    // A window moved to a screen of another density.
    if (picture_.Image().devicePixelRatio() != pixelRatio) Discard();
    if (picture_.DrawCachedView(painter, view)) return;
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
