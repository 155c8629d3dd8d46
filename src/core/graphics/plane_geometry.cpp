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
            inside = !inside;
        }
        a = b;
    }
    return inside;
}
