#pragma once

#include <optional>

#include "core/types.h"

/// Degrees. A box whose West is greater than its East crosses the 180° meridian: it holds the longitudes from West up
/// to 180 and from -180 up to East. Every routine below reads it so.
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
/// A longitude that the box already holds leaves it as it is. Outside it, the nearer side moves out; a box that does
/// not cross the 180° meridian is never made to cross it.
void ExtendLatLongBox(TLatLongBox& box, const TLatLong& location);
/// Starts the box at the location when there is none yet.
void ExtendLatLongBox(std::optional<TLatLongBox>& box, const TLatLong& location);
/// Two boxes that do not cross the 180° meridian give their plain extremes. When one crosses, the union is the shorter
/// span of longitude that holds both, and the whole circle when there is none.
TLatLongBox UnionLatLongBoxes(const TLatLongBox& first, const TLatLongBox& second);

/// Boxes that touch intersect. A box across the 180° meridian is taken as its two halves on either side.
bool LatLongBoxesIntersectAcrossDateLine(const TLatLongBox& first, const TLatLongBox& second);

/// Boxes that touch intersect. Inline, as it culls every edge and object that is drawn.
inline bool LatLongBoxesIntersect(const TLatLongBox& first, const TLatLongBox& second) {
    if (first.West > first.East || second.West > second.East) return LatLongBoxesIntersectAcrossDateLine(first, second);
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

/// True when every location of the inner box lies in the outer one.
bool LatLongBoxContains(const TLatLongBox& inner, const TLatLongBox& outer);
