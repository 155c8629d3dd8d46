/*
 * Keeps the points of a route and derives the legs and the total length from them. Appending
 * measures just the new leg, while the other edits mark all legs as stale. Both then go through
 * `NotifyChange` to `Changed`, which measures stale legs before listeners run, so during an update
 * they can lag behind the points.
 */
#include "core/objects/base_route.h"

#include "core/geo/great_circle.h"
#include "core/objects/base_waypoint.h"

TCvnRoutePoint& TCvnBaseRoute::GetPoint(int index) const {
    if (index < 0 || index >= Count()) throw ECorvane("Route point index out of bounds");
    return *points_[index];
}

TRouteDistance TCvnBaseRoute::GetDistance(const TLatLong& location) const try {
    if (Count() == 1) {
        const TGcResult line = GreatCircleDistanceBearing(location, points_[0]->Location());
        return {line.Distance, line.ForwardAzimuth, points_[0]->Location(), 1};
    }
    TRouteDistance best;
    for (int end = 1; end < Count(); ++end) {
        const TGcNearestPoint nearest =
            GreatCircleNearestPointOnSegment(location, points_[end - 1]->Location(), points_[end]->Location());
        // Written as a negation so that a NaN distance is skipped too.
        if (!(nearest.Distance < best.Distance)) continue;
        const bool beforeRoute = end == 1 && nearest.BeforeStart;
        // In a route of three points, a nearest position beyond the end of leg 2 gives 3, the
        // count. Only the first leg can give 0.
        best = {nearest.Distance, nearest.Azimuth, nearest.Location, beforeRoute ? 0 : end + nearest.BeyondEnd};
    }
    return best;
} catch (const ECorvane&) {
    // The defaults are also what an empty route gives: the huge distance and a next point of -1.
    return {};
}

void TCvnBaseRoute::SetCapacity(int count) {
    points_.reserve(std::max(count, 0));
}

TCvnRoutePoint& TCvnBaseRoute::AddPoint(std::unique_ptr<TCvnRoutePoint> point, int index) {
    TCvnRoutePoint& added = *point;
    added.route_ = this;
    if (index >= 0 && index < Count()) {
        points_.insert(points_.begin() + index, std::move(point));
        PointsEdited();
    } else {
        points_.push_back(std::move(point));
        // The total grows by this leg alone, so building a route by appending does not measure it
        // again for each point.
        AddLeg(Count() - 1);
        // Whoever builds a route during an update may still fill in the point that it gets back.
        legsStale_ |= IsUpdating();
        NotifyChange();
    }
    return added;
}

TCvnRoutePoint& TCvnBaseRoute::AddPoint(const TLatLong& location, const QString& name) {
    return AddPoint(std::make_unique<TCvnRoutePoint>(location, name));
}

TCvnRoutePoint& TCvnBaseRoute::AddWaypoint(TCvnBaseWaypoint& waypoint) {
    auto point = std::make_unique<TCvnRoutePoint>(waypoint.Location());
    point->SetWaypoint(&waypoint);
    return AddPoint(std::move(point));
}

void TCvnBaseRoute::DeletePoint(int index) {
    if (index < 0 || index >= Count()) return;
    points_.erase(points_.begin() + index);
    PointsEdited();
}

void TCvnBaseRoute::MovePoints(int first, int count, int target) {
    // With 5 points and a block of 2, neither `first` nor `target` may exceed 3. Subtracting
    // avoids an overflow of `first + count`.
    if (std::min({first, count, target}) < 0 || count > Count() - std::max(first, target)) return;
    const auto block = points_.begin() + first;
    if (target < first) {
        // Moving 2 points from 3 to 1 turns A B C D E into A D E B C; in the other branch, moving
        // 2 from 0 to 2 gives C D A B E.
        std::rotate(points_.begin() + target, block, block + count);
    } else {
        std::rotate(block, block + count, points_.begin() + target + count);
    }
    PointsEdited();
}

void TCvnBaseRoute::Reverse() {
    std::ranges::reverse(points_);
    PointsEdited();
}

void TCvnBaseRoute::Clear() {
    points_.clear();
    // Reset here because, during an update, points appended next add their legs to this total
    // before any recalculation.
    totalLength_ = 0;
    PointsEdited();
}

void TCvnBaseRoute::Assign(const TCvnBaseRoute& other) {
    if (&other == this) return;
    const TUpdateLock lock(*this);
    Clear();
    Name = other.Name;
    for (const TCvnRoutePoint& point : other.Points()) {
        auto copy = std::make_unique<TCvnRoutePoint>();
        copy->Assign(point);
        AddPoint(std::move(copy));
    }
}

void TCvnBaseRoute::PointsEdited() {
    legsStale_ = true;
    NotifyChange();
}

void TCvnBaseRoute::RecalcLegs() {
    totalLength_ = 0;
    for (int index = 0; index < Count(); ++index) AddLeg(index);
    legsStale_ = false;
}

void TCvnBaseRoute::Changed() {
    if (legsStale_) RecalcLegs();
    TCvnBaseLine::Changed();
}

void TCvnBaseRoute::AddLeg(int index) {
    TCvnRoutePoint& point = *points_[index];
    // The first point is measured against itself, which gives it a leg of 0.
    const TCvnRoutePoint& previous = *points_[std::max(index - 1, 0)];
    const TGcResult leg = SolveGeodesic(previous.Location(), point.Location());
    point.legDistance_ = leg.Distance;
    point.course_ = static_cast<float>(leg.ForwardAzimuth);
    // Legs are worked out from front to back, so a speed carries on over several points: 30, 0, 0,
    // 50 becomes 30, 30, 30, 50. It is written into the point and does not follow later changes of
    // the previous one.
    if (point.Speed <= 0 && previous.Speed > 0) point.Speed = previous.Speed;
    totalLength_ += leg.Distance;
}
