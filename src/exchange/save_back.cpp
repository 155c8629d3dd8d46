/*
 * Compares exchange records by content, so that MatchOriginals can pair the items as they are now
 * with those read from the file. Names and folders stay out of every comparison here, since
 * MatchOriginals weighs those itself. Waypoints and track points must agree almost exactly, while
 * route points get the wider tolerance.
 */
#include "exchange/save_back.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace {

/// A place read twice from the same text is the same number; one moved onto a waypoint lies within a tenth of a metre.
constexpr double ReadPlace = 1e-9;
constexpr double LinkedPlace = 1e-5;

bool SameHeight(double a, double b) {
    // Two unknown heights are the same, but an unknown and a known one differ, even when the known
    // one is 0.
    return IsKnownValue(a) == IsKnownValue(b) && (!IsKnownValue(a) || std::abs(a - b) < 1e-6);
}

bool SamePlace(const TLatLong& a, const TLatLong& b, double degrees) {
    return std::abs(a.Latitude - b.Latitude) <= degrees && std::abs(a.Longitude - b.Longitude) <= degrees;
}

bool SameTime(TDateTime a, TDateTime b) {
    return std::abs(a - b) < 1e-9;
}

}  // namespace

bool SameButName(const TCvnExchangeWaypoint& a, const TCvnExchangeWaypoint& b) {
    return a.Comment == b.Comment && a.Description == b.Description && a.IconFile == b.IconFile &&
           a.ExtraLines == b.ExtraLines && SamePlace(a.Location, b.Location, ReadPlace) &&
           SameHeight(a.Altitude, b.Altitude) && SameTime(a.Time, b.Time);
}

bool SamePoint(const TCvnExchangeTrackPoint& a, const TCvnExchangeTrackPoint& b) {
    return SamePlace(a.Location, b.Location, ReadPlace) && SameHeight(a.Altitude, b.Altitude) &&
           SameTime(a.Time, b.Time);
}

bool SamePlace(const TCvnExchangeRoutePoint& a, const TCvnExchangeRoutePoint& b) {
    return SamePlace(a.Location, b.Location, LinkedPlace);
}

bool SameButName(const TCvnExchangeRoute& a, const TCvnExchangeRoute& b) {
    // Order and count matter: the same points reversed, or one point more, make another route.
    return std::ranges::equal(a.Points, b.Points, [](const auto& p, const auto& q) { return SamePlace(p, q); });
}

bool SameButName(const TCvnExchangeTrack& a, const TCvnExchangeTrack& b) {
    // SamePoint ignores segments, so a track split at another point is caught by comparing
    // StartsSegment as well.
    return a.Description == b.Description && std::ranges::equal(a.Points, b.Points, [](const auto& p, const auto& q) {
               return SamePoint(p, q) && p.StartsSegment() == q.StartsSegment();
           });
}
