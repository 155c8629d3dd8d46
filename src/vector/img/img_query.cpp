/*
 * Finds the objects of one IMG map near a location and measures how far each lies. QueryObjects
 * empties the map's query, walks the subdivisions of one zoom level, and drops objects by box and
 * visibility before the costlier geometry. Survivors are copied and measured by ComputeDistance,
 * which first asks ContainsLocation, so an area around the location has distance 0. Results stay
 * in map order, not sorted by distance. Vertices hold longitude in x and latitude in y, so they
 * pass through LatLongOf before geodesic calls.
 */
#include "vector/img/img_query.h"

#include "core/geo/great_circle.h"
#include "vector/img/img_styles.h"

namespace {

TLatLong LatLongOf(const QPointF& vertex) {
    return {vertex.y(), vertex.x()};
}

// The tolerance bounds a cross product in square degrees, not a distance. The range test then cuts
// the infinite line down to the segment; when a equals b it accepts that one point only.
bool OnSegment(const QPointF& a, const QPointF& b, const QPointF& p) {
    const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    if (std::abs(cross) > 1e-12) return false;
    return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) && std::min(a.y(), b.y()) <= p.y() &&
           p.y() <= std::max(a.y(), b.y());
}

}  // namespace

// Even-odd test that counts the edges crossed at or south of the location. In a square from 0 to 2
// degrees, the location (1, 1) crosses only the edge at latitude 0 and is inside; at latitude 3
// both edges count and it is outside.
bool TCvnGarminQueryObject::ContainsLocation(const TLatLong& location) const {
    if (Kind != TImgKind::Area || Vertices.size() < 3) return false;
    const QPointF p(location.Longitude, location.Latitude);
    bool inside = false;
    for (std::size_t i = 0, j = Vertices.size() - 1; i < Vertices.size(); j = i++) {
        const QPointF& a = Vertices[i];
        const QPointF& b = Vertices[j];
        if (OnSegment(a, b, p)) return true;
        // Half-open in longitude, so a vertex on the location's meridian counts once.
        if ((a.x() > p.x()) != (b.x() > p.x())) {
            // The longitudes of a and b differ here, so the division is never by zero.
            const double y = a.y() + (p.x() - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
            if (y <= p.y()) inside = !inside;
        }
    }
    return inside;
}

void TCvnGarminQueryObject::ComputeDistance(const TLatLong& location) {
    Location = location;
    Distance = NoDistance;
    Nearest = {-316, -316};
    Bearing = 0;
    if (Vertices.empty()) return;
    if (ContainsLocation(location)) {
        Nearest = location;
        Distance = 0;
        return;
    }
    if (Kind == TImgKind::Point) {
        Nearest = LatLongOf(Vertices.front());
        const TGcResult result = SolveGeodesic(location, Nearest);
        Distance = result.Distance;
        Bearing = result.ForwardAzimuth;
        return;
    }
    // A line or area of one vertex keeps NoDistance and the -316 marker.
    if (Vertices.size() < 2) return;
    // An area also has the edge from its last vertex to its first: four vertices give four edges,
    // but three for a line.
    const std::size_t edges = Kind == TImgKind::Area ? Vertices.size() : Vertices.size() - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        const TLatLong start = LatLongOf(Vertices[i]);
        const TLatLong end = LatLongOf(Vertices[(i + 1) % Vertices.size()]);
        const TGcNearestPoint nearest = GreatCircleNearestPointOnSegment(location, start, end);
        if (nearest.Distance < Distance) {
            Distance = nearest.Distance;
            Nearest = nearest.Location;
            // Turned by half a circle and brought below 360: 270 becomes 90.
            Bearing = std::fmod(nearest.Azimuth + 180, 360);
        }
    }
}

TLatLong TCvnGarminQueryObject::GetCentre() const {
    if (Vertices.empty()) return Location;
    double north = -90, south = 90, east = -180, west = 180;
    for (const QPointF& v : Vertices) {
        north = std::max(north, v.y());
        south = std::min(south, v.y());
        east = std::max(east, v.x());
        west = std::min(west, v.x());
    }
    return {(north + south) / 2, (east + west) / 2};
}

void TGarminImgFile::QueryObjects(const TLatLong& location, int level, bool includeHidden, double maxDistance,
                                  const TLatLongBox& searchBox, double scale) {
    // The results are cleared even when nothing is searched, so that a map out of view or out of scale lists
    // nothing from an earlier location.
    TCvnGarminQuery& query = *query_;
    query.Clear();
    query.SearchBox = searchBox;
    // Returning here leaves the results empty and does not call OnQueryDone.
    if (!ImgBoxesOverlap(searchBox, ViewBounds) || !hasTre_) return;
    const int zoom = level < 0 ? LevelForScale(scale) : level;
    // Areas reaching over a degree beyond the map's bounds are skipped; lines and points have no
    // such test.
    const TLatLongBox widened{MapBounds.North + 1, MapBounds.West - 1, MapBounds.South - 1, MapBounds.East + 1};
    const auto shown = [&](TImgKind kind, int code) {
        return includeHidden || !resources_ || !resources_->IsHidden(kind, code);
    };
    const auto keep = [&](TCvnGarminQueryObject object) {
        object.ZoomLevel = zoom;
        object.ComputeDistance(location);
        if (object.Distance <= maxDistance) query.Results.push_back(std::move(object));
    };
    for (std::size_t s = 0; s < subdivisions_.size(); ++s) {
        const TGarminImgFileGroupDef& group = subdivisions_[s];
        if (group.ZoomLevel != zoom) continue;
        for (std::size_t i = 0; i < group.PolygonList.size(); ++i) {
            const TCvnGarminPolygon& area = group.PolygonList[i];
            // Never a result, even with includeHidden.
            if (area.Code == 0x4B00) continue;
            const TLatLongBox& box = area.Box;
            if (box.North > widened.North || box.South < widened.South || box.East > widened.East ||
                box.West < widened.West)
                continue;
            if (!LatLongBoxesIntersect(box, searchBox) || !shown(TImgKind::Area, area.Code)) continue;
            keep({0, TImgKind::Area, int(s), int(i), area.Code, area.Label, area.Vertices});
        }
        for (std::size_t i = 0; i < group.PolylineList.size(); ++i) {
            const TCvnGarminPolyline& line = group.PolylineList[i];
            if (!LatLongBoxesIntersect(line.Box, searchBox) || !shown(TImgKind::Line, line.Code)) continue;
            keep({0, TImgKind::Line, int(s), int(i), line.Code, line.Label, line.Vertices});
        }
        for (std::size_t i = 0; i < group.PointList.size(); ++i) {
            const TCvnGarminPoint& point = group.PointList[i];
            if (!PointInLatLongBox(LatLongOf(point.Position), searchBox) || !shown(TImgKind::Point, point.Code))
                continue;
            keep({0, TImgKind::Point, int(s), int(i), point.Code, point.Label, {point.Position}});
        }
    }
    if (OnQueryDone) OnQueryDone();
}
