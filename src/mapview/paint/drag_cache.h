#pragma once

#include "mapview/paint/vector_buffer.h"

/// Lets a layer with much to draw keep up with a drag of the map: it is drawn once, reaching beyond the window, and
/// that picture is shifted for as long as it covers the view.
class TDragCache {
public:
    using TDraw = std::function<void(QPainter&, const TMapProjection&)>;

    /// Draws directly unless the layer is `heavy` and the map is being dragged.
    void Paint(QPainter& painter, const TMapProjection& view, bool heavy, const TDraw& draw);
    /// The layer's contents changed.
    void Discard() { picture_.Discard(); }

private:
    TVectorBuffer picture_{QImage::Format_ARGB32_Premultiplied};
};
