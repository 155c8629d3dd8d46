/*
 * Turns a track or a route into the points of an elevation profile, with distances and altitudes
 * in the units shown. Loading computes each point's distance along the way and its model height.
 * SetDataSource then picks the altitude to show and, unless the track's own altitudes are chosen,
 * has Densify put extra model heights into long legs. Densify takes its step from the distance
 * range that ComputeStatistics leaves, so the statistics must be current before a source is set.
 */
#include "elevation/profile/trail_profile.h"

#include "core/geo/great_circle.h"
#include "core/objects/base_route.h"
#include "core/objects/base_track.h"
#include "core/objects/base_waypoint.h"
#include "core/translate.h"
#include "core/units/display_settings.h"
#include "elevation/data/cel_file.h"
#include "elevation/data/elevation_units.h"

namespace {

/// A recorded track altitude at or below this is none.
constexpr double NoRecordedAltitude = -1'000'000;
/// Metres; densification never cuts finer.
constexpr double ShortestStep = 30;

// Code 5 has a word in TrailUnitWord but is not accepted here: the constructor replaces it with a
// default and the setters ignore it.
bool IsKnownUnit(int code) {
    return code >= 1 && code <= 4;
}

}  // namespace

int DefaultTrailAltitudeUnit() {
    return DistanceUnits.Get() == TUnitSystem::Metric ? 2 : 1;
}

int DefaultTrailDistanceUnit() {
    return DistanceUnits.Get() == TUnitSystem::Metric ? 3 : 4;
}

QString TrailUnitWord(int unitCode) {
    switch (unitCode) {
        case 1: return Translate("G00375", "feet");
        case 2: return Translate("G00360", "m");
        case 3: return Translate("G00370", "km");
        case 4: return Translate("G00390", "miles");
        case 5: return Translate("G00400", "nm");
        default: return Translate("G00790", "unknown");
    }
}

TCrvTrailList::TCrvTrailList(int altUnits, int distUnits, TProfileHeightQuery query)
    : query_(std::move(query)),
      altUnits_(IsKnownUnit(altUnits) ? altUnits : DefaultTrailAltitudeUnit()),
      distUnits_(IsKnownUnit(distUnits) ? distUnits : DefaultTrailDistanceUnit()) {
    if (!query_) query_ = [](const TLatLong& position) { return QueryElevationAt(position, true); };
}

void TCrvTrailList::Clear() {
    points_.clear();
    hasTrackAltitudes_ = false;
    densified_ = false;
    ComputeStatistics();
}

double TCrvTrailList::ConvertAltitude(double metres) const {
    // A marker of the query is missing before it is scaled, in whatever unit the profile shows.
    if (metres < -31999) return NoTrailAltitude;
    const double value = metres * UnitConversionFactor(2, altUnits_);
    // Tested again after scaling: -10,000 m is about -32,808 feet and counts as missing.
    return value < -31999 ? NoTrailAltitude : value;
}

double TCrvTrailList::ModelHeight(const TLatLong& position, bool addDepth) const {
    const TElevationResult result = query_(position);
    if (result.Height < -31999) return NoTrailAltitude;
    double height = result.Height;
    // Depth is added unless the result is marked bathymetric or the depth is itself a missing
    // marker. Tracks and inserted points ask for it, a route's own points do not.
    if (addDepth && !result.Bathymetric && result.Depth > -31999) height += result.Depth;
    return ConvertAltitude(height);
}

