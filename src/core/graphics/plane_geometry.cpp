#include "core/graphics/plane_geometry.h"

#include "platform/numbers.h"

namespace {

/// Narrows the range of t for which start + t step lies in 0..limit. False when nothing is left.
bool NarrowRange(double start, double step, double limit, double& from, double& to) {
    if (step == 0) return start >= 0 && start <= limit;
    const double atZero = -start / step;
    const double atLimit = (limit - start) / step;
    from = std::max(from, std::min(atZero, atLimit));
    to = std::min(to, std::max(atZero, atLimit));
    return from <= to;
}

bool IsNear(QPoint point, QSize area) {
    return std::abs(qint64{point.x()}) < area.width() && std::abs(qint64{point.y()}) < area.height();
}

}  // namespace

std::optional<QLine> ClipSegmentToArea(const QLine& segment, QSize area) {
    if (std::max(segment.x1(), segment.x2()) < 0 || std::max(segment.y1(), segment.y2()) < 0) return std::nullopt;
    if (IsNear(segment.p1(), area) && IsNear(segment.p2(), area)) return segment;

    const QLineF line(segment);
    double from = 0;
    double to = 1;
    if (!NarrowRange(line.x1(), line.dx(), area.width(), from, to) ||
        !NarrowRange(line.y1(), line.dy(), area.height(), from, to)) {
        return std::nullopt;
    }
    const auto pixelAt = [&](double t) { return QPoint(Round(line.pointAt(t).x()), Round(line.pointAt(t).y())); };
    return QLine(pixelAt(from), pixelAt(to));
}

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
