#pragma once

#include <span>

#include "charts/cell/enc_cell.h"
#include "charts/drawing/chart_view.h"

/// A cell's geometry in device pixels, for one frame: only what is in view, and no finer than a pixel.
/// Each result is valid until the next call.
class TProjectedCell {
public:
    TProjectedCell(const TEncCell& cell, const TEncView& view);

    /// Empty when the edge is out of view.
    std::span<const QPointF> Edge(int edge);
    /// All rings as one polygon, to be filled by the odd-even rule. It is true only inside the view.
    std::span<const QPointF> Outline(const TEncFeature& area);
    /// Calls `take` with each unbroken run of the feature's edges that is to be drawn.
    void ForEachRun(const TEncFeature& feature, bool alongShore,
                    const std::function<void(std::span<const QPointF>)>& take);

    struct TAnchor {
        QPointF Position;
        /// The width of the area there, or the length of the line in view.
        double Room = 0;
    };
    /// A place for a symbol or a name in the visible part of an area or a line.
    std::optional<TAnchor> AnchorOf(const TEncFeature& feature);

private:
    bool IsInView(int edge) const { return LatLongBoxesIntersect(cell_.Edges[edge].Bounds, box_); }
    void Append(const TEncEdgeUse& use);
    std::optional<TAnchor> AreaAnchor(const TEncFeature& area);
    std::optional<TAnchor> LineAnchor(const TEncFeature& line);

    const TEncCell& cell_;
    const TEncView& view_;
    TLatLongBox box_;
    float tolerance_;
    std::vector<QPointF> points_;
};
