/*
 * Stores a layer's features and indexes them in a quadtree over the world. Adding a feature walks
 * down to the smallest cell that holds its bounds, and selecting visits the cells that meet the
 * box. Nodes hold indices rather than pointers, because the feature vector may reallocate as it
 * grows.
 */
#include "vector/shapes/shape.h"

namespace {

constexpr TLatLongBox World{90, -180, -90, 180};
constexpr int DeepestLevel = 13;

// Bit 0 picks the eastern half and bit 1 the southern: quadrant 3 of the world is longitude 0 to
// 180, latitude -90 to 0.
TLatLongBox QuadrantOf(TLatLongBox cell, int quadrant) {
    const double longitude = (cell.West + cell.East) / 2;
    const double latitude = (cell.North + cell.South) / 2;
    (quadrant & 1 ? cell.West : cell.East) = longitude;
    (quadrant & 2 ? cell.North : cell.South) = latitude;
    return cell;
}

bool IsValidGeoBounds(const TLatLongBox& box) {
    return -360 <= box.West && box.West <= box.East && box.East <= 360 && -360 <= box.South && box.South <= box.North &&
           box.North <= 360;
}

}  // namespace

bool TShapeFeature::IsValid() const {
    const auto isClosed = [](const TShapePart& ring) { return ring.Points.isEmpty() || ring.Points.isClosed(); };
    return IsValidGeoBounds(Bounds) && (Type != TShapeType::Polygon || std::ranges::all_of(Parts, isClosed));
}

void TCvnShape::AddFeature(TShapeFeature feature) {
    // The features may move.
    viewMemo_.Keep(nullptr);
    const TShapeFeature& added = features_.emplace_back(std::move(feature));
    if (!added.IsValid()) return;
    TCvnShapeQuadNode* node = &root_;
    TLatLongBox cell = World;
    for (int level = 0; level < DeepestLevel; ++level) {
        const int quadrant = (added.Bounds.East > (cell.West + cell.East) / 2 ? 1 : 0) |
                             (added.Bounds.South < (cell.North + cell.South) / 2 ? 2 : 0);
        cell = QuadrantOf(cell, quadrant);
        // Bounds that cross a middle line, or reach beyond the world, stay in the node reached so
        // far. Longitudes 10 to 20 with latitudes 40 to 50 go into quadrant 1, then stop there, as
        // latitude 45 cuts them.
        if (!LatLongBoxContains(added.Bounds, cell)) break;
        auto& child = node->Quadrants[quadrant];
        if (!child) child = std::make_unique<TCvnShapeQuadNode>();
        node = child.get();
    }
    node->Features.push_back(features_.size() - 1);
}

std::vector<const TShapeFeature*> TCvnShape::SelectFeatures(const TLatLongBox& box) const {
    std::vector<const TShapeFeature*> found;
    Collect(root_, World, box, found);
    // The pointers lead into one vector, so sorting them restores the order of adding.
    std::ranges::sort(found);
    return found;
}

void TCvnShape::Collect(const TCvnShapeQuadNode& node, const TLatLongBox& cell, const TLatLongBox& box,
                        std::vector<const TShapeFeature*>& found) const {
    for (const int index : node.Features) {
        if (LatLongBoxesIntersect(features_[index].Bounds, box)) found.push_back(&features_[index]);
    }
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const TLatLongBox part = QuadrantOf(cell, quadrant);
        if (node.Quadrants[quadrant] && LatLongBoxesIntersect(part, box))
            Collect(*node.Quadrants[quadrant], part, box, found);
    }
}
