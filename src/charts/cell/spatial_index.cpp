/*
 * Packs boxes into a tree from the bottom up and searches it from the top down. Sorting puts
 * leaves that lie close together side by side, and each run of up to sixteen gets a parent whose
 * box holds theirs. A search skips what lies below a node whose box misses the area.
 */
#include "charts/cell/spatial_index.h"

#include <cmath>
#include <span>

namespace {

constexpr std::size_t Fanout = 16;

}  // namespace

TEncSpatialIndex::TEncSpatialIndex(const std::vector<TLatLongBox>& boxes) {
    std::vector<TNode> leaves;
    for (int i = 0; i < std::ssize(boxes); ++i) {
        // A box that holds nothing gets no leaf, but the others keep their places in the list.
        if (boxes[i] != EmptyChartBox) leaves.push_back({boxes[i], i});
    }
    SortIntoTiles(leaves);
    levels_.push_back(std::move(leaves));
    while (levels_.back().size() > Fanout) {
        std::vector<TNode> parents;
        for (int i = 0; i < std::ssize(levels_.back()); ++i) {
            // Children lie in a row, so the first is enough: 40 leaves give parents that start at
            // 0, 16 and 32.
            if (i % Fanout == 0) parents.push_back({EmptyChartBox, i});
            parents.back().Bounds = UnionLatLongBoxes(parents.back().Bounds, levels_.back()[i].Bounds);
        }
        levels_.push_back(std::move(parents));
    }
}

void TEncSpatialIndex::SortIntoTiles(std::vector<TNode>& leaves) {
    std::ranges::sort(leaves, {}, [](const TNode& node) { return CentreOfChartBox(node.Bounds).Longitude; });
    // A whole multiple of Fanout, so no parent spans two strips: 1000 leaves make strips of 128.
    const std::size_t stripSize = Fanout * (1 + static_cast<std::size_t>(std::sqrt(leaves.size() / Fanout)));
    for (std::size_t first = 0; first < leaves.size(); first += stripSize) {
        std::ranges::sort(std::span(leaves).subspan(first, std::min(stripSize, leaves.size() - first)), {},
                          [](const TNode& node) { return CentreOfChartBox(node.Bounds).Latitude; });
    }
}

std::vector<int> TEncSpatialIndex::Find(const TLatLongBox& area) const {
    std::vector<int> found;
    if (!levels_.empty()) Collect(levels_.size() - 1, 0, area, found);
    std::ranges::sort(found);
    return found;
}

void TEncSpatialIndex::Collect(std::size_t level, std::size_t first, const TLatLongBox& area,
                               std::vector<int>& found) const {
    const std::vector<TNode>& nodes = levels_[level];
    for (std::size_t i = first; i < std::min(first + Fanout, nodes.size()); ++i) {
        if (!LatLongBoxesIntersect(nodes[i].Bounds, area)) continue;
        if (level == 0) {
            found.push_back(nodes[i].First);
        } else {
            Collect(level - 1, nodes[i].First, area, found);
        }
    }
}
