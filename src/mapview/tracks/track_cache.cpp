/*
 * Turns a track into device points for drawing, keeping the costly steps between calls. Outline
 * first lets Convert place new points on the plane, then picks a thinned level for the zoom,
 * extends it by the points it lacks, and transforms only the stretches near the view. Convert has
 * to come first, since a change of plane empties the whole cache, levels included. Replace carries
 * edits of the track into the cache.
 */
#include "mapview/tracks/track_cache.h"

#include "mapview/paint/map_painting.h"

namespace {

// A stretch is this many consecutive vertices sharing one bounding box, so stretch 2 starts at
// vertex 256.
constexpr std::size_t StretchLength = 128;
constexpr std::size_t MostLevels = 3;
/// Levels lie a factor of two apart, so the spacing on the device is between half of this and this.
constexpr double WidestSpacing = 1.5;

template <class T>
void Splice(std::vector<T>& items, std::size_t first, std::size_t removed, std::size_t added) {
    // The new entries are value-initialized, and have to read as TPlace::Unconverted for Convert
    // to fill them.
    items.insert(items.erase(items.begin() + first, items.begin() + first + removed), added, T{});
}

}  // namespace

void TTrackCache::Replace(int first, int removed, int added) {
    const auto start = static_cast<std::size_t>(first);
    // Points past the cached ones are picked up by Convert later. An append thus keeps the levels,
    // which is what makes it cheap.
    if (start >= points_.size()) return;
    // The track may have grown since the last Convert: with 10 points cached, removing 5 from
    // index 8 on drops only 2 here.
    const std::size_t known = std::min<std::size_t>(removed, points_.size() - start);
    Splice(points_, start, known, added);
    Splice(places_, start, known, added);
    converted_ = std::min(converted_, start);
    // Vertices store point indices, and thinning depends on the vertices before, so a level cannot
    // be patched in the middle.
    levels_.clear();
}

void TTrackCache::Convert(const TMapTrack& track, const std::shared_ptr<const TMapPlane>& plane) {
    if (plane != plane_) {
        *this = {};
        plane_ = plane;
    }
    const std::vector<TMapTrackPoint>& source = track.Points();
    points_.resize(source.size());
    places_.resize(source.size());
    for (; converted_ < source.size(); ++converted_) {
        // After an edit the walk restarts at the edited point; the ones behind it that kept their
        // place are passed over.
        if (places_[converted_] != TPlace::Unconverted) continue;
        const TLatLong& location = source[converted_].Location;
        const auto point = IsValidLatLong(location) ? plane->ToPlane(location) : std::nullopt;
        points_[converted_] = point.value_or(QPointF());
        places_[converted_] = !point ? TPlace::Nowhere : plane->Contains(*point) ? TPlace::OnMap : TPlace::OffMap;
    }
}

