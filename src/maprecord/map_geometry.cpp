/*
 * Converts between WGS84 locations and displayed pixels, answers what lies within the border, and
 * fits the calibration. A location goes through a handler, the engine, or the projection and
 * calibration, in that order of preference, and then takes the pixel offset and the rotation.
 * BorderPolygon and RefPoints hold pixels of the unturned image, so PointInBorder turns a
 * displayed pixel back before testing it. The projection must be aligned with the record before
 * reference points are projected, which CalibrateFromRefPoints sees to.
 */
#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "geodesy/projections/projection.h"
#include "maprecord/map_info.h"
#include "platform/numbers.h"

namespace {

/// Metres to the point that shows where north is.
constexpr double NorthProbeDistance = 10'000;

/// Counts the edges that a ray towards smaller x crosses. A point on a horizontal edge is inside.
bool PolygonContains(const std::vector<TPolyPt>& polygon, const TDoublePoint& point) {
    bool inside = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i].Pixel();
        // The modulo joins the last corner to the first, so the polygon need not repeat its first
        // corner.
        const QPointF b = polygon[(i + 1) % polygon.size()].Pixel();
        if (a.y() == point.Y && b.y() == point.Y) {
            if (std::min(a.x(), b.x()) <= point.X && point.X <= std::max(a.x(), b.x())) return true;
        } else if ((a.y() > point.Y) != (b.y() > point.Y)) {
            // The test above is true only if exactly one end lies below the point's row, so a
            // corner shared by two edges is not counted twice and the division is never by zero.
            // In the square from (0, 0) to (10, 10), the point (4, 5) passes only the edge at x =
            // 0 and is inside.
            inside ^= a.x() + (b.x() - a.x()) * (point.Y - a.y()) / (b.y() - a.y()) < point.X;
        }
    }
    return inside;
}

bool BoundsContain(const TMapBounds& bounds, const TLatLong& location) {
    return bounds.South <= location.Latitude && location.Latitude <= bounds.North &&
           bounds.West <= location.Longitude && location.Longitude <= bounds.East;
}

// Lets the border tests answer "not inside" for a record that has no usable projection or
// calibration, in place of an ECorvane.
template <class Test>
bool FalseOnFailure(Test test) {
    try {
        return test();
    } catch (const ECorvane&) {
        return false;
    }
}

}  // namespace

void TCvnMapInfo::SetRotation(int imageWidth, int imageHeight, double degrees) {
    // Both transforms are reset first, so a new angle replaces the old one and does not add to it.
    // At 0 they stay the identity.
    rotation_ = degrees;
    rotate_.Reset();
    unrotate_.Reset();
    if (degrees == 0) return;
    // Absolute values keep the box size positive for every angle.
    const double sine = std::abs(std::sin(DegToRad(degrees)));
    const double cosine = std::abs(std::cos(DegToRad(degrees)));
    const QPointF image = QPointF(imageWidth, imageHeight) / 2;
    // The centre of the box that holds the turned image: 200 by 100 pixels turned by 90 degrees
    // need a box of 100 by 200, with its centre at (50, 100).
    const QPointF turned =
        QPointF(Round(cosine * imageWidth + sine * imageHeight), Round(sine * imageWidth + cosine * imageHeight)) / 2;
    rotate_.Translate(-image.x(), -image.y()).Rotate(degrees).Translate(turned.x(), turned.y());
    // The exact reverse of the steps above; a change to one line needs the matching change in the
    // other.
    unrotate_.Translate(-turned.x(), -turned.y()).Rotate(-degrees).Translate(image.x(), image.y());
}

const TProjection& TCvnMapInfo::RequireProjection() const {
    if (!projection_) throw ECalibration("Projection not available");
    return *projection_;
}

TDoublePoint TCvnMapInfo::CalibratedPixel(const TLatLong& location) const {
    return Calibration.XYToPixel(RequireProjection().LatLonToXY(location));
}

