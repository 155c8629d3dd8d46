#pragma once

#include "core/types.h"

// Distances, bearings and positions on the WGS84 ellipsoid, good to a millimetre. Lengths are metres; azimuths are
// degrees clockwise from true north, at least 0 and below 360.

struct TGcResult {
    /// At the first position, towards the second.
    double ForwardAzimuth = 0;
    /// At the second position, back towards the first.
    double BackAzimuth = 0;
    double Distance = 0;
};

struct TGcNearestPoint {
    TLatLong Location;
    double Distance = 0;
    /// From the nearest point towards the position that was asked about.
    double Azimuth = 0;
    bool BeforeStart = false;
    bool BeyondEnd = false;
};

/// What a destination is when there is none; it fails `IsValidLatLong`.
inline constexpr TLatLong NoDestination{91, 0};

/// The shortest line between any two positions; never throws. Equal positions give zeros.
TGcResult SolveGeodesic(const TLatLong& from, const TLatLong& to);
/// The same, but throws ECorvane for positions within a degree of opposite whose latitudes are exactly 0 and 0, or 45
/// and -45.
TGcResult GreatCircleDistanceBearing(const TLatLong& from, const TLatLong& to);
/// `NoDestination` for more than half the way round the earth.
TLatLong GreatCircleDestination(const TLatLong& start, double distance, double azimuth);

TGcNearestPoint GreatCircleNearestPointOnSegment(const TLatLong& position, const TLatLong& start, const TLatLong& end);
/// The ends hold the latitude in X and the longitude in Y.
TGcNearestPoint NearestPointOnSegmentSingle(const TLatLong& position, const TFloatPoint& start, const TFloatPoint& end);
/// Positive when `position` lies to the right of the direction from `lineStart` to `lineEnd`. Mind the order.
double CrossTrackDistance(const TLatLong& lineEnd, const TLatLong& lineStart, const TLatLong& position);

/// The line of constant course, the shorter way round.
TGcResult RhumbLineDistanceBearing(const TLatLong& from, const TLatLong& to);
/// `NoDestination` when the line would pass a pole or go half the way round.
TLatLong RhumbLineDestination(const TLatLong& start, double distance, double course);
