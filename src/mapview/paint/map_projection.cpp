/*
 * Converts between WGS84 positions, a flat map plane and device points, and derives scale,
 * bearings and the visible area from that. A position goes through the plane to plane units, then
 * through an affine transform to the device; the way back uses the inverse, stored beside it.
 * Projections share a const plane by pointer, and the methods that vary one return a changed copy,
 * so a new transform needs a new inverse too. A failed conversion travels as an empty optional, or
 * as not-a-number points in the bulk form; scale and angles then fall back to 0.
 */
#include "mapview/paint/map_projection.h"

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"
#include "core/graphics/display_mode.h"
#include "geodesy/calibration/vector_mapping.h"

namespace {

constexpr double MetresPerInch = 0.0254;
// The length of a degree on a circle of the equatorial radius, about 111,319 metres. It serves as
// the scale of the geographic plane at every latitude.
constexpr double MetresPerDegree = DegToRad(Wgs84::SemiMajorAxis);
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

class TGeographicPlane : public TMapPlane {
public:
    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        // A sum that is not finite catches a bad value in either coordinate. Finite values out of
        // range pass; `Contains` judges those.
        if (!std::isfinite(position.Latitude + position.Longitude)) return {};
        return QPointF(position.Longitude, position.Latitude);
    }
    std::optional<TLatLong> ToLatLon(const QPointF& point) const override { return TLatLong{point.y(), point.x()}; }
    bool Contains(const QPointF& point) const override { return IsValidLatLong({point.y(), point.x()}); }
    double MetresPerUnit(const QPointF&) const override { return MetresPerDegree; }
    bool IsGeographic() const override { return true; }
};

/// x runs from 0 to 360: the western hemisphere lies east of the eastern one.
class TEasternPlane : public TGeographicPlane {
public:
    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        auto point = TGeographicPlane::ToPlane(position);
        // The inner `fmod` may be negative, so a turn is added and the outer one takes off any
        // excess: -170 gives 190, 10 stays 10, and 360 becomes 0.
        if (point) point->setX(std::fmod(std::fmod(point->x(), 360) + 360, 360));
        return point;
    }
    std::optional<TLatLong> ToLatLon(const QPointF& point) const override {
        // 190 gives 190 - 360 * 1 = -170. The edge x = 180 comes back as -180.
        return TLatLong{point.y(), point.x() - 360 * std::floor((point.x() + 180) / 360)};
    }
    bool Contains(const QPointF& point) const override {
        // 360 counts as inside although `ToPlane` gives 0 for it, since the plane's east edge
        // belongs to the map.
        return std::abs(point.y()) <= 90 && point.x() >= 0 && point.x() <= 360;
    }
    double WestEdge() const override { return 0; }
};

double AngleFromTop(const QPointF& direction) {
    // Device y grows downwards, so it is negated to make up positive.
    return NormalizeAzimuth(RadToDeg(VectorAngle(direction.x(), -direction.y())));
}

/// A device vector along the bearing. It is made long enough to be right on a map that converts to whole pixels.
std::optional<QPointF> StepAlong(const TMapProjection& projection, const TLatLong& position, double bearing) {
    constexpr double LongEnough = 30;
    constexpr double FarthestMetres = 20'000'000;
    const auto start = projection.ToDevice(position);
    // The distance doubles until the step is over 30 device units: at 1,000 metres a unit along an
    // axis, 16,384 metres is too short and 32,768 is taken. A place that cannot be converted ends
    // the search with nothing.
    for (double metres = 1; start && metres <= FarthestMetres; metres *= 2) {
        const TLatLong destination = GreatCircleDestination(position, metres, bearing);
        const auto end = IsValidLatLong(destination) ? projection.ToDevice(destination) : std::nullopt;
        if (!end) break;
        if ((*end - *start).manhattanLength() > LongEnough) return *end - *start;
    }
    return {};
}

// Applies the transform without its translation, as directions need; for a point the caller adds
// the translation itself.
QPointF MapVector(const QTransform& transform, const QPointF& vector) {
    return {transform.m11() * vector.x() + transform.m21() * vector.y(),
            transform.m12() * vector.x() + transform.m22() * vector.y()};
}

}  // namespace

// Measures the geodesic over eight units along y, centred on the point, and divides by eight. It
// gives 0 when either end has no valid position, as may happen near the limits of a map's
// conversion.
double TMapPlane::MetresPerUnit(const QPointF& planePoint) const {
    constexpr double HalfSpan = 4;
    const auto above = ToLatLon(planePoint - QPointF(0, HalfSpan));
    const auto below = ToLatLon(planePoint + QPointF(0, HalfSpan));
    if (!above || !below || !IsValidLatLong(*above) || !IsValidLatLong(*below)) return 0;
    return SolveGeodesic(*above, *below).Distance / (2 * HalfSpan);
}

std::optional<QPointF> TMapPlane::ToPlaneOnMap(const TLatLong& position) const {
    const auto point = IsValidLatLong(position) ? ToPlane(position) : std::nullopt;
    return point && Contains(*point) ? point : std::nullopt;
}

