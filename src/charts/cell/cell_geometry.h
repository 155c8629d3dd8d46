#pragma once

#include <algorithm>

#include "core/geo/lat_long_box.h"

/// Holds nothing and meets nothing; extended or united, it becomes the other.
inline constexpr TLatLongBox EmptyChartBox{-1000, 1000, 1000, -1000};

/// Longitudes are plain numbers here: no cell crosses the 180° meridian.
constexpr void ExtendChartBox(TLatLongBox& box, const TLatLong& point) {
    box = {std::max(box.North, point.Latitude), std::min(box.West, point.Longitude),
           std::min(box.South, point.Latitude), std::max(box.East, point.Longitude)};
}

constexpr TLatLong CentreOfChartBox(const TLatLongBox& box) {
    return {(box.North + box.South) / 2, (box.West + box.East) / 2};
}

/// Whether a ray from `point` due west crosses the segment; an odd number of crossings is inside a ring.
constexpr bool CrossesWestwardRay(const TLatLong& point, const TLatLong& from, const TLatLong& to) {
    if ((from.Latitude > point.Latitude) == (to.Latitude > point.Latitude)) return false;
    const double share = (point.Latitude - from.Latitude) / (to.Latitude - from.Latitude);
    return from.Longitude + (to.Longitude - from.Longitude) * share < point.Longitude;
}