TDoublePoint TCvnMapInfo::LatLonToPixel(const TLatLong& location) const {
    const TDoublePoint pixel = OnLatLonToPixel ? PointToDoublePoint(OnLatLonToPixel(location))
                               : Engine        ? Engine->LatLonToPixel(location)
                                               : CalibratedPixel(location);
    // The offset is added before the turn, because it is measured along the axes of the unturned
    // image.
    return rotate_.TransformValues(pixel.X + PixelOffset.x(), pixel.Y + PixelOffset.y());
}

TLatLong TCvnMapInfo::ImagePixelToLatLon(const TDoublePoint& pixel) const {
    if (OnPixelToLatLon) return OnPixelToLatLon(RoundToPixel(pixel));
    const TDoublePoint onSheet{pixel.X - PixelOffset.x(), pixel.Y - PixelOffset.y()};
    return Engine ? Engine->PixelToLatLon(onSheet) : RequireProjection().XYToLatLon(Calibration.PixelFToXY(onSheet));
}

TLatLong TCvnMapInfo::PixelToLatLon(const QPoint& pixel) const {
    // Goes through a whole image pixel, so on a turned map the result is coarser than that of
    // FloatPixelToLatLon, which keeps the fraction.
    return ImagePixelToLatLon(PointToDoublePoint(DisplayToImagePoint(pixel)));
}

TLatLong TCvnMapInfo::FloatPixelToLatLon(const TDoublePoint& pixel) const {
    return ImagePixelToLatLon(unrotate_.TransformPoint(pixel));
}

bool TCvnMapInfo::ContainsLatLon(const TLatLong& location) const {
    if (IsVectorMap) return Bounds && BoundsContain(*Bounds, location);
    return FalseOnFailure([&] {
        if (Engine) return Engine->ContainsLatLon(location);
        const TProjection& projection = RequireProjection();
        // A UPS sheet takes locations of its own hemisphere only. Latitude 0 counts as north, so
        // it is outside a southern sheet.
        const bool onOtherPole =
            projection.GetTypeCode() == ProjectionType::UPS && projection.Params().South != (location.Latitude < 0);
        // Neither the offset nor the rotation is applied here, as the border is held in pixels
        // straight from the calibration.
        return !onOtherPole && PolygonContains(BorderPolygon, CalibratedPixel(location));
    });
}

bool TCvnMapInfo::ContainsPixel(int x, int y) const {
    return FalseOnFailure([&] { return PointInBorder(PointToDoublePoint(QPoint(x, y))); });
}

bool TCvnMapInfo::PointInBorder(const TDoublePoint& pixel) const {
    // A vector map is bounded by Bounds, in degrees, and has no border in pixels.
    if (IsVectorMap) return false;
    const TDoublePoint onImage = unrotate_.TransformPoint(pixel);
    return Engine ? Engine->PixelInBorder(onImage) : PolygonContains(BorderPolygon, onImage);
}

double TCvnMapInfo::NorthAngleAt(int x, int y) const {
    if (IsKrenlowMap) return 0;
    const TDoublePoint north = LatLonToPixel(GreatCircleDestination(PixelXYToLatLon(x, y), NorthProbeDistance, 0));
    // The row difference is reversed because rows count downwards. North straight up gives 0,
    // north to the right gives 90.
    const double angle = RadToDeg(std::atan2(north.X - x, y - north.Y));
    // Brings the result into the range from -90 up to but not including 270: -135 becomes 225.
    return angle < -90 ? angle + 360 : angle;
}

QPoint TCvnMapInfo::GetCenterPixel() const {
    if (Engine) return Engine->GetCenterPixel();
    // Without a border the answer is pixel (0, 0).
    if (BorderPolygon.empty()) return {};
    const auto middle = [this](int TPolyPt::*coordinate) {
        const auto [least, most] = std::ranges::minmax(BorderPolygon, {}, coordinate);
        // The middle of the border's extent, not its centre of gravity. The sum is made in 64 bits
        // so that large coordinates cannot overflow; 3 and 10 give 6.
        return static_cast<int>((qint64{least.*coordinate} + most.*coordinate) / 2);
    };
    return {middle(&TPolyPt::X), middle(&TPolyPt::Y)};
}

