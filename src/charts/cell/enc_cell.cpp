/*
 * Finds the depth at a position: the index picks features by their boxes, the crossings of a
 * westward ray with the rings settle which area holds it, and the first that states a depth gives
 * the range.
 */
#include "charts/cell/enc_cell.h"

bool IsDepthArea(const TS57Feature& feature) {
    return feature.Primitive == S57Primitive::Area &&
           (feature.ObjectClass == S57Class::DEPARE || feature.ObjectClass == S57Class::DRGARE);
}

TLatLongArray TEncCell::PointsOf(const TEncChain& chain) const {
    TLatLongArray points;
    for (const TEncEdgeUse& use : chain) {
        const std::span<const TLatLong> edge = PointsOf(Edges[use.Edge]);
        // Neighbouring edges both hold the node between them, so one copy goes: A, B and B, C give
        // A, B, C.
        if (!points.empty()) points.pop_back();
        if (use.Reversed) {
            points.insert(points.end(), edge.rbegin(), edge.rend());
        } else {
            points.insert(points.end(), edge.begin(), edge.end());
        }
    }
    return points;
}

bool TEncCell::AreaContains(const TEncFeature& area, const TLatLong& position) const {
    if (area.Primitive != S57Primitive::Area || !PointInLatLongBox(position, area.Bounds)) return false;
    // As flat as the ray itself, so an edge whose box misses it cannot cross, and its points stay
    // unread.
    const TLatLongBox ray{position.Latitude, area.Bounds.West, position.Latitude, position.Longitude};
    bool inside = false;
    for (const TEncChain& ring : area.Chains) {
        for (const TEncEdgeUse& use : ring) {
            const TEncEdge& edge = Edges[use.Edge];
            if (!LatLongBoxesIntersect(edge.Bounds, ray)) continue;
            const std::span<const TLatLong> points = PointsOf(edge);
            for (std::size_t i = 1; i < points.size(); ++i) {
                // Flips over all rings together: in a hole, one crossing of the outer ring and one
                // of the inner give outside.
                inside ^= CrossesWestwardRay(position, points[i - 1], points[i]);
            }
        }
    }
    return inside;
}

std::optional<TDepthRange> TEncCell::DepthAt(const TLatLong& position) const {
    for (const int index : Index.Find(LatLongBoxOfPoint(position))) {
        const TEncFeature& feature = Features[index];
        if (!IsDepthArea(feature) || !AreaContains(feature, position)) continue;
        if (const auto first = feature.Number(S57Attr::DRVAL1)) {
            // A lone DRVAL1 serves as both ends; 10 and 5 become 5 to 10.
            const double second = feature.Number(S57Attr::DRVAL2).value_or(*first);
            return TDepthRange{std::min(*first, second), std::max(*first, second)};
        }
    }
    return std::nullopt;
}
