#include "gps/navigation/navigator.h"

#include <limits>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "platform/format.h"

namespace {

/// A circle smaller than a fix's own error would never be entered.
constexpr double SmallestArrivalDistance = 10;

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
    Begin(name, NavPointsOf(route));
}

void TNavigator::Begin(const QString& name, std::vector<TLegEnd> points) {
    name_ = name;
    points_ = std::move(points);
    SetTarget(0);
}

void TNavigator::SetTarget(int index) {
    if (index < 0 || index >= std::ssize(points_)) return;
    origin_.reset();
    Aim(index);
    Update();
}

void TNavigator::Stop() {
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
    SetTarget(same.value_or(std::min(target_, route.Count() - 1)));
}

void TNavigator::Aim(int index) {
    target_ = index;
    closest_ = std::numeric_limits<double>::infinity();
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

bool TNavigator::SteerLeg() {
    const TLegEnd destination = points_[target_];
    const bool isLast = target_ + 1 == std::ssize(points_);
    steering_ = ComputeSteering(*origin_, destination, receiver_.Fix(),
                                std::max(ArrivalOptions().Distance, SmallestArrivalDistance));
    // The last point is to be reached, and a leg from where the vessel was has no course of its own to be abeam on.
    if ((isLast || legFromVessel_) && !steering_->InArrivalCircle) steering_->PassedPerpendicular = false;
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
