#include "gps/navigation/navigator.h"

#include <limits>

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "platform/format.h"

namespace {

/// A circle smaller than a fix's own error would never be entered.
constexpr double SmallestArrivalDistance = 10;

/// The vessel is on the far side of the line through `start` square to the leg from it to `end`.
bool IsPastStartOf(const TLegEnd& start, const TLegEnd& end, const TGpsFix& fix) {
    const TGcResult leg = SolveGeodesic(start.Location, end.Location);
    const TGcResult toVessel = SolveGeodesic(start.Location, fix.Location);
    return leg.Distance > 0 && toVessel.Distance > 0 &&
           std::cos(DegToRad(toVessel.ForwardAzimuth - leg.ForwardAzimuth)) > 0;
}

}  // namespace

std::vector<TLegEnd> NavPointsOf(const TCvnBaseRoute& route) {
    std::vector<TLegEnd> points;
    for (const TCvnRoutePoint& point : route.Points()) {
        const QString& name = point.DisplayName();
        points.push_back({name.isEmpty() ? FormatInvariant("%.3d", points.size() + 1) : name, point.Location()});
    }
    return points;
}

TNavigator::TNavigator(const TGpsReceiver& receiver) : receiver_(receiver) {
    connect(&receiver, &TFixSource::OnLocationChanged, this, &TNavigator::Update);
    connect(&receiver, &TFixSource::OnStatusChanged, this, [this] {
        if (!receiver_.IsFixValid()) Update();
    });
}

void TNavigator::GoTo(const TLegEnd& destination) {
    disconnect(routeEdits_);
    route_.clear();
    Begin(destination.Name, {destination});
}

void TNavigator::SetRoute(const QString& name, const TCvnBaseRoute& route) {
    if (route.Count() == 0) throw ECorvane(Translate("Nav.EmptyRoute", "The route has no points."));
    disconnect(routeEdits_);
    routeEdits_ = connect(&route, &TCvnBaseRoute::OnChange, this, [this, &route] { TakeEdits(route); });
    route_ = &route;
    joinAtFix_ = route.Count() > 1;
    Begin(name, NavPointsOf(route));
}

void TNavigator::Begin(const QString& name, std::vector<TLegEnd> points) {
    name_ = name;
    points_ = std::move(points);
    Retarget(0);
}

void TNavigator::SetTarget(int index) {
    if (index < 0 || index >= std::ssize(points_)) return;
    joinAtFix_ = false;
    Retarget(index);
}

void TNavigator::Retarget(int index) {
    origin_.reset();
    Aim(index);
    Update();
}

void TNavigator::Stop() {
    joinAtFix_ = false;
    disconnect(routeEdits_);
    route_.clear();
    name_.clear();
    points_.clear();
    steering_.reset();
    Aim(0);
    emit OnSteering();
}

std::optional<double> TNavigator::DistanceToEnd() const {
    return steering_ ? std::optional(steering_->Distance + beyondTarget_) : std::nullopt;
}

void TNavigator::TakeEdits(const TCvnBaseRoute& route) {
    if (route.Count() == 0) return Stop();
    const TLatLong destination = points_[target_].Location;
    points_ = NavPointsOf(route);
    // The same point stays the target, though it may have another index now. A route may call at it twice.
    std::optional<int> same;
    for (int i = 0; i < std::ssize(points_); ++i) {
        if (points_[i].Location == destination && (!same || std::abs(i - target_) < std::abs(*same - target_)))
            same = i;
    }
    Retarget(same.value_or(std::min(target_, route.Count() - 1)));
}

void TNavigator::Aim(int index) {
    target_ = index;
    closest_ = std::numeric_limits<double>::infinity();
    wasShortOfNextLeg_ = false;
    beyondTarget_ = 0;
    for (int i = index + 1; i < std::ssize(points_); ++i) {
        beyondTarget_ += SolveGeodesic(points_[i - 1].Location, points_[i].Location).Distance;
    }
    emit OnPlanChanged();
}

void TNavigator::Update() {
    if (!IsActive()) return;
    if (!receiver_.IsFixValid()) {
        steering_.reset();
        emit OnSteering();
        return;
    }
    if (joinAtFix_) JoinRoute();
    if (!origin_) {
        // A point that the user picks behind the vessel is steered for directly, not passed over again.
        const bool hasLeg =
            target_ > 0 &&
            !ComputeSteering(points_[target_ - 1], points_[target_], receiver_.Fix(), 0).PassedPerpendicular;
        origin_ = hasLeg ? points_[target_ - 1] : TLegEnd{{}, receiver_.Fix().Location};
        legFromVessel_ = !hasLeg;
    }
    while (SteerLeg()) {
    }
}

void TNavigator::JoinRoute() {
    joinAtFix_ = false;
    const TLatLong boat = receiver_.Fix().Location;
    int nearest = 0;
    double nearestDistance = SolveGeodesic(boat, points_[0].Location).Distance;
    for (int end = 1; end < std::ssize(points_); ++end) {
        const bool isLast = end + 1 == std::ssize(points_);
        // A leg passed abeam is behind the vessel; past the last point, its leg still leads back to it.
        if (!isLast && ComputeSteering(points_[end - 1], points_[end], receiver_.Fix(), 0).PassedPerpendicular)
            continue;
        const double distance =
            GreatCircleNearestPointOnSegment(boat, points_[end - 1].Location, points_[end].Location).Distance;
        // On a tie the first point wins over the first leg, and a later leg over an earlier one at their common point.
        if (distance < nearestDistance || (distance == nearestDistance && nearest > 0)) {
            nearest = end;
            nearestDistance = distance;
        }
    }
    if (nearest == 0) return;
    Aim(nearest);
    origin_ = points_[nearest - 1];
    legFromVessel_ = false;
}

bool TNavigator::SteerLeg() {
    const TLegEnd destination = points_[target_];
    const bool isLast = target_ + 1 == std::ssize(points_);
    steering_ = ComputeSteering(*origin_, destination, receiver_.Fix(),
                                std::max(ArrivalOptions().Distance, SmallestArrivalDistance));
    // The last point is to be reached, and a leg from where the vessel was has no course of its own to be abeam on: it
    // is passed on crossing the line abeam of it on the leg that follows it. A vessel already beyond that line, as
    // when the user picks a point behind it, is steered back to it.
    if (isLast && !steering_->InArrivalCircle) steering_->PassedPerpendicular = false;
    if (!isLast && legFromVessel_ && !steering_->InArrivalCircle) {
        const bool isBeyond = IsPastStartOf(destination, points_[target_ + 1], receiver_.Fix());
        steering_->PassedPerpendicular = isBeyond && wasShortOfNextLeg_;
        wasShortOfNextLeg_ = wasShortOfNextLeg_ || !isBeyond;
    }
    closest_ = std::min(closest_, steering_->Distance);
    emit OnSteering();
    if (!steering_->InArrivalCircle && !steering_->PassedPerpendicular) return false;

    const bool hasArrived = steering_->InArrivalCircle;
    const double passedOff = closest_;
    origin_ = destination;
    legFromVessel_ = false;
    isLast ? Stop() : Aim(target_ + 1);
    if (hasArrived) {
        emit OnArrival(destination, isLast);
    } else {
        emit OnPassing(destination, passedOff);
    }
    return IsActive() && origin_;
}
