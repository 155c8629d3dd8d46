#include "mapview/grid/grid_lines.h"

#include "core/geo/angles.h"
#include "mapview/paint/map_painting.h"

namespace {

constexpr int PointsPerLine = 20;
/// Screen pixels between the samples along an edge of the area.
constexpr double SampleStep = 50;
constexpr int MostSamplesPerEdge = 1000;
/// The share of its length by which a line runs on at each end, since an edge may bulge between two samples.
constexpr double Overshoot = 0.01;
constexpr QRectF WholeWorld(-180, -90, 360, 180);
constexpr double SecondsLadder[] = {1, 2, 4, 5, 10, 15, 20, 30, 60, 120, 240, 300, 600, 900, 1200, 1800};

double PowerOfTenIn(double value) {
    return std::pow(10.0, std::trunc(std::log10(value)));
}

/// The part of the viewport that has map in it.
QRectF AreaOf(const TMapProjection& projection) {
    const TMapPlane& plane = *projection.Plane();
    const QRectF map =
        plane.IsGeographic() ? WholeWorld.translated(plane.WestEdge() + 180, 0) : plane.Border().boundingRect();
    return map.isEmpty() ? projection.Viewport() : projection.PlaneToDevice().mapRect(map) & projection.Viewport();
}

/// A point beside the world counts as on its edge.
std::optional<TLatLong> PositionAt(const TMapProjection& projection, const QPointF& point) {
    if (!projection.Plane()->IsGeographic()) return projection.ToLatLon(point);
    const QPointF degrees = projection.DeviceToPlane().map(point);
    const double west = projection.Plane()->WestEdge();
    return TLatLong{std::clamp(degrees.y(), -90.0, 90.0), std::clamp(degrees.x(), west, west + 360)};
}

TLatLong CentreOf(const TMapProjection& projection) {
    const auto centre = PositionAt(projection, AreaOf(projection).center());
    if (!centre) throw ECorvane("Invalid georeferencing function");
    return *centre;
}

/// The positions of those points that have one. On a map that spans 180 degrees the longitudes run on past it.
TLatLongArray PositionsAt(const TMapProjection& projection, const QPolygonF& points) {
    const double middle = CentreOf(projection).Longitude;
    TLatLongArray positions;
    for (const QPointF& point : points) {
        auto position = PositionAt(projection, point);
        if (!position) continue;
        if (!projection.Plane()->IsGeographic())
            position->Longitude = middle + NormalizeDegrees180(position->Longitude - middle);
        positions.push_back(*position);
    }
    return positions;
}

QPolygonF EdgeSamples(const QRectF& area, double step) {
    const QPolygonF corners(area);
    QPolygonF samples;
    for (qsizetype i = 1; i < corners.size(); ++i) {
        const QLineF edge(corners[i - 1], corners[i]);
        const int count = std::clamp(Ceil(edge.length() / step), 1, MostSamplesPerEdge);
        for (int j = 0; j < count; ++j) samples << edge.pointAt(static_cast<double>(j) / count);
    }
    return samples;
}

bool LiesBeside(const TGridSystem& system, const TLatLongArray& positions) {
    return std::ranges::any_of(std::array{TBandClass::Below, TBandClass::Above}, [&](TBandClass side) {
        return std::ranges::all_of(positions,
                                   [&](const TLatLong& at) { return system.LatitudeClass(at.Latitude) == side; }) ||
               std::ranges::all_of(positions,
                                   [&](const TLatLong& at) { return system.LongitudeClass(at.Longitude) == side; });
    });
}

QPolygonF ToGrid(const TGridSystem& system, const TLatLongArray& positions) {
    QPolygonF points;
    for (const TLatLong& position : positions) {
        const QPointF point = ToQPointF(system.LatLonToGrid(position));
        if (std::isfinite(point.x()) && std::isfinite(point.y())) points << point;
    }
    return points;
}

double AutomaticInterval(const TGridSystem& system, const TMapProjection& projection, double spacing) {
    const QPointF centre = AreaOf(projection).center();
    const QPointF half(spacing * projection.SymbolScale() / 2, 0);
    const QPolygonF ends = ToGrid(system, PositionsAt(projection, QPolygonF({centre - half, centre + half})));
    return ends.size() < 2 ? 0 : ChooseGridInterval(QLineF(ends[0], ends[1]).length(), system.IsLatLong());
}

/// Points of the geographic plane that run off its edge where the line passes 180 degrees, and not back across it.
QPolygonF Unbroken(const TLatLongArray& line) {
    QPolygonF points;
    double longitude = line.front().Longitude;
    for (const TLatLong& position : line) {
        longitude += NormalizeDegrees180(position.Longitude - longitude);
        points << QPointF(longitude, position.Latitude);
    }
    const std::size_t middle = line.size() / 2;
    return points.translated(line[middle].Longitude - points[middle].x(), 0);
}

/// A line of a geographic plane that starts east of -180, moved by whole turns so that its middle lies on the plane.
QPolygonF OnPlaneTurn(const TMapProjection& projection, const QPolygonF& line) {
    const double west = projection.Plane()->WestEdge();
    if (west == -180 || line.isEmpty()) return line;
    const double middle = line[line.size() / 2].x();
    return line.translated(360 * std::floor((west + 360 - middle) / 360), 0);
}

/// The lines are those at `First` intervals and the `Count` - 1 after it.
struct TLineRange {
    TLineRange(double least, double most, double interval)
        : First(std::trunc(least / interval)), Count(std::ceil(most / interval) - First) {}

