#include "core/geo/lat_long_box.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

bool CrossesDateLine(const TLatLongBox& box) {
    return box.West > box.East;
}

bool IsEmpty(const TLatLongBox& box) {
    return box.South > box.North;
}

void Widen(double& low, double& high, double value) {
    if (value > high) {
        high = value;
    } else if (value < low) {
        low = value;
    }
}

/// The longitudes of a box as plain intervals: one, or the two halves on either side of the 180° meridian.
struct TLongitudes {
    std::array<std::pair<double, double>, 2> Ranges;
    int Count = 1;
};

TLongitudes LongitudesOf(const TLatLongBox& box) {
    if (!CrossesDateLine(box)) return {{{{box.West, box.East}, {}}}, 1};
    return {{{{box.West, 180.0}, {-180.0, box.East}}}, 2};
}

bool LatitudesOverlap(const TLatLongBox& first, const TLatLongBox& second) {
    return !(first.North < second.South || first.South > second.North);
}

/// A span of longitude eastwards from Start, in degrees.
struct TSpan {
    double Start = 0;
    double Length = 0;
};

TSpan SpanOf(const TLatLongBox& box) {
    return {box.West, CrossesDateLine(box) ? box.East - box.West + 360 : box.East - box.West};
}

double Eastwards(double from, double to) {
    const double turn = std::fmod(to - from, 360.0);
    return turn < 0 ? turn + 360 : turn;
}

/// The span that starts where the first does and reaches the end of the second.
TSpan Covering(const TSpan& first, const TSpan& second) {
    return {first.Start, std::max(first.Length, Eastwards(first.Start, second.Start) + second.Length)};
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
    const double longitude = location.Longitude;
    if (!CrossesDateLine(box)) {
        Widen(box.West, box.East, longitude);
    } else if (longitude < box.West && longitude > box.East) {
        // In the gap between East and West: the nearer side moves out to it.
        (longitude - box.East <= box.West - longitude ? box.East : box.West) = longitude;
    }
}

void ExtendLatLongBox(std::optional<TLatLongBox>& box, const TLatLong& location) {
    if (box) {
        ExtendLatLongBox(*box, location);
    } else {
        box = LatLongBoxOfPoint(location);
    }
}

TLatLongBox UnionLatLongBoxes(const TLatLongBox& first, const TLatLongBox& second) {
    const double north = std::max(first.North, second.North);
    const double south = std::min(first.South, second.South);
    if (!CrossesDateLine(first) && !CrossesDateLine(second)) {
        return {north, std::min(first.West, second.West), south, std::max(first.East, second.East)};
    }
    // A box with its South above its North, such as the start of a growing extent, is empty and adds nothing.
    if (IsEmpty(first)) return second;
    if (IsEmpty(second)) return first;
    const TSpan one = Covering(SpanOf(first), SpanOf(second));
    const TSpan other = Covering(SpanOf(second), SpanOf(first));
    const TSpan& shorter = one.Length <= other.Length ? one : other;
    if (shorter.Length >= 360) return {north, -180, south, 180};
    const double east = shorter.Start + shorter.Length;
    return {north, shorter.Start, south, east > 180 ? east - 360 : east};
}

bool LatLongBoxesIntersectAcrossDateLine(const TLatLongBox& first, const TLatLongBox& second) {
    if (!LatitudesOverlap(first, second)) return false;
    const TLongitudes one = LongitudesOf(first);
    const TLongitudes other = LongitudesOf(second);
    for (int i = 0; i < one.Count; ++i) {
        for (int j = 0; j < other.Count; ++j) {
            const auto& [west, east] = one.Ranges[i];
            const auto& [otherWest, otherEast] = other.Ranges[j];
            if (west <= otherEast && east >= otherWest) return true;
        }
    }
    return false;
}

bool LatLongBoxContains(const TLatLongBox& inner, const TLatLongBox& outer) {
    if (IsEmpty(inner) || inner.North > outer.North || inner.South < outer.South) return false;
    const TLongitudes parts = LongitudesOf(inner);
    const TLongitudes whole = LongitudesOf(outer);
    for (int i = 0; i < parts.Count; ++i) {
        const auto& [west, east] = parts.Ranges[i];
        bool held = false;
        for (int j = 0; j < whole.Count; ++j) {
            held = held || (west >= whole.Ranges[j].first && east <= whole.Ranges[j].second);
        }
        if (!held) return false;
    }
    return true;
}
