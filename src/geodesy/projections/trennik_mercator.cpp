/*
 * Converts degrees to Mercator metres and back, computing in `long double` and checking the range
 * before any output is written. The inverse undoes the forward steps in reverse order, with the
 * same constants.
 */
#include "geodesy/projections/trennik_mercator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr long double Radius = 6378388;
constexpr long double DegreeFactor = 57.29577951308L;
constexpr long double LatitudeFactor = 1.0067642927L;
constexpr long double HalfPi = 1.570796327L;
/// Degrees. At the pole itself the tangent's sign flips past the rounded half pi.
constexpr double MostLatitude = 89.99999;
constexpr std::int32_t MostY = 15433199;
constexpr std::int32_t MostX = 20038300;

}  // namespace

namespace Trennik {

bool LatLonToTrennikMercator(double& x, double& y, double latitude, double longitude) {
    // Written as negated comparisons so that NaN is refused too.
    if (!(std::abs(latitude) <= 90) || !(std::abs(longitude) < 180)) return false;
    const long double phi = std::clamp(latitude, -MostLatitude, MostLatitude) / DegreeFactor;
    y = static_cast<double>(Radius * std::log(std::tan((std::atan(std::tan(phi) / LatitudeFactor) + HalfPi) / 2)));
    x = static_cast<double>(longitude * Radius / DegreeFactor);
    return true;
}

// Above 16777216 a float holds only even whole numbers, so x near the date line is good to about a
// metre.
bool LatLonToTrennikMercatorF(float& x, float& y, double latitude, double longitude) {
    double wideX = 0;
    double wideY = 0;
    if (!LatLonToTrennikMercator(wideX, wideY, latitude, longitude)) return false;
    x = static_cast<float>(wideX);
    y = static_cast<float>(wideY);
    return true;
}

bool TrennikMercatorToLatLon(std::int32_t x, std::int32_t y, double& latitude, double& longitude) {
    // Widened first, because the absolute value of the lowest 32-bit integer does not fit into 32
    // bits.
    if (std::abs(static_cast<long long>(y)) > MostY || std::abs(static_cast<long long>(x)) > MostX) return false;
    // With the rounded half pi the formula would give a tiny latitude other than 0 on the equator.
    latitude =
        y == 0 ? 0
               : static_cast<double>(
                     std::atan(std::tan(2 * std::atan(std::exp(y / Radius)) - HalfPi) * LatitudeFactor) * DegreeFactor);
    // The largest x allowed, 20038300, comes out near 180.00003 degrees.
    longitude = std::clamp(static_cast<double>(x * DegreeFactor / Radius), -180.0, 180.0);
    return true;
}

}  // namespace Trennik