    double First;
    double Count;
};

/// A line that falls between two pixels is spread over both, dimmer, and by night it hardly stands out: a line of odd
/// width goes through the middles of the device's pixels, one of even width along their edges. The painter may stand
/// off the pixels by a fraction, as a buffer centred on the view does.
QPolygonF OnWholePixels(const QPolygonF& points, const QPainter& painter) {
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform back = toDevice.inverted(&invertible);
    if (!invertible) return points;
    const double width = painter.pen().widthF() * std::sqrt(std::abs(toDevice.determinant()));
    const bool odd = std::lround(std::max(width, 1.0)) % 2 == 1;
    const auto snap = [odd](double value) { return odd ? std::floor(value) + 0.5 : std::round(value); };
    QPolygonF onDevice = toDevice.map(points);
    for (QPointF& point : onDevice) point = {snap(point.x()), snap(point.y())};
    return back.map(onDevice);
}

}  // namespace

double ChooseGridInterval(double distance, bool latLong) {
    if (!(distance > 0)) return 0;
    if (!latLong) {
        const double unit = PowerOfTenIn(distance);
        return unit * (distance >= 5 * unit ? 10 : distance >= 2 * unit ? 5 : distance >= unit ? 2 : 1);
    }
    const double* rung = std::ranges::lower_bound(SecondsLadder, distance);
    if (rung != std::end(SecondsLadder)) return *rung;
    const double degrees = distance / TGridSystem::SecondsPerDegree;
    const double unit = PowerOfTenIn(degrees);
    return TGridSystem::SecondsPerDegree * unit * (degrees >= 5 * unit ? 5 : degrees >= 2 * unit ? 2 : 1);
}

TGridLines::TGridLines(const TMapProjection& projection, const TGridRequest& request)
    : system_(request.Grid, request.Reference ? *request.Reference : CentreOf(projection)) {
    const QRectF area = AreaOf(projection);
    if (area.isEmpty()) return;
    const TLatLongArray samples =
        PositionsAt(projection, EdgeSamples(area, SampleStep * projection.SymbolScale()) << area.center());
    if (LiesBeside(system_, samples)) throw EGridLines();

    interval_ = request.Interval > 0 ? request.Interval : AutomaticInterval(system_, projection, request.MinSpacing);
    if (interval_ <= 0) return;
    const QRectF extent = ToGrid(system_, samples).boundingRect();
    const double count = TLineRange(extent.left(), extent.right(), interval_).Count +
                         TLineRange(extent.top(), extent.bottom(), interval_).Count;
    if (request.MaxLineCount > 0 && count > request.MaxLineCount) return;
    AddLines(true, extent);
    AddLines(false, QRectF(extent.topLeft().transposed(), extent.size().transposed()));
}

/// The extent has the constant coordinate in x, and the one along the lines in y.
void TGridLines::AddLines(bool constantX, const QRectF& extent) {
    // Parallels and meridians end where the world does.
    const double overshoot = system_.IsLatLong() ? 0 : Overshoot * extent.height();
    const double step = (extent.height() + 2 * overshoot) / (PointsPerLine - 1);
    const TLineRange range(extent.left(), extent.right(), interval_);
    for (int i = 0; i < range.Count; ++i) {
        TGridLine line{constantX, (range.First + i) * interval_, {}};
        if (system_.IsLatLong() && line.Value < extent.left()) continue;
        for (int j = 0; j < PointsPerLine; ++j) {
            const double along = std::min(extent.top() - overshoot + j * step, extent.bottom() + overshoot);
            line.Points.push_back(
                system_.GridToLatLon(constantX ? TDoublePoint{line.Value, along} : TDoublePoint{along, line.Value}));
        }
        lines_.push_back(std::move(line));
    }
}

void TGridLines::Paint(QPainter& painter, const TMapProjection& projection) const {
    for (const TGridLine& line : lines_) {
        const QPolygonF points = projection.Plane()->IsGeographic()
                                     ? projection.PlaneToDevice().map(OnPlaneTurn(projection, Unbroken(line.Points)))
                                     : projection.ToDevice(line.Points);
        const bool onScreen = projection.Medium() == TMapMedium::Screen;
        DrawPolyline(painter, projection.Viewport(), onScreen ? OnWholePixels(points, painter) : points);
    }
}
