/*
 * Projects the edges of a cell's features to device pixels, thinned to the detail that the view
 * can show, and finds places for labels on them. Edges, outlines and runs are all built by Append
 * in one buffer, and the spans handed out point into it. A span is good only until the next call,
 * so an object serves one thread at a time and a result must be used before the next is asked for.
 */
#include "charts/drawing/projected_cell.h"

namespace {

/// In pixels of the presentation.
constexpr double DetailTolerance = 0.5;
constexpr double LineMargin = 10;

/// Where a row of pixels crosses the polygon, from the left.
std::vector<double> Crossings(std::span<const QPointF> polygon, double y) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        const QLineF side(polygon[i - 1], polygon[i]);
        // Each side counts one of its ends and not the other. So a corner where the outline passes
        // through the row counts once, the crossings of a closed outline come in pairs, and a
        // level side, which would divide by 0, is left out.
        if ((side.y1() > y) != (side.y2() > y))
            crossings.push_back(side.x1() + side.dx() * (y - side.y1()) / side.dy());
    }
    std::ranges::sort(crossings);
    return crossings;
}

}  // namespace

// The tolerance is half a presentation pixel in degrees: at 10000 pixels a degree and a zoom of 1
// it is 0.00005.
TProjectedCell::TProjectedCell(const TEncCell& cell, const TEncView& view)
    : cell_(cell),
      view_(view),
      box_(view.BoxWithMargin(LineMargin)),
      tolerance_(DetailTolerance * view.Zoom / view.PixelsPerDegree) {}

void TProjectedCell::Append(const TEncEdgeUse& use) {
    const TEncEdge& edge = cell_.Edges[use.Edge];
    const std::span<const TLatLong> points = cell_.PointsOf(edge);
    const std::size_t last = points.size() - 1;
    // The chord of an edge out of view is out of view too, and leaves every visible point on the same side. Its ends
    // are always drawn, so its points need no ranks.
    const bool inView = IsInView(use.Edge);
    const std::span<const float> significance = inView ? cell_.SignificanceOf(edge) : std::span<const float>();
    const std::size_t step = inView ? 1 : last;
    for (std::size_t i = 0; i <= last; i += step) {
        const std::size_t index = use.Reversed ? last - i : i;
        if (inView && significance[index] < tolerance_) continue;
        const QPointF point = view_.ToDevice(points[index]);
        if (i > 0 || points_.empty() || points_.back() != point) points_.push_back(point);
    }
}

std::span<const QPointF> TProjectedCell::Edge(int edge) {
    points_.clear();
    if (IsInView(edge)) Append({edge});
    return points_;
}

std::span<const QPointF> TProjectedCell::Outline(const TEncFeature& area) {
    points_.clear();
    // For rings that start at A, B and C the path ends at C, and then B and A are added to lead it
    // back.
    std::vector<QPointF> starts;
    for (const TEncChain& ring : area.Chains) {
        const std::size_t first = points_.size();
        for (const TEncEdgeUse& use : ring) Append(use);
        if (points_.size() < first + 3) {
            points_.resize(first);
            continue;
        }
        // Append leaves out a first point equal to the last one stored, so a ring that begins
        // where the previous one closed starts one entry earlier.
        const bool shared = first > 0 && points_[first - 1] == points_.back();
        starts.push_back(points_[shared ? first - 1 : first]);
        if (points_.back() != starts.back()) points_.push_back(starts.back());
    }
    // Going back over the links between the rings cancels them.
    if (!starts.empty()) points_.insert(points_.end(), starts.rbegin() + 1, starts.rend());
    return points_;
}

void TProjectedCell::ForEachRun(const TEncFeature& feature, bool alongShore,
                                const std::function<void(std::span<const QPointF>)>& take) {
    points_.clear();
    const auto endRun = [&] {
        // A single point makes no line, so it is dropped without a call.
        if (points_.size() > 1) take(points_);
        points_.clear();
    };
    for (const TEncChain& chain : feature.Chains) {
        for (const TEncEdgeUse& use : chain) {
            if (use.Hidden || !IsInView(use.Edge) || (!alongShore && cell_.Edges[use.Edge].BordersLand)) {
                endRun();
            } else {
                Append(use);
            }
        }
        endRun();
    }
}

std::optional<TProjectedCell::TAnchor> TProjectedCell::AnchorOf(const TEncFeature& feature) {
    return feature.Primitive == S57Primitive::Area ? AreaAnchor(feature) : LineAnchor(feature);
}

std::optional<TProjectedCell::TAnchor> TProjectedCell::AreaAnchor(const TEncFeature& area) {
    const std::span<const QPointF> outline = Outline(area);
    if (outline.empty()) return std::nullopt;
    const auto [highest, lowest] = std::ranges::minmax(outline, {}, &QPointF::y);
    const double top = std::max(highest.y(), view_.Rect.top());
    const double bottom = std::min(lowest.y(), view_.Rect.bottom());
    std::optional<TAnchor> best;
    double bestScore = 0;
    // The width of a row is weighted by share * (1 - share), 0.25 in the middle and 0.16 at 0.2,
    // so the outermost rows beat the middle only when they are over 1.56 times as wide.
    for (const double share : {0.5, 0.35, 0.65, 0.2, 0.8}) {
        const double y = std::lerp(top, bottom, share);
        const std::vector<double> crossings = top < bottom ? Crossings(outline, y) : std::vector<double>();
        for (std::size_t i = 1; i < crossings.size(); i += 2) {
            const double left = std::max(crossings[i - 1], view_.Rect.left());
            const double right = std::min(crossings[i], view_.Rect.right());
            // A stretch outside the view comes out with its right before its left, and a negative
            // score never beats the 0 at the start.
            if (const double score = (right - left) * share * (1 - share); score > bestScore) {
                bestScore = score;
                best = {{(left + right) / 2, y}, right - left};
            }
        }
    }
    return best;
}

std::optional<TProjectedCell::TAnchor> TProjectedCell::LineAnchor(const TEncFeature& line) {
    std::vector<QLineF> visible;
    double length = 0;
    ForEachRun(line, true, [&](std::span<const QPointF> run) {
        for (std::size_t i = 1; i < run.size(); ++i) {
            const QLineF segment(run[i - 1], run[i]);
            if (const auto inside = ShareInside(segment, view_.Rect)) {
                length +=
                    visible.emplace_back(segment.pointAt(inside->first), segment.pointAt(inside->second)).length();
            }
        }
    });
    // With visible pieces of 30, 50 and 20 the middle is at 50, which is 20 into the second.
    double toGo = length / 2;
    for (const QLineF& segment : visible) {
        if (toGo < segment.length()) return TAnchor{segment.pointAt(toGo / segment.length()), length};
        toGo -= segment.length();
    }
    return std::nullopt;
}