bool TCrvTrailList::LoadTrack(const TCvnBaseTrack* track, const QString& title) {
    // Emptied before the null test, so a failed load leaves no points of the previous profile.
    Clear();
    Title = title;
    if (!track) return false;
    const double perUnit = MetresPerUnit(distUnits_);
    double distance = 0;
    const auto points = track->Points();
    points_.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TCvnTrackPoint& source = points[i];
        TTrailPoint point;
        point.Position = source.Location;
        point.SegmentStart = i == 0 || source.StartsSegment();
        if (i == 0) {
            distance = 0;
        } else if (!source.StartsSegment()) {
            // Leg distances are divided by the metres in one unit: a 500 m leg adds 0.5 in
            // kilometres.
            distance += source.LegDistance / perUnit;
        } else {
            // The gap between segments counts toward the distance.
            distance += GreatCircleDistanceBearing(points[i - 1].Location, source.Location).Distance / perUnit;
        }
        if (source.Altitude > NoRecordedAltitude) {
            point.TrackAltitude = ConvertAltitude(source.Altitude);
            hasTrackAltitudes_ = true;
        }
        // Altitude is not chosen here. That takes a call of SetDataSource or
        // ChooseInitialDataSource, which relies on hasTrackAltitudes_.
        point.ModelAltitude = ModelHeight(source.Location, true);
        point.Distance = distance;
        point.Number = static_cast<int>(i) + 1;
        points_.push_back(std::move(point));
    }
    densified_ = false;
    ComputeStatistics();
    return true;
}

bool TCrvTrailList::LoadRoute(const TCvnBaseRoute* route, const QString& title) {
    Clear();
    Title = title;
    if (!route) return false;
    const double perUnit = MetresPerUnit(distUnits_);
    double distance = 0;
    for (int i = 0; i < route->Count(); ++i) {
        const TCvnRoutePoint& source = route->GetPoint(i);
        TTrailPoint point;
        point.Position = source.Location();
        if (const TCvnBaseWaypoint* waypoint = source.Waypoint()) point.Name = waypoint->Name();
        point.SegmentStart = i == 0;
        if (i > 0) distance += source.LegDistance() / perUnit;
        point.ModelAltitude = ModelHeight(source.Location(), false);
        point.Distance = distance;
        point.Number = i + 1;
        points_.push_back(std::move(point));
    }
    densified_ = false;
    ComputeStatistics();
    // A route gets no track altitudes, so its source is set at once.
    SetDataSource(TrailDataSource::Dem);
    return true;
}

void TCrvTrailList::SetDataSource(TrailDataSource source) {
    dataSource_ = source;
    for (TTrailPoint& point : points_) {
        // An inserted point keeps its model height in Altitude alone; its other two altitudes are
        // 0 and would overwrite it.
        if (point.Inserted) continue;
        switch (source) {
            case TrailDataSource::Track: point.Altitude = point.TrackAltitude; break;
            case TrailDataSource::Dem: point.Altitude = point.ModelAltitude; break;
            case TrailDataSource::Mixed:
                point.Altitude = point.TrackAltitude != NoTrailAltitude ? point.TrackAltitude : point.ModelAltitude;
                break;
        }
    }
    if (source == TrailDataSource::Track) {
        std::erase_if(points_, [](const TTrailPoint& point) { return point.Inserted; });
        densified_ = false;
    } else {
        Densify();
    }
    ComputeStatistics();
}

void TCrvTrailList::ChooseInitialDataSource() {
    SetDataSource(hasTrackAltitudes_ ? TrailDataSource::Track : TrailDataSource::Dem);
}