TTrackCache::TLevel& TTrackCache::LevelFor(const TMapProjection& projection) {
    const QTransform& toDevice = projection.PlaneToDevice();
    const double pixelsPerUnit =
        std::max(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
    // Rounds down to a power of two. At 4 pixels per unit, 1.5 / 4 = 0.375 becomes 0.25, which is
    // 1 pixel on the device. Such values are exact, so the search below may compare for equality.
    const double spacing = std::exp2(std::floor(std::log2(WidestSpacing / pixelsPerUnit)));
    if (const auto known = std::ranges::find(levels_, spacing, &TLevel::Spacing); known != levels_.end()) {
        // Moves the level to the front, so the one dropped from the back is the least recently
        // used.
        levels_.splice(levels_.begin(), levels_, known);
    } else {
        if (levels_.size() == MostLevels) levels_.pop_back();
        levels_.push_front({spacing});
    }
    return levels_.front();
}

void TTrackCache::TLevel::Append(const TTrackVertex& vertex) {
    if (Vertices.size() % StretchLength == 0) {
        // The box also takes in the vertex before, or a segment leading into this stretch could be
        // culled while visible. A joined vertex is never the level's first, so back() exists.
        const QPointF start = vertex.Joined ? Vertices.back().Point : vertex.Point;
        Stretches.push_back({start.x(), start.y(), start.x(), start.y()});
    }
    TBounds& bounds = Stretches.back();
    bounds = {std::min(bounds.Left, vertex.Point.x()), std::min(bounds.Top, vertex.Point.y()),
              std::max(bounds.Right, vertex.Point.x()), std::max(bounds.Bottom, vertex.Point.y())};
    Vertices.push_back(vertex);
}

void TTrackCache::Extend(TLevel& level, const TMapTrack& track) const {
    const bool geographic = plane_->IsGeographic();
    // Only points added since the last call are walked.
    for (std::size_t i = std::exchange(level.Taken, points_.size()); i < points_.size(); ++i) {
        if (places_[i] == TPlace::Nowhere) continue;
        const bool onMap = places_[i] == TPlace::OnMap;
        // A segment needs both ends on the plane and at least one of them on the map.
        const bool joined = i > 0 && !track.Points()[i].SegmentStart && places_[i - 1] != TPlace::Nowhere &&
                            (onMap || places_[i - 1] == TPlace::OnMap);
        // Drops points that would not show apart from the last vertex: at spacing 1, a step of
        // (0.6, 0.9) goes and (0.2, 1.0) stays. A point on the map that starts a segment is kept
        // at any distance.
        if ((joined || !onMap) && !level.Vertices.empty()) {
            const QPointF step = points_[i] - level.Vertices.back().Point;
            if (std::abs(step.x()) < level.Spacing && std::abs(step.y()) < level.Spacing) continue;
        }
        if (const auto crossing = joined && geographic
                                      ? DateLineCrossing(points_[i - 1], points_[i], plane_->WestEdge())
                                      : std::nullopt) {
            // Ends the line at one edge and resumes it at the other; the second vertex is not
            // joined, so no line runs across the map.
            level.Append({crossing->p1(), TTrackVertex::Unmarked, true});
            level.Append({crossing->p2(), TTrackVertex::Unmarked, false});
        }
        level.Append({points_[i], onMap ? static_cast<int>(i) : TTrackVertex::Unmarked, joined});
    }
}

std::span<const TTrackVertex> TTrackCache::Outline(const TMapTrack& track, const TMapProjection& projection,
                                                   double margin) {
    Convert(track, projection.Plane());
    TLevel& level = LevelFor(projection);
    Extend(level, track);

    const QRectF area = projection.VisiblePlaneRect(margin);
    const QTransform& m = projection.PlaneToDevice();
    const auto toDevice = [a = m.m11(), b = m.m21(), c = m.dx(), d = m.m12(), e = m.m22(), f = m.dy()](QPointF p) {
        return QPointF(a * p.x() + b * p.y() + c, d * p.x() + e * p.y() + f);
    };
    outline_.clear();
    std::size_t next = 0;
    for (std::size_t stretch = 0; stretch < level.Stretches.size(); ++stretch) {
        const TBounds& bounds = level.Stretches[stretch];
        if (bounds.Right < area.left() || bounds.Left > area.right()) continue;
        if (bounds.Bottom < area.top() || bounds.Top > area.bottom()) continue;
        const std::size_t first = stretch * StretchLength;
        // The stretch before was skipped, so its last vertex is added as the start of the line
        // into this one. For stretch 0 both values are 0, so first - 1 cannot wrap round.
        if (first != next) outline_.push_back({toDevice(level.Vertices[first - 1].Point)});
        next = std::min(first + StretchLength, level.Vertices.size());
        for (const TTrackVertex& vertex : std::span(level.Vertices).subspan(first, next - first)) {
            outline_.push_back({toDevice(vertex.Point), vertex.Index, vertex.Joined});
        }
    }
    // The span looks into outline_, so it holds only until the next call refills that.
    return outline_;
}
