#pragma once

#include <cmath>

/// The ellipsoid of all positions; lengths in metres, latitudes in radians.
namespace Wgs84 {

inline constexpr double SemiMajorAxis = 6378137;
inline constexpr double Flattening = 1 / 298.257223563;
inline constexpr double SemiMinorAxis = SemiMajorAxis * (1 - Flattening);
inline constexpr double EccentricitySquared = Flattening * (2 - Flattening);

/// The radii of curvature along the meridian and across it.
struct TRadii {
    double Meridian;
    double PrimeVertical;
};

inline TRadii RadiiAt(double latitude) {
    const double sine = std::sin(latitude);
    const double squared = 1 - EccentricitySquared * sine * sine;
    const double primeVertical = SemiMajorAxis / std::sqrt(squared);
    return {primeVertical * (1 - EccentricitySquared) / squared, primeVertical};
}

}  // namespace Wgs84
