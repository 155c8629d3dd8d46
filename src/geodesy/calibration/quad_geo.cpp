/*
 * Approximates a costly point mapping by a tree of planes over a rectangle. MapPoint walks from
 * the root to the first quad marked as a leaf, or to the depth limit, and reads the value off that
 * plane. Quadrants are made on the way down and kept, so later look-ups nearby need fewer calls to
 * the mapping. As MapPoint changes the tree, calls on one object must not overlap between threads.
 */
#include "geodesy/calibration/quad_geo.h"

#include "platform/numbers.h"

namespace {

/// Ends the descent where no plane will ever do, as at a jump or where the mapping gives no number.
constexpr int MaxDepth = 40;
constexpr double CentreTolerance = 0.5;
constexpr double SmallestDivisibleSide = 2;

double Share(double part, double whole) {
    // A rectangle without width or height would otherwise divide by zero.
    return whole == 0 ? 0 : part / whole;
}

QPointF Absolute(const QPointF& value) {
    return {std::abs(value.x()), std::abs(value.y())};
}

}  // namespace

TQuadGeo::TQuadGeo(const QRectF& area, TOptions options, TQuadGeoComputeEvent onCompute)
    : options_(options), onCompute_(std::move(onCompute)) {
    if (!onCompute_) throw EQuadGeo("Callback not assigned");
    root_ = MakeQuad(area);
}

TDoublePoint TQuadGeo::MapPoint(double x, double y) {
    TQuad* quad = root_.get();
    for (int depth = 0; depth < MaxDepth && !quad->Leaf; ++depth) quad = &QuadrantAt(*quad, {x, y});
    return PointToDoublePoint(quad->Interpolate({x, y}));
}

QPointF TQuadGeo::TQuad::Interpolate(const QPointF& point) const {
    return TopLeftValue + Share(point.x() - Area.left(), Area.width()) * GradientX +
           Share(point.y() - Area.top(), Area.height()) * GradientY;
}

QPointF TQuadGeo::Compute(const QPointF& point) const {
    return ToQPointF(onCompute_(PointToDoublePoint(point)));
}

std::unique_ptr<TQuadGeo::TQuad> TQuadGeo::MakeQuad(const QRectF& area) const {
    const QPointF topLeft = Compute(area.topLeft());
    const QPointF topRight = Compute(area.topRight());
    const QPointF bottomLeft = Compute(area.bottomLeft());
    const QPointF bottomRight = Compute(area.bottomRight());

    auto quad = std::make_unique<TQuad>();
    quad->Area = area;
    quad->TopLeftValue = topLeft;
    // Each gradient is the mean of two opposite edges: corner values 0, 10, 2 and 14, read by
    // rows, give 11 across and 3 down.
    quad->GradientX = (topRight + bottomRight - topLeft - bottomLeft) / 2;
    quad->GradientY = (bottomLeft + bottomRight - topLeft - topRight) / 2;
    quad->Leaf = IsAccurate(*quad);
    return quad;
}

bool TQuadGeo::IsAccurate(const TQuad& quad) const {
    QPointF centre = quad.Area.center();
    QPointF tolerance(CentreTolerance, CentreTolerance);
    if (!options_.CentreTest) {
        if (quad.Area.width() < SmallestDivisibleSide && quad.Area.height() < SmallestDivisibleSide) return true;
        if (options_.IntegerPixels) centre = {std::trunc(centre.x()), std::trunc(centre.y())};
        // A width of 100 over which the value changes by 50 allows a miss of 0.5, plus the like
        // share for the height.
        tolerance = Absolute(quad.GradientX) * Share(1, quad.Area.width()) +
                    Absolute(quad.GradientY) * Share(1, quad.Area.height());
    }
    const QPointF miss = Absolute(Compute(centre) - quad.Interpolate(centre));
    return miss.x() < tolerance.x() && miss.y() < tolerance.y();
}

TQuadGeo::TQuad& TQuadGeo::QuadrantAt(TQuad& quad, const QPointF& point) const {
    const QRectF& area = quad.Area;
    const QPointF middle = options_.IntegerPixels
                               ? area.topLeft() + QPointF(Round(area.width() + 1) / 2, Round(area.height() + 1) / 2)
                               : area.center();
    // In whole pixels, a side of 1 has its middle on the far edge: Round(2) / 2 = 1. It is then
    // kept whole instead of yielding an empty quadrant.
    const bool right = middle.x() < area.right() && point.x() >= middle.x();
    const bool lower = middle.y() < area.bottom() && point.y() >= middle.y();
    auto& child = quad.Children[2 * lower + right];
    if (!child) {
        child = MakeQuad({QPointF(right ? middle.x() : area.left(), lower ? middle.y() : area.top()),
                          QPointF(right ? area.right() : middle.x(), lower ? area.bottom() : middle.y())});
    }
    return *child;
}
