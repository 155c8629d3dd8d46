#pragma once

#include <optional>

#include "core/types.h"

/// Degrees. The point and containment tests read West > East as crossing the 180° meridian; extending, uniting and
/// intersecting treat the longitudes as plain numbers.
struct TLatLongBox {
    double North = 0;
    double West = 0;
    double South = 0;
    double East = 0;

    bool operator==(const TLatLongBox&) const = default;
};

/// Brings a longitude that is at most one turn off into -180 to 180.
constexpr TLatLong NormalizeLongitude(TLatLong location) {
    if (location.Longitude > 180) {
        location.Longitude -= 360;
    } else if (location.Longitude < -180) {
        location.Longitude += 360;
    }
    return location;
}

constexpr TLatLongBox LatLongBoxOfPoint(const TLatLong& location) {
    return {location.Latitude, location.Longitude, location.Latitude, location.Longitude};
}

TLatLongBox LatLongBoxOfCorners(const TLatLong& first, const TLatLong& second, const TLatLong& third,
                                const TLatLong& fourth);
void ExtendLatLongBox(TLatLongBox& box, const TLatLong& location);
/// Starts the box at the location when there is none yet.
void ExtendLatLongBox(std::optional<TLatLongBox>& box, const TLatLong& location);
/// X is the longitude and Y the latitude.
void ExtendBoxWithPoint(TLatLongBox& box, const TDoublePoint& point);
TLatLongBox UnionLatLongBoxes(const TLatLongBox& first, const TLatLongBox& second);

/// Boxes that touch intersect.
constexpr bool LatLongBoxesIntersect(const TLatLongBox& first, const TLatLongBox& second) {
    return !(first.West > second.East || first.East < second.West || first.North < second.South ||
             first.South > second.North);
}

/// The edges belong to the box.
constexpr bool PointInLatLongBox(const TLatLong& location, const TLatLongBox& box) {
    const bool fromWest = location.Longitude >= box.West;
    const bool toEast = location.Longitude <= box.East;
    return location.Latitude >= box.South && location.Latitude <= box.North &&
           (box.West <= box.East ? fromWest && toEast : fromWest || toEast);
}

/// X is the latitude and Y the longitude.
constexpr bool FloatPointInLatLongBox(const TFloatPoint& location, const TLatLongBox& box) {
    return PointInLatLongBox({location.X, location.Y}, box);
}

/// False when only one of the two crosses the 180° meridian.
bool LatLongBoxContains(const TLatLongBox& inner, const TLatLongBox& outer);
