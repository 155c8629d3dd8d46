/*
 * Tests a point against a polygon by counting edge crossings, and clips a segment to a rectangle
 * by narrowing a range of shares one axis at a time.
 */
#include "core/graphics/plane_geometry.h"

#include <algorithm>

bool PointInPolygon(const TDoublePoint& point, std::span<const TDoublePoint> vertices) {
    if (vertices.size() < 3) return false;
    bool inside = false;
    TDoublePoint a = vertices.back();
    for (const TDoublePoint& b : vertices) {
        if (a.Y == point.Y && b.Y == point.Y && point.X >= std::min(a.X, b.X) && point.X <= std::max(a.X, b.X)) {
            return true;
        }
        // A vertex on the ray counts as below it, so repeated vertices and level edges need no cases of their own.
        if ((a.Y > point.Y) != (b.Y > point.Y) && a.X + (point.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y) < point.X) {
            // Each edge crossed to the left of the point flips the answer, so an odd count means
            // inside.
            inside = !inside;
        }
        a = b;
    }
    return inside;
}

std::optional<std::pair<double, double>> ShareInside(const QLineF& segment, const QRectF& rect) {
    double enter = 0;
    double leave = 1;
    const auto clip = [&](double start, double step, double low, double high) {
        // A segment parallel to these sides never crosses them, and the division below would be by
        // zero.
        if (step == 0) return start >= low && start <= high;
        const double atLow = (low - start) / step;
        const double atHigh = (high - start) / step;
        // A negative step meets the high side first, hence min and max. From 0 to 10 against 2 to
        // 5, the shares are 0.2 and 0.5.
        enter = std::max(enter, std::min(atLow, atHigh));
        leave = std::min(leave, std::max(atLow, atHigh));
        return enter <= leave;
    };
    if (!clip(segment.x1(), segment.dx(), rect.left(), rect.right()) ||
        !clip(segment.y1(), segment.dy(), rect.top(), rect.bottom())) {
        return std::nullopt;
    }
    return std::pair(enter, leave);
}
