#include "core/geo/lat_long_box.h"

#include <algorithm>

namespace {

bool CrossesDateLine(const TLatLongBox& box) {
    return box.West > box.East;
}

void Widen(double& low, double& high, double value) {
    if (value > high) {
        high = value;
    } else if (value < low) {
        low = value;
    }
}

}  // namespace

TLatLongBox LatLongBoxOfCorners(const TLatLong& first, const TLatLong& second, const TLatLong& third,
                                const TLatLong& fourth) {
    TLatLongBox box = LatLongBoxOfPoint(first);
    for (const TLatLong& corner : {second, third, fourth}) ExtendLatLongBox(box, corner);
    return box;
}

void ExtendLatLongBox(TLatLongBox& box, const TLatLong& location) {
    Widen(box.South, box.North, location.Latitude);
    if (CrossesDateLine(box)) {
        Widen(box.East, box.West, location.Longitude);
    } else {
        Widen(box.West, box.East, location.Longitude);
    }
}

void ExtendLatLongBox(std::optional<TLatLongBox>& box, const TLatLong& location) {
    if (box) {
        ExtendLatLongBox(*box, location);
    } else {
        box = LatLongBoxOfPoint(location);
    }
}

void ExtendBoxWithPoint(TLatLongBox& box, const TDoublePoint& point) {
    ExtendLatLongBox(box, {point.Y, point.X});
}

TLatLongBox UnionLatLongBoxes(const TLatLongBox& first, const TLatLongBox& second) {
    return {std::max(first.North, second.North), std::min(first.West, second.West), std::min(first.South, second.South),
            std::max(first.East, second.East)};
}

bool LatLongBoxContains(const TLatLongBox& inner, const TLatLongBox& outer) {
    return CrossesDateLine(inner) == CrossesDateLine(outer) && PointInLatLongBox({inner.North, inner.West}, outer) &&
           PointInLatLongBox({inner.South, inner.East}, outer);
}
