#include "mapview/paint/drag_cache.h"

#include <QPainter>

namespace {

constexpr int Margin = 192;

}  // namespace

void TDragCache::Paint(QPainter& painter, const TMapProjection& view, bool heavy, const TDraw& draw) {
    if (!heavy || !view.IsDragged()) {
        Discard();
        return draw(painter, view);
    }
    if (picture_.DrawCachedView(painter, view)) return;
    const TMapProjection wider = view.WithViewport(view.Viewport().adjusted(-Margin, -Margin, Margin, Margin));
    picture_.Render(wider, painter.device()->devicePixelRatioF(), [&](QPainter& onPicture) {
        onPicture.setRenderHints(painter.renderHints());
        draw(onPicture, wider);
    });
    picture_.DrawCachedView(painter, view);
}
