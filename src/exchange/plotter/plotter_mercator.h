#pragma once

#include <cstdint>

// The Mercator metres of the chart plotters and their terrain data: a sphere of radius 6378388 m whose latitudes are
// first made geocentric-like by the factor 1.0067642927.

/// False, leaving x and y alone, when |latitude| > 90 or |longitude| >= 180.
bool LatLonToTrennikMercator(double& x, double& y, double latitude, double longitude);
bool LatLonToTrennikMercatorF(float& x, float& y, double latitude, double longitude);
/// False, leaving the outputs alone, when |y| > 15433199 or |x| > 20038300.
bool TrennikMercatorToLatLon(std::int32_t x, std::int32_t y, double& latitude, double& longitude);
