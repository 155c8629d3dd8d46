#pragma once

#include "charts/cell/cell_geometry.h"

/// Finds the boxes that overlap another: a packed tree of boxes, built once.
class TEncSpatialIndex {
public:
    TEncSpatialIndex() = default;
    explicit TEncSpatialIndex(const std::vector<TLatLongBox>& boxes);

    /// The places of those boxes in the list that the index was made from, rising.
    std::vector<int> Find(const TLatLongBox& area) const;

private:
    struct TNode {
        TLatLongBox Bounds = EmptyChartBox;
        /// The box's place for a leaf, else that of the first child on the level below.
        int First = 0;
    };

    static void SortIntoTiles(std::vector<TNode>& leaves);
    void Collect(std::size_t level, std::size_t first, const TLatLongBox& area, std::vector<int>& found) const;

    /// The leaves come first.
    std::vector<std::vector<TNode>> levels_;
};
