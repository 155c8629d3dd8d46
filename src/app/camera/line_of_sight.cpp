/*
 * Solves the triangle of observer, target and earth's centre on a sphere whose radius depends on
 * the observer's latitude and azimuth. The search for a ground target walks outwards in fixed
 * steps and compares the angle to the terrain at each point with that of the sight.
 */
#include "app/camera/line_of_sight.h"

#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"
#include "platform/numbers.h"

namespace {

// A sight to the north or south gets the meridian radius, one to the east or west the prime
// vertical radius, and others a value between.
double RadiusAlongSight(const TObserver& observer) {
    const auto [meridian, primeVertical] = Wgs84::RadiiAt(DegToRad(observer.Position.Latitude));
    const double sine = std::sin(DegToRad(observer.Azimuth));
    return meridian * primeVertical / (meridian * sine * sine + primeVertical * (1 - sine * sine));
}

}  // namespace

std::optional<double> LosHorizonDistance(const TObserver& observer, double targetHeight) {
    const double radius = RadiusAlongSight(observer);
    // A target height above the observer's makes the ratio exceed 1 and acos give NaN, which
    // becomes no value. From 3000 m down to height 0 the result is about 195 km.
    const double distance = radius * std::acos((radius + targetHeight) / (radius + observer.Height));
    return std::isfinite(distance) ? std::optional(distance) : std::nullopt;
}

double LosElevationAngle(const TObserver& observer, double groundDistance, double targetHeight) {
    // The point underfoot counts as straight down whatever its height, so the search passes it
    // unless the sight itself is vertical.
    if (groundDistance == 0) return -90;
    const double radius = RadiusAlongSight(observer);
    const double arc = groundDistance / radius;
    const double target = radius + targetHeight;
    return RadToDeg(std::atan2(target * std::cos(arc) - (radius + observer.Height), target * std::sin(arc)));
}

std::optional<double> LosSlantRange(const TObserver& observer, double targetHeight, double elevationAngle) {
    using std::numbers::pi;
    // The angles of the triangle of observer, target and the earth's centre.
    const double radius = RadiusAlongSight(observer);
    const double atObserver = DegToRad(elevationAngle + 90);
    const double acute = std::asin(std::sin(atObserver) * (radius + observer.Height) / (radius + targetHeight));
    if (!std::isfinite(acute)) return std::nullopt;
    // A downward sight first meets the height at the nearer of two crossings, where the angle is
    // obtuse; asin gives only the acute one.
    const double atTarget = elevationAngle < 0 ? pi - acute : acute;
    const double atCentre = pi - atObserver - atTarget;
    // A vertical sight makes no triangle, and the division below would be nearly 0 by 0.
    if (atCentre <= 0) return std::abs(observer.Height - targetHeight);
    return (radius + observer.Height) * std::sin(atCentre) / std::sin(atTarget);
}

TSightTarget FindSightTarget(const TObserver& observer, double elevationAngle, const THeightSource& heights,
                             double beyondHorizon) {
    using enum TSightTarget::Outcome;
    const double limit = LosHorizonDistance(observer, 0).value_or(0) + beyondHorizon;
    TSightTarget target{.Position = observer.Position};
    for (; target.Distance < limit; target.Distance += TSightTarget::Step) {
        target.Position = GreatCircleDestination(observer.Position, target.Distance, observer.Azimuth);
        const auto height = heights ? heights(target.Position) : std::nullopt;
        target.Height = height.value_or(0);
        // Ground seen at a lower angle than the sight lies under it. The first point that does not
        // is the target, so the true meeting point may lie up to one step nearer.
        if (height && LosElevationAngle(observer, target.Distance, *height) < elevationAngle) continue;
        target.Result = height ? Found : NoData;
        break;
    }
    return target;
}
