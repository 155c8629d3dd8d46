#include <cmath>
#include <ranges>
#include <utility>

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"

namespace {

// Double holds nearly east-west lines, which divide one small difference by another, within a millimetre of
// RhumbSolve; the longer type cost a third of a frame of a thousand vessels.
using Real = double;
using std::numbers::pi;

constexpr Real RightAngle = std::numbers::pi_v<Real> / 2;

/// The distance from the equator along the meridian, by Helmert's series in the third flattening.
Real MeridianArc(Real latitude) {
    constexpr Real n = Wgs84::Flattening / (2 - Wgs84::Flattening);
    constexpr Real nn = n * n;
    constexpr Real SineTerms[] = {-3 * n / 2 * (1 - nn / 8 - nn * nn / 64), 15 * nn / 16 * (1 - nn / 4),
                                  -35 * n * nn / 48 * (1 - 5 * nn / 16), 315 * nn * nn / 512,
                                  -693 * n * nn * nn / 1280};
    // Clenshaw's recurrence sums the sines of the multiples of twice the latitude from one sine and one cosine.
    Real sine = 0, cosine = 0;
    sincos(2 * latitude, &sine, &cosine);
    const Real doubledCosine = 2 * cosine;
    Real next = 0, afterNext = 0;
    for (const Real term : SineTerms | std::views::reverse) {
        afterNext = std::exchange(next, term + doubledCosine * next - afterNext);
    }
    const Real sum = (1 + nn / 4 + nn * nn / 64) * latitude + next * sine;
    return Wgs84::SemiMajorAxis / (1 + n) * sum;
}

/// Newton's method on `MeridianArc`, which halves the digits still wrong with each step.
Real LatitudeNorthOf(Real latitude, Real metres) {
    constexpr int Steps = 5;
    // Radians; a nanometre on the ground, near the resolution of a double.
    constexpr Real Converged = 1e-15;
    const Real wanted = MeridianArc(latitude) + metres;
    for (int step = 0; step < Steps; ++step) {
        const Real change = (wanted - MeridianArc(latitude)) / Wgs84::RadiiAt(latitude).Meridian;
        latitude += change;
        if (std::abs(change) < Converged) break;
    }
    return latitude;
}

Real IsometricLatitude(Real latitude) {
    const Real eccentricity = std::sqrt(Real{Wgs84::EccentricitySquared});
    const Real sine = std::sin(latitude);
    return std::asinh(sine / std::abs(std::cos(latitude))) - eccentricity * std::atanh(eccentricity * sine);
}

/// The eastward metres in a radian of longitude, for a line of constant course between the two latitudes.
Real MetresPerRadianEast(Real from, Real to) {
    constexpr Real Negligible = 1e-6;
    const Real isometricStep = IsometricLatitude(to) - IsometricLatitude(from);
    if (std::abs(isometricStep) > Negligible) return (MeridianArc(to) - MeridianArc(from)) / isometricStep;
    const Real middle = (from + to) / 2;
    return Wgs84::RadiiAt(middle).PrimeVertical * std::abs(std::cos(middle));
}

}  // namespace

TGcResult RhumbLineDistanceBearing(const TLatLong& from, const TLatLong& to) {
    if (from == to) return {};
    const Real start = DegToRad<Real>(from.Latitude);
    const Real end = DegToRad<Real>(to.Latitude);
    // A pole lies on every meridian.
    const bool polar = std::abs(from.Latitude) == 90 || std::abs(to.Latitude) == 90;
    const double longitudeStep = polar ? 0 : DegToRad(std::remainder(to.Longitude - from.Longitude, 360));
    const double east = longitudeStep * MetresPerRadianEast(start, end);
    const double north = MeridianArc(end) - MeridianArc(start);
    const double course = NormalizeAzimuth(RadToDeg(VectorAngle(east, north)));
    return {course, NormalizeAzimuth(course + 180), std::hypot(east, north)};
}

TLatLong RhumbLineDestination(const TLatLong& start, double distance, double course) {
    if (distance == 0) return start;
    if (!(std::abs(distance) < pi * Wgs84::SemiMajorAxis)) return NoDestination;

    course = NormalizeAzimuth(course);
    const bool alongParallel = course == 90 || course == 270;
    const bool alongMeridian = course == 0 || course == 180;
    const Real heading = DegToRad<Real>(course);
    const Real from = DegToRad<Real>(start.Latitude);
    const Real to = alongParallel ? from : LatitudeNorthOf(from, distance * std::cos(heading));
    if (!(std::abs(to) <= RightAngle)) return NoDestination;

    const double longitudeStep = alongMeridian ? 0 : distance * std::sin(heading) / MetresPerRadianEast(from, to);
    if (alongParallel && std::abs(longitudeStep) >= pi) return NoDestination;
    return {alongParallel ? start.Latitude : static_cast<double>(RadToDeg(to)),
            NormalizeDegrees180(start.Longitude + RadToDeg(longitudeStep))};
}
