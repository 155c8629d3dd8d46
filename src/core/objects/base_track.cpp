/*
 * Keeps track points whose leg and course describe the way from the previous point. Edits measure
 * the legs they touch at once, even under an update lock, and then go through `Edited`, which
 * raises the revision and notifies. `Add` notifies without raising the revision. Legs measured
 * across segment starts are temporary, and `Changed` sets them back to 0 before listeners run.
 */
#include "core/objects/base_track.h"

#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"
#include "platform/numbers.h"

namespace {

void MeasureLeg(const TCvnTrackPoint& previous, TCvnTrackPoint& point) {
    TGcResult leg = SolveGeodesic(previous.Location, point.Location);
    // One damaged position must not spoil the length of the whole track.
    if (std::isnan(leg.Distance)) leg = {};
    point.LegDistance = static_cast<float>(leg.Distance);
    point.Course = static_cast<float>(leg.ForwardAzimuth);
}

/// Holds the stored leg against a flat estimate, at a small part of the cost of measuring it. A
/// course that may never have been set does not fit.
bool HasFittingLeg(const TCvnTrackPoint& previous, const TCvnTrackPoint& point) {
    constexpr double Tolerance = 2e-5;
    const double cosine = std::cos(DegToRad((previous.Location.Latitude + point.Location.Latitude) / 2));
    // With e the eccentricity and a the semi-major axis, the radius along the meridian is a(1 -
    // e²) / w^1.5 and the one across it a / w^0.5. Scaling the squares by w cubed therefore leaves
    // 1 - e² in `north` and one w in `east`.
    const double w = 1 - Wgs84::EccentricitySquared * (1 - cosine * cosine);
    const double north =
        DegToRad(point.Location.Latitude - previous.Location.Latitude) * (1 - Wgs84::EccentricitySquared);
    const double east = DegToRad(point.Location.Longitude - previous.Location.Longitude) * cosine * w;
    // Both are the square of the length times w cubed, which spares a root and two divisions.
    const double estimate = Wgs84::SemiMajorAxis * Wgs84::SemiMajorAxis * (north * north + east * east);
    // Multiplying by the absolute value keeps the sign, so a negative stored leg cannot pass as
    // its positive counterpart.
    const double stored = w * w * w * point.LegDistance * std::abs(point.LegDistance);
    // The tolerance is doubled because squares are compared: a leg of 1000 m may be off by about 2
    // cm. Points at the same place never fit, since the estimate is 0 and the comparison strict.
    // From longitude 179 to -179 the estimate spans 358 degrees, so such a short leg is measured
    // again as well.
    return point.Course > 0 && point.Course < 360 && std::abs(stored - estimate) < estimate * 2 * Tolerance;
}

}  // namespace

TCvnTrackPoint TCvnBaseTrack::GetPoint(int index) const {
    CheckIndex(index);
    return points_[index];
}

bool TCvnBaseTrack::IsSegmentStart(int index) const {
    return index < 1 || (index < Count() && points_[index].StartsSegment());
}

double TCvnBaseTrack::GetLength() const {
    double length = 0;
    for (const TCvnTrackPoint& point : points_) {
        // After `RecalcLegsAndSpeeds` the starts of segments may hold a real distance, so they are
        // left out by their flag.
        if (!point.StartsSegment()) length += point.LegDistance;
    }
    return length;
}

void TCvnBaseTrack::Add(const TCvnTrackPoint& point) {
    points_.push_back(point);
    UpdateLeg(Count() - 1);
    NotifyChange();
}

void TCvnBaseTrack::Insert(int index, const TCvnTrackPoint& point) {
    index = std::max(index, 0);
    if (index >= Count()) return Add(point);
    points_.insert(points_.begin() + index, point);
    UpdateLeg(index);
    // The point that follows now has a new predecessor.
    UpdateLeg(index + 1);
    Edited();
}

void TCvnBaseTrack::SetPoint(int index, const TCvnTrackPoint& point) {
    CheckIndex(index);
    points_[index] = point;
    UpdateLeg(index);
    UpdateLeg(index + 1);
    Edited();
}

void TCvnBaseTrack::SetPoints(std::vector<TCvnTrackPoint> points) {
    points_ = std::move(points);
    RecalcLegs();
    Edited();
}

void TCvnBaseTrack::SetStoredPoints(std::vector<TCvnTrackPoint> points) {
    points_ = std::move(points);
    for (int index = 0; index < Count(); ++index) {
        // The test for a segment start must come first: it is true for index 0, which has no
        // previous point to compare with.
        if (IsSegmentStart(index) || !HasFittingLeg(points_[index - 1], points_[index])) UpdateLeg(index);
    }
    Edited();
}

void TCvnBaseTrack::DeletePoints(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    if (first > last) return;
    points_.erase(points_.begin() + first, points_.begin() + last + 1);
    // `first` is now the point that followed the removed ones, and its leg has to begin at the
    // point before the gap. When the tail was removed, `UpdateLeg` finds no such point and
    // returns.
    UpdateLeg(first);
    Edited();
}

void TCvnBaseTrack::Clear() {
    // Assigning a new vector gives up the memory as well, which `clear()` would keep.
    points_ = std::vector<TCvnTrackPoint>();
    Edited();
}

void TCvnBaseTrack::SetSegmentStart(int index) {
    ChangeSegmentStart(index, true);
}

void TCvnBaseTrack::ClearSegmentStart(int index) {
    ChangeSegmentStart(index, false);
}

void TCvnBaseTrack::SetCapacity(int count) {
    points_.reserve(std::max(count, 0));
}

void TCvnBaseTrack::RecalcLegs() {
    for (int index = 0; index < Count(); ++index) UpdateLeg(index);
    legsSpanSegments_ = false;
}

void TCvnBaseTrack::RecalcLegsAndSpeeds() {
    if (Count() < 2) return;
    points_[0].Speed = 0;
    for (int index = 1; index < Count(); ++index) {
        TCvnTrackPoint& point = points_[index];
        MeasureLeg(points_[index - 1], point);
        // Times count in days. A leg of 100 m in 10 s takes 0.00278 hours, which makes 36 km/h;
        // equal or backward times give a speed of 0.
        const double hours = (point.Time - points_[index - 1].Time) * 24;
        point.Speed = hours > 0 ? static_cast<float>(point.LegDistance / 1000.0 / hours) : 0;
    }
    legsSpanSegments_ = true;
    // There is no notification here, because it would run `Changed`, which removes the legs across
    // segments again.
    ++revision_;
}

void TCvnBaseTrack::Changed() {
    if (std::exchange(legsSpanSegments_, false)) {
        for (TCvnTrackPoint& point : points_) {
            if (point.StartsSegment()) point.LegDistance = 0;
        }
    }
    TCvnBaseLine::Changed();
}

void TCvnBaseTrack::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw ECorvane("Invalid track index");
}

void TCvnBaseTrack::UpdateLeg(int index) {
    if (index >= Count()) return;
    if (IsSegmentStart(index)) {
        points_[index].LegDistance = 0;
    } else {
        MeasureLeg(points_[index - 1], points_[index]);
    }
}

void TCvnBaseTrack::Edited() {
    ++revision_;
    NotifyChange();
}

void TCvnBaseTrack::ChangeSegmentStart(int index, bool starts) {
    if (index < 0 || index >= Count() || points_[index].StartsSegment() == starts) return;
    // Clearing the flag of point 0 changes only the flag, as `IsSegmentStart` still holds for it
    // and its leg stays 0.
    points_[index].SetStartsSegment(starts);
    UpdateLeg(index);
    Edited();
}
