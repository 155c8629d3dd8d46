/*
 * Finds the point of a geodesic segment nearest to a position, and the signed distance of a
 * position from a line. The bearings at the two ends decide first whether an end is nearest; other
 * positions go on to a stepwise search for the foot of the perpendicular. Lengths are in metres,
 * azimuths in degrees.
 */
#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"

namespace {

/// Slides along the line by what a sphere would call the along-track distance, until the position lies abeam.
TGcNearestPoint FootOfPerpendicular(const TLatLong& position, const TLatLong& start, const TGcResult& line) {
    constexpr int MaxSteps = 20;
    constexpr double Precision = 1e-4;
    constexpr double Radius = Wgs84::SemiMajorAxis;

    const double reach = std::min(line.Distance, std::numbers::pi * Wgs84::SemiMinorAxis);
    TGcNearestPoint nearest;
    double along = reach / 2;
    for (int step = 0; step < MaxSteps; ++step) {
        const TLatLong foot = GreatCircleDestination(start, along, line.ForwardAzimuth);
        const TGcResult away = SolveGeodesic(foot, position);
        // Stored before the step is judged, so that foot, distance and azimuth belong together
        // even when the steps run out.
        nearest = {foot, away.Distance, away.ForwardAzimuth};

        // Within a metre of the start, the way back to it is too short to give a better direction.
        const double heading = along < 1 ? line.ForwardAzimuth : SolveGeodesic(start, foot).BackAzimuth + 180;
        // The sine and cosine sides of a right spherical triangle. Abeam, the angle is 90 and the
        // step vanishes; a position behind the foot gives a negative step.
        const double ahead = std::sin(away.Distance / Radius) * std::cos(DegToRad(away.ForwardAzimuth - heading));
        const double next =
            std::clamp(along + Radius * std::atan2(ahead, std::cos(away.Distance / Radius)), 0.0, reach);
        if (std::abs(next - along) < Precision) break;
        along = next;
    }
    return nearest;
}

bool PointsAway(const TGcResult& toPosition, double azimuthOfLine) {
    return AngleBetween(toPosition.ForwardAzimuth, azimuthOfLine) > 90;
}

}  // namespace

TGcNearestPoint GreatCircleNearestPointOnSegment(const TLatLong& position, const TLatLong& start, const TLatLong& end) {
    // On an end there is no direction to the position, so this comes before any bearing is taken.
    if (position == start || position == end) return {.Location = position};

    const TGcResult line = GreatCircleDistanceBearing(start, end);
    const TGcResult fromStart = GreatCircleDistanceBearing(start, position);
    if (PointsAway(fromStart, line.ForwardAzimuth)) {
        return {start, fromStart.Distance, fromStart.ForwardAzimuth, true, false};
    }
    const TGcResult fromEnd = GreatCircleDistanceBearing(end, position);
    // The back azimuth looks from the end towards the start, so more than 90 degrees off it means
    // past the end.
    if (PointsAway(fromEnd, line.BackAzimuth)) return {end, fromEnd.Distance, fromEnd.ForwardAzimuth, false, true};
    return FootOfPerpendicular(position, start, line);
}

TGcNearestPoint NearestPointOnSegmentSingle(const TLatLong& position, const TFloatPoint& start,
                                            const TFloatPoint& end) {
    return GreatCircleNearestPointOnSegment(position, {start.X, start.Y}, {end.X, end.Y});
}

double CrossTrackDistance(const TLatLong& lineEnd, const TLatLong& lineStart, const TLatLong& position) {
    const TGcResult toPosition = GreatCircleDistanceBearing(position, lineStart);
    const TGcResult toEnd = GreatCircleDistanceBearing(lineEnd, lineStart);
    // Both back azimuths are taken at `lineStart`. A position 1000 m away and 30 degrees clockwise
    // of the line gives 500, one as far anticlockwise -500.
    return toPosition.Distance * std::sin(DegToRad(toPosition.BackAzimuth - toEnd.BackAzimuth));
}
