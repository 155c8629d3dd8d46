/*
 * Keeps one north-up extent in degrees and derives from it the transform that places the map in
 * the window. Panning and zooming here work out a new extent and hand it to `ShowArea`, which is
 * virtual, so a kind that overrides it sees them all. The base version stores the extent and then
 * announces the change. Following a position compares its device point with a zone around an
 * anchor and recentres once it has left.
 */
#include "mapview/vector/vector_map.h"

#include "mapview/display_settings.h"
#include "platform/numbers.h"

namespace {

/// The least span of an extent in degrees, about a decimetre.
constexpr double SmallestSpan = 1e-6;

}  // namespace

// The subtraction is done in 64 bits, so a point far outside the window cannot overflow it. The
// limits are exclusive: a tolerance of zero contains nothing, not even the anchor.
bool TKeepInZone::Contains(const QPoint& point) const {
    return std::abs(qint64{point.x()} - Anchor.x()) < Tolerance.width() &&
           std::abs(qint64{point.y()} - Anchor.y()) < Tolerance.height();
}

// At 50 percent an 800 x 600 view without a direction gives the anchor (400, 300) and a tolerance
// of 200 x 150; with a direction the tolerance is 100 x 75. At 100 percent it is zero, so the
// position is recentred on every call.
TKeepInZone KeepInZoneOf(QSize view, int proximityPercent, std::optional<double> direction) {
    const auto tolerance = [&](int parts) {
        return QSize(Round((100 - proximityPercent) * (view.width() / parts) / 100.0),
                     Round((100 - proximityPercent) * (view.height() / parts) / 100.0));
    };
    if (!direction) return {{view.width() / 2, view.height() / 2}, tolerance(2)};

    // The anchor is where the line back from the centre meets a rectangle of half the view's size.
    const QPointF back(-std::sin(DegToRad(*direction)), std::cos(DegToRad(*direction)));
    // The larger share belongs to the side of the rectangle that the line meets first. Straight up
    // in 800 x 600, `back` is (0, 1) and the share 4/600, which puts the anchor 150 pixels below
    // the centre, at (400, 450).
    const double share = std::max(std::abs(back.x()) * 4 / std::max(view.width(), 1),
                                  std::abs(back.y()) * 4 / std::max(view.height(), 1));
    return {{Round(view.width() / 2.0 + back.x() / share), Round(view.height() / 2.0 + back.y() / share)},
            tolerance(4)};
}

TMapProjection TCvnVectorMap::Projection() const {
    // A window without size counts as one pixel, which keeps the transform invertible. Ten degrees
    // over 500 pixels give 50 pixels a degree.
    const double xScale = std::max(width(), 1) / (extent_.East - extent_.West);
    const double yScale = std::max(height(), 1) / (extent_.North - extent_.South);
    return {GeographicPlane(), QTransform(xScale, 0, 0, -yScale, -extent_.West * xScale, extent_.North * yScale),
            rect(), static_cast<double>(logicalDpiX())};
}

bool TCvnVectorMap::IsOnMap(const TLatLong& position) const {
    return IsValidLatLong(position) && PointInLatLongBox(position, Coverage);
}

void TCvnVectorMap::ShowArea(const TLatLongBox& area) {
    // Written as a negated test so that NaN is refused too, as are reversed or too narrow areas.
    // The old extent then stays, which is what ends repeated zooming in.
    if (!(area.North - area.South >= SmallestSpan && area.East - area.West >= SmallestSpan)) return;
    // Must be worked out before `extent_` is replaced. The comparison is fuzzy because panning
    // recomputes both edges and may change the span by a rounding error.
    const bool zoomed = !qFuzzyCompare(area.North - area.South, extent_.North - extent_.South);
    extent_ = area;
    ViewChanged();
    if (zoomed) emit OnZoom();
}

// Positive pixels move the window east and south over the map, so both latitudes fall.
void TCvnVectorMap::PanBy(const QPointF& pixels) {
    const double east = pixels.x() * (extent_.East - extent_.West) / std::max(width(), 1);
    const double south = pixels.y() * (extent_.North - extent_.South) / std::max(height(), 1);
    ShowArea({extent_.North - south, extent_.West + east, extent_.South - south, extent_.East + east});
}

void TCvnVectorMap::KeepPositionInView(const TLatLong& position, std::optional<double> heading) {
    const auto point = IsValidLatLong(position) ? Projection().ToDevice(position) : std::nullopt;
    if (!point) return;
    // A heading that is not finite counts as none, and the position then goes to the centre.
    const bool ahead = heading && std::isfinite(*heading) && CourseAhead.Get();
    const TKeepInZone zone = KeepInZoneOf(size(), CenterProximity.Get(),
                                          ahead ? std::optional(GetCompassRotation() + *heading) : std::nullopt);
    if (zone.Contains({Round(point->x()), Round(point->y())})) return;
    CenterOn(position);
    if (ahead) CenterOnAt(zone.Anchor, position);
}

// Half the change goes to each side, so the centre stays. With a span of 10 degrees, a factor of 2
// adds 5 on each side, and 0.5 takes off 2.5.
void TCvnVectorMap::ScaleExtent(double factor) {
    const double northward = (extent_.North - extent_.South) * (factor - 1) / 2;
    const double eastward = (extent_.East - extent_.West) * (factor - 1) / 2;
    ShowArea({extent_.North + northward, extent_.West - eastward, extent_.South - northward, extent_.East + eastward});
}

void TCvnVectorMap::ZoomIn() {
    ScaleExtent(0.5);
}

void TCvnVectorMap::ZoomOut() {
    ScaleExtent(2);
}

void TCvnVectorMap::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    ShowArea(LatLongBoxOfCorners(corner1, corner1, corner2, corner2));
}

void TCvnVectorMap::ShowWholeMap() {
    ShowArea(Coverage);
}