void TCrvTrailList::Densify() {
    // Because of densified_, a switch between Dem and Mixed does not cut the legs again.
    if (busy_ || densified_ || points_.size() < 2) return;
    busy_ = true;
    const double perUnit = MetresPerUnit(distUnits_);
    const double total = (MaxDistance - MinDistance) * perUnit;
    // Two steps for each unit of ScreenWidth, but never under 30 m: 12 km at a width of 100 gives
    // 60 m; at 1000 it gives 6 m, raised to 30. The inner max prevents a division by zero.
    const double stepMetres = std::max(total / (2.0 * std::max(ScreenWidth, 1)), ShortestStep);
    const double step = stepMetres / perUnit;
    std::size_t i = 0;
    while (i + 1 < points_.size()) {
        const TTrailPoint& current = points_[i];
        const TTrailPoint& next = points_[i + 1];
        // Each pass adds one point at most and moves on to it, so the rest of the leg is cut next:
        // 100 m at a step of 30 m gets points at 30, 60 and 90. The gap before a new segment stays
        // uncut.
        if (!next.SegmentStart && next.Distance - current.Distance > step) {
            TTrailPoint inserted;
            inserted.Inserted = true;
            inserted.TrackAltitude = 0;
            inserted.ModelAltitude = 0;
            inserted.Distance = current.Distance + step;
            const double azimuth = GreatCircleDistanceBearing(current.Position, next.Position).ForwardAzimuth;
            inserted.Position = GreatCircleDestination(current.Position, stepMetres, azimuth);
            inserted.Altitude = ModelHeight(inserted.Position, true);
            // The references current and next must not be used after this, as the insertion moves
            // elements.
            points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(inserted));
        }
        ++i;
    }
    densified_ = true;
    ComputeStatistics();
    busy_ = false;
}

void TCrvTrailList::ComputeStatistics() {
    TotalAscent = TotalDescent = 0;
    MinAltitude.reset();
    MaxAltitude.reset();
    MinDistance = points_.empty() ? 0 : points_.front().Distance;
    MaxDistance = MinDistance;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const TTrailPoint& point = points_[i];
        MaxDistance = std::max(MaxDistance, point.Distance);
        MinDistance = std::min(MinDistance, point.Distance);
        if (!point.HasAltitude()) continue;
        MaxAltitude = std::max(MaxAltitude.value_or(point.Altitude), point.Altitude);
        MinAltitude = std::min(MinAltitude.value_or(point.Altitude), point.Altitude);
        // A rise counts only between neighbours that both have an altitude: 100, 120, missing, 90,
        // 95 gives an ascent of 25 and a descent of 0.
        if (i == 0 || !points_[i - 1].HasAltitude()) continue;
        const double rise = point.Altitude - points_[i - 1].Altitude;
        (rise >= 0 ? TotalAscent : TotalDescent) += std::abs(rise);
    }
}

void TCrvTrailList::SetAltUnits(int code) {
    if (!IsKnownUnit(code) || code == altUnits_) return;
    const double factor = UnitConversionFactor(altUnits_, code);
    for (TTrailPoint& point : points_) {
        // A missing altitude keeps its marker, which would no longer be recognised once scaled.
        for (double* value : {&point.Altitude, &point.TrackAltitude, &point.ModelAltitude})
            if (*value > NoTrailAltitude) *value *= factor;
    }
    altUnits_ = code;
    ComputeStatistics();
}

void TCrvTrailList::SetDistUnits(int code) {
    if (!IsKnownUnit(code) || code == distUnits_) return;
    const double factor = UnitConversionFactor(distUnits_, code);
    for (TTrailPoint& point : points_) point.Distance *= factor;
    distUnits_ = code;
    ComputeStatistics();
}

const TTrailPoint* TCrvTrailList::GetPoint(int index) const {
    return index >= 0 && index < Count() ? &points_[static_cast<std::size_t>(index)] : nullptr;
}

// Searches outward from an inserted point, one index at a time on both sides. If both sides reach
// a base point at the same offset, the closer by distance wins, and a tie goes to the later one.
// The first, the last and an invalid index come back unchanged.
int TCrvTrailList::NearestBasePoint(int index) const {
    const TTrailPoint* point = GetPoint(index);
    if (!point || !point->Inserted || index == 0 || index == Count() - 1) return index;
    for (int offset = 1; index + offset < Count() || index - offset >= 0; ++offset) {
        const TTrailPoint* up = GetPoint(index + offset);
        if (up && up->Inserted) up = nullptr;
        const TTrailPoint* down = GetPoint(index - offset);
        if (down && !down->Inserted &&
            (!up || std::abs(down->Distance - point->Distance) < std::abs(up->Distance - point->Distance)))
            return index - offset;
        if (up) return index + offset;
    }
    return index;
}
