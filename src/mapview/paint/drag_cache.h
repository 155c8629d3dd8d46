#pragma once

#include "core/graphics/display_mode.h"
#include "mapview/paint/vector_buffer.h"

/// Lets a layer with much to draw keep up with a drag of the map, and with frames that change only other layers: it is
/// drawn once, reaching beyond the window while the map is dragged, and that picture is shifted for as long as it
/// covers the view.
class TDragCache {
public:
    using TDraw = std::function<void(QPainter&, const TMapProjection&)>;

    /// A layer whose every pixel depends only on what lies near it, and whose pictures of one view moved by whole
    /// pixels are the same moved, is `local`: when the view runs out of its picture, what the picture holds is moved
    /// along and only the strips that come into it are drawn, with the painter clipped to each of them in turn.
    /// A layer that `keepsStill` calls `Discard` whenever it changes, so that a still view can be served from its
    /// picture too, and a frame that changes only other layers costs a copy of it.
    explicit TDragCache(bool local = false, bool keepsStill = false) : local_(local), keepsStill_(keepsStill) {}

    /// Draws directly unless the layer is `heavy` and on a screen, and the map is dragged or the layer `keepsStill`.
    void Paint(QPainter& painter, const TMapProjection& view, bool heavy, const TDraw& draw);
    /// The layer's contents changed.
    void Discard() { picture_.Discard(); }

private:
    bool local_;
    bool keepsStill_;
    /// The picture was made for a dragged view.
    bool dragged_ = false;
    DisplayMode mode_ = DisplayMode::Day;
    TVectorBuffer picture_{QImage::Format_ARGB32_Premultiplied};
};
