#include "core/geo/area.h"

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"
#include "core/graphics/plane_geometry.h"

namespace {

/// Longitudes in X and latitudes in Y.
using TRing = std::vector<TDoublePoint>;
using TTriangle = std::array<TDoublePoint, 3>;

/// Twice the signed area; positive for a turn to the left.
double Turn(const TDoublePoint& from, const TDoublePoint& over, const TDoublePoint& to) {
    return (over.X - from.X) * (to.Y - from.Y) - (over.Y - from.Y) * (to.X - from.X);
}

/// Without repeated points, and in one piece where it crosses the 180° meridian.
TRing MakeRing(std::span<const TLatLong> outline) {
    TRing ring;
    for (const TLatLong& location : outline) {
        TDoublePoint point{location.Longitude, location.Latitude};
        if (!ring.empty()) point.X -= 360 * std::nearbyint((point.X - ring.back().X) / 360);
        if (ring.empty() || point != ring.back()) ring.push_back(point);
    }
    if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
    return ring;
}

TTriangle TriangleAround(const TRing& ring, std::size_t tip) {
    return {ring[(tip + ring.size() - 1) % ring.size()], ring[tip], ring[(tip + 1) % ring.size()]};
}

bool IsEar(const TTriangle& triangle, const TRing& ring) {
    const TDoublePoint a = triangle[0];
    const TDoublePoint b = triangle[1];
    const TDoublePoint c = triangle[2];
    const double turn = Turn(a, b, c);
    if (turn == 0) return false;
    const auto isInTheWay = [&](const TDoublePoint& point) {
        return Turn(c, a, point) * turn >= 0 && Turn(a, b, point) * turn >= 0 && Turn(b, c, point) * turn >= 0 &&
               point != a && point != b && point != c;
    };
    return PointInPolygon({(a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3}, ring) &&
           std::ranges::none_of(ring, isInTheWay);
}

/// The tip of an ear, sought from `start` on; failing that, of a triangle without area, as at the end of a spur.
std::optional<std::size_t> FindTip(const TRing& ring, std::size_t start) {
    std::optional<std::size_t> flat;
    for (std::size_t offset = 0; offset < ring.size(); ++offset) {
        const std::size_t tip = (start + offset) % ring.size();
        const TTriangle triangle = TriangleAround(ring, tip);
        if (IsEar(triangle, ring)) return tip;
        if (Turn(triangle[0], triangle[1], triangle[2]) == 0) flat = tip;
    }
    return flat;
}

/// Legendre's theorem for a small triangle on the sphere that fits the ellipsoid there.
double AreaOnEllipsoid(const TTriangle& triangle) {
    const auto side = [&](int from, int to) {
        return GreatCircleDistanceBearing({triangle[from].Y, triangle[from].X}, {triangle[to].Y, triangle[to].X});
    };
    const TGcResult a = side(0, 1);
    const TGcResult b = side(1, 2);
    const TGcResult c = side(2, 0);
    const double angle = DegToRad(AngleBetween(a.BackAzimuth, b.ForwardAzimuth));
    const auto radii = Wgs84::RadiiAt(DegToRad((triangle[0].Y + triangle[1].Y + triangle[2].Y) / 3));
    const double squares = a.Distance * a.Distance + b.Distance * b.Distance + c.Distance * c.Distance;
    return a.Distance * b.Distance * std::sin(angle) / 2 * (1 + squares / (24 * radii.Meridian * radii.PrimeVertical));
}

}  // namespace

double TriangleArea(const TDoublePoint& first, const TDoublePoint& second, const TDoublePoint& third) {
    return std::abs(Turn(first, second, third)) / 2;
}

double ComputeTrackArea(std::span<const TLatLong> outline) {
    const ECorvane invalid("Invalid Area for Track");
    TRing ring = MakeRing(outline);
    if (ring.size() < 3) throw invalid;

    double area = 0;
    std::size_t start = 1;
    while (ring.size() > 3) {
        const auto tip = FindTip(ring, start);
        if (!tip) throw invalid;
        area += AreaOnEllipsoid(TriangleAround(ring, *tip));
        ring.erase(ring.begin() + *tip);
        start = *tip;
    }
    return area + AreaOnEllipsoid(TriangleAround(ring, 1));
}
