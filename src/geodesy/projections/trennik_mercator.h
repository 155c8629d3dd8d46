#pragma once

#include <cstdint>

// The Mercator metres of the chart plotters and of the terrain-mesh library: a sphere of radius 6378388 m whose
// latitudes are first made geocentric-like by the factor 1.0067642927. The constants are theirs, the rounded half pi
// among them.

namespace Trennik {

/// False, leaving x and y alone, when |latitude| > 90 or |longitude| >= 180. Latitudes nearer the poles are taken as
/// 89.99999 degrees, where the formula still gives a number.
bool LatLonToTrennikMercator(double& x, double& y, double latitude, double longitude);
bool LatLonToTrennikMercatorF(float& x, float& y, double latitude, double longitude);
/// False, leaving the outputs alone, when |y| > 15433199 or |x| > 20038300.
bool TrennikMercatorToLatLon(std::int32_t x, std::int32_t y, double& latitude, double& longitude);

}  // namespace Trennik