// `RoundTheGlobe` recognises the geographic plane by this pointer, so another instance of the same
// class would not count as it.
const std::shared_ptr<const TMapPlane>& GeographicPlane() {
    static const std::shared_ptr<const TMapPlane> plane = std::make_shared<TGeographicPlane>();
    return plane;
}

// The transform must be invertible: for a singular one Qt returns the identity as its inverse.
TMapProjection::TMapProjection(std::shared_ptr<const TMapPlane> plane, const QTransform& planeToDevice,
                               const QRectF& viewport, double dpi)
    : plane_(std::move(plane)),
      toDevice_(planeToDevice),
      toPlane_(planeToDevice.inverted()),
      viewport_(viewport),
      dpi_(dpi) {}

TMapProjection::TMapProjection(const TCvnVectorMapping& mapping)
    : TMapProjection(GeographicPlane(), mapping.WorldToScreen().ToQTransform(),
                     QRectF(mapping.OriginX(), mapping.OriginY(), mapping.Width(), mapping.Height()),
                     mapping.ScreenDpi()) {}

// Moves the source corner to the origin, scales, then moves it to the target corner; Qt applies
// the left factor first. The source needs a width and height other than 0. The medium and symbol
// scale are carried over, the dragged mark and a measured scale across are not.
TMapProjection TMapProjection::Fitted(const QRectF& source, const QRectF& target) const {
    const QTransform stretch =
        QTransform::fromTranslate(-source.left(), -source.top()) *
        QTransform::fromScale(target.width() / source.width(), target.height() / source.height()) *
        QTransform::fromTranslate(target.left(), target.top());
    return TMapProjection(plane_, toDevice_ * stretch, target, dpi_).OnMedium(medium_, symbolScale_);
}

TMapProjection TMapProjection::WithViewport(const QRectF& viewport) const {
    TMapProjection copy = *this;
    copy.viewport_ = viewport;
    return copy;
}

TMapProjection TMapProjection::OnMedium(TMapMedium medium, double symbolScale) const {
    TMapProjection copy = *this;
    copy.medium_ = medium;
    copy.symbolScale_ = symbolScale;
    return copy;
}

TMapProjection TMapProjection::Dragged(bool dragged) const {
    TMapProjection copy = *this;
    copy.dragged_ = dragged;
    return copy;
}

TMapProjection TMapProjection::RoundTheGlobe() const {
    static const std::shared_ptr<const TMapPlane> eastern = std::make_shared<TEasternPlane>();
    if (plane_ != GeographicPlane()) return *this;
    const double centre = toPlane_.map(viewport_.center()).x();
    const double onTurn = NormalizeLongitude({0, centre}).Longitude;
    const bool east = std::abs(onTurn) > 90;
    const double x = east ? eastern->ToPlane({0, onTurn})->x() : onTurn;
    // Every device point shows the place it showed before; only the turn on which its longitude is counted moves.
    TMapProjection copy = *this;
    copy.plane_ = east ? eastern : GeographicPlane();
    // For a centre at -170 the new x is 190, so the shift is -360: plane x 190 goes to -170 and
    // from there through the old transform to the same device point.
    copy.toDevice_ = QTransform::fromTranslate(centre - x, 0) * toDevice_;
    copy.toPlane_ = copy.toDevice_.inverted();
    return copy;
}

std::optional<QPointF> TMapProjection::ToDevice(const TLatLong& position) const {
    const auto point = plane_->ToPlane(position);
    return point ? std::optional(toDevice_.map(*point)) : std::nullopt;
}

QPolygonF TMapProjection::ToDevice(std::span<const TLatLong> positions) const {
    QPolygonF points(static_cast<qsizetype>(positions.size()));
    // A plane that starts further east takes each longitude on its own turn.
    const bool geographic = plane_->IsGeographic() && plane_->WestEdge() == -180;
    const QPointF origin(toDevice_.dx(), toDevice_.dy());
    std::ranges::transform(positions, points.begin(), [&](const TLatLong& position) {
        // The usual geographic plane is read directly, without a virtual call for each position;
        // not-a-number coordinates pass through the arithmetic and still mark a gap.
        const QPointF point = geographic ? QPointF(position.Longitude, position.Latitude)
                                         : plane_->ToPlane(position).value_or(QPointF(NotANumber, NotANumber));
        return MapVector(toDevice_, point) + origin;
    });
    return points;
}

std::optional<TLatLong> TMapProjection::ToLatLon(const QPointF& devicePoint) const {
    return plane_->ToLatLon(toPlane_.map(devicePoint));
}

bool TMapProjection::IsOverPicture(const QPointF& devicePoint) const {
    const QRectF picture = plane_->Picture();
    if (picture.isEmpty()) return true;
    // Whole pixels: the right and bottom edges lie beyond the last ones.
    const QPointF point = toPlane_.map(devicePoint);
    return point.x() >= picture.left() && point.x() < picture.right() && point.y() >= picture.top() &&
           point.y() < picture.bottom();
}