void TCvnMapInfo::ComputeResolution() {
    if (IsVectorMap || IsKrenlowMap) return;
    const QPointF centre = GetCenterPixel();
    const TLatLong first = PixelXYToLatLon(centre.x(), centre.y());
    const TLatLong second = PixelXYToLatLon(centre.x() + 1, centre.y() + 1);
    const bool onEarth = IsValidLatLong(first) && IsValidLatLong(second);
    // The two pixels are one step apart along the diagonal, which is the square root of 2 pixels
    // long: 7.07 metres between them means about 5 metres per pixel. The result is 0 if either
    // falls off the earth.
    MetresPerPixel = onEarth ? SolveGeodesic(first, second).Distance / std::numbers::sqrt2 : 0;
}

int TCvnMapInfo::GetPolyPointCount() const {
    return Engine ? Engine->GetBorderPointCount() : static_cast<int>(BorderPolygon.size());
}

std::optional<TPolyPt> TCvnMapInfo::GetPolyPoint(int index) const {
    // An index out of range gives no value here, whereas SetPolyPoint and GetPolyPointXY throw for
    // it.
    if (index < 0 || index >= GetPolyPointCount()) return std::nullopt;
    if (!Engine) return BorderPolygon[index];
    const auto [location, pixel] = Engine->GetBorderRecord(index);
    return TPolyPt{location.Latitude, location.Longitude, Round(pixel.X), Round(pixel.Y)};
}

void TCvnMapInfo::SetPolyPoint(int index, const TPolyPt& point) {
    if (index < 0 || index >= GetPolyPointCount()) throw ECorvane(Translate("G01120", "Index out of range"));
    if (Engine) {
        // OwnEngine first parts this record's engine from its copies, whose borders would
        // otherwise change too.
        OwnEngine().SetBorderRecord(index, {point.Location(), PointToDoublePoint(point.Pixel())});
    } else {
        BorderPolygon[index] = point;
    }
}

TDoublePoint TCvnMapInfo::GetPolyPointXY(int index) const {
    if (index < 0 || index >= GetPolyPointCount()) throw ECorvane("Invalid Polygon Index");
    if (Engine) return rotate_.TransformPoint(Engine->GetBorderRecord(index).Pixel);
    return PointToDoublePoint(ImageToDisplayPoint(BorderPolygon[index].Pixel()));
}

/// The stored projection is only a type and its parameters; the rest comes from the record.
void TCvnMapInfo::AlignProjection() {
    // Worked on as a copy, because the stored projection is shared with copies of the record and
    // must not change under them.
    TProjection projection = RequireProjection();
    projection.SetDatum(Datum);
    // The flag is set if either side has it, and then both carry it. Nothing here clears it again.
    CrossesDateLine = CrossesDateLine || projection.CrossesDateLine;
    projection.CrossesDateLine = CrossesDateLine;
    if (!RefPoints.empty()) {
        // The first reference point alone settles the zone, and for UPS the southern hemisphere,
        // so the order of RefPoints matters.
        projection.SetZoneReference(RefPoints.front().Location());
        if (projection.GetTypeCode() == ProjectionType::UPS && RefPoints.front().Lat < 0) {
            projection.SetParams({.South = true});
        }
    }
    SetProjection(projection);
}

void TCvnMapInfo::CalibrateFromRefPoints(TCalibration blank) {
    // Has to come first: the points below are projected with the zone and datum that it sets.
    AlignProjection();
    for (const TRefPt& point : RefPoints) {
        blank.AddTiePoint(
            {.Map = projection_->LatLonToXY(point.Location()), .Pixel = PointToDoublePoint(point.Pixel())});
    }
    blank.Calibrate();
    // The old calibration is replaced only once the new one has been fitted.
    Calibration = std::move(blank);
}

void TCvnMapInfo::AddBorderLocation(const TLatLong& location) {
    const QPoint pixel = RoundToPixel(CalibratedPixel(location));
    BorderPolygon.push_back({location.Latitude, location.Longitude, pixel.x(), pixel.y()});
}