TLatLongBox TMapProjection::VisibleBox() const {
    if (plane_->IsGeographic() && plane_->WestEdge() != -180) {
        const double west = plane_->WestEdge();
        const QRectF area = toPlane_.mapRect(viewport_);
        const double left = std::clamp(area.left(), west, west + 360);
        const double right = std::clamp(area.right(), west, west + 360);
        const auto longitude = [](double x) { return NormalizeLongitude({0, x}).Longitude; };
        // A whole turn needs its own case, because its edges 0 and 360 are the same longitude and
        // would give a box without width.
        const bool whole = right - left >= 360;
        // Latitude grows with y, so the rectangle's bottom is the northern edge. A view from x 170
        // to 200 gives West 170 and East -160.
        return {std::clamp(area.bottom(), -90.0, 90.0), whole ? -180 : longitude(left),
                std::clamp(area.top(), -90.0, 90.0), whole ? 180 : longitude(right)};
    }
    // Parallels and meridians of a scanned map bend, so the edges are sampled between the corners too.
    const int steps = plane_->IsGeographic() ? 1 : 4;
    std::optional<TLatLongBox> box;
    // Four corners suffice on a geographic plane, as the transform is affine; a scanned map takes
    // 25 points. Those that do not convert are skipped, and if none does the box is a default one.
    for (int row = 0; row <= steps; ++row) {
        for (int column = 0; column <= steps; ++column) {
            const QPointF offset(viewport_.width() * column / steps, viewport_.height() * row / steps);
            if (const auto position = ToLatLon(viewport_.topLeft() + offset)) {
                ExtendLatLongBox(
                    box, {std::clamp(position->Latitude, -90.0, 90.0), std::clamp(position->Longitude, -180.0, 180.0)});
            }
        }
    }
    return box.value_or(TLatLongBox{});
}

TLatLongBox TMapProjection::VisibleBoxOnOneSide() const {
    TLatLongBox box = VisibleBox();
    if (box.West <= box.East) return box;
    // With West 170 and East -160 the parts are 10 and 20 degrees wide, so the box becomes -180 to
    // -160. Equal parts keep the one that ends at 180.
    if (180 - box.West >= box.East + 180) {
        box.East = 180;
    } else {
        box.West = -180;
    }
    return box;
}

QRectF TMapProjection::VisiblePlaneRect(double margin) const {
    // On a turned map this is the upright rectangle round the turned viewport, so it also holds
    // places out of view.
    return toPlane_.mapRect(viewport_.adjusted(-margin, -margin, margin, margin));
}

double TMapProjection::MetresPerPixel() const {
    // The second row of the matrix is the device vector of one plane unit along y, the axis that
    // `MetresPerUnit` measures; its length holds under rotation.
    const double pixelsPerUnit = std::hypot(toDevice_.m21(), toDevice_.m22());
    return pixelsPerUnit > 0 ? plane_->MetresPerUnit(toPlane_.map(viewport_.center())) / pixelsPerUnit : 0;
}

double TMapProjection::Scale() const {
    // Ground metres an inch of the device, over the metres in an inch: 10 metres a pixel at 96 dpi
    // gives 960 / 0.0254, about 1:37,795.
    return MetresPerPixel() * Dpi() / MetresPerInch;
}

TMapProjection TMapProjection::WithScaleAcross(double denominator) const {
    TMapProjection copy = *this;
    copy.scaleAcross_ = denominator;
    return copy;
}

double TMapProjection::BearingToAngle(const TLatLong& position, double bearing) const {
    if (!IsValidLatLong(position)) return 0;
    if (plane_->IsGeographic()) {
        const double latitude = DegToRad(position.Latitude);
        const Wgs84::TRadii radii = Wgs84::RadiiAt(latitude);
        // Degrees east go as sin / (PrimeVertical * cos latitude) and degrees north as cos /
        // Meridian. Both are multiplied by all three factors, which keeps the direction and avoids
        // a division by almost 0 near the poles. At latitude 60 a bearing of 45 has an x about
        // twice its y.
        const QPointF step(std::sin(DegToRad(bearing)) * radii.Meridian,
                           std::cos(DegToRad(bearing)) * radii.PrimeVertical * std::cos(latitude));
        return AngleFromTop(MapVector(toDevice_, step));
    }
    // Other planes have no such formula, so a real step along the great circle is converted and
    // its direction taken.
    const auto step = StepAlong(*this, position, bearing);
    return step ? AngleFromTop(*step) : 0;
}

double TMapProjection::NorthAngle() const {
    const auto centre = ToLatLon(viewport_.center());
    return centre ? BearingToAngle(*centre, 0) : 0;
}

QColor TMapProjection::Ink(const QColor& dayColor) const {
    // The medium is the screen until `OnMedium` sets another, so a page or picture must set it to
    // keep day colours.
    return medium_ == TMapMedium::Screen ? AdaptColorToDisplayMode(dayColor) : dayColor;
}

QColor TMapProjection::LineInk(const QColor& dayColor, TInkRole role) const {
    return medium_ == TMapMedium::Screen ? DrawnInk(dayColor, role) : dayColor;
}
