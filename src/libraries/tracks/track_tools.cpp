/*
 * Works on the points of tracks: thinning, reversing, averaging, filling in altitudes and building
 * points from lines or routes. The functions on spans return new points and leave their input
 * alone, while those that take a track change it in place under a `TUpdateLock`. Segments are kept
 * apart throughout by the flag on their first point.
 */
#include "libraries/tracks/track_tools.h"

#include "core/geo/angles.h"
#include "core/objects/base_route.h"
#include "core/units/units.h"
#include "libraries/line_defaults.h"
#include "libraries/thinning.h"

namespace {

// The search starts one past `first`, so the first point opens a segment with or without its flag,
// and each round moves on. Five points with flags at 0 and 3 give spans of three and two. The
// spans view the caller's points and must not outlive them.
std::vector<TTrackPointSpan> SegmentsOf(TTrackPointSpan points) {
    std::vector<TTrackPointSpan> segments;
    for (auto first = points.begin(); first != points.end();) {
        const auto end = std::ranges::find_if(first + 1, points.end(), &TCvnTrackPoint::StartsSegment);
        segments.emplace_back(first, end);
        first = end;
    }
    return segments;
}

/// Both ends have an altitude.
void FillGap(TCvn3Track& track, int from, int to) {
    // A leg distance belongs to the point at its end. Between 100 m and 160 m, with legs of 200
    // and 100, the point between gets 100 + 60 * 200 / 300 = 140. Where all legs are 0, the
    // starting altitude is used.
    const double start = track.Points()[from].Altitude;
    const double rise = track.Points()[to].Altitude - start;
    double total = 0;
    for (int index = from + 1; index <= to; ++index) total += track.Points()[index].LegDistance;
    double covered = 0;
    for (int index = from + 1; index < to; ++index) {
        TCvnTrackPoint point = track.GetPoint(index);
        covered += point.LegDistance;
        point.Altitude = static_cast<float>(total > 0 ? start + rise * covered / total : start);
        track.SetPoint(index, point);
    }
}

}  // namespace

TLatLongArray PositionsOf(TTrackPointSpan points) {
    TLatLongArray positions(points.size());
    std::ranges::transform(points, positions.begin(), &TCvnTrackPoint::Location);
    return positions;
}

TTrackPoints ReducedPoints(TTrackPointSpan points, double maximumError) {
    TTrackPoints reduced;
    for (const TTrackPointSpan segment : SegmentsOf(points)) {
        // The indexes count from the start of the segment, not of the whole track.
        for (const int index : ReduceLine(PositionsOf(segment), maximumError)) reduced.push_back(segment[index]);
    }
    return reduced;
}

TTrackPoints InvertedPoints(TTrackPointSpan points) {
    TTrackPoints inverted(points.rbegin(), points.rend());
    bool starts = true;
    // In reverse, a break lies before the point that used to precede it, so each flag is handed on
    // to the next point. With A and D as starts, A B C D E becomes E D C B A with E and C as
    // starts.
    for (TCvnTrackPoint& point : inverted) point.SetStartsSegment(std::exchange(starts, point.StartsSegment()));
    return inverted;
}

void InterpolateAltitudes(TCvn3Track& track) {
    const TUpdateLock lock(track);
    std::optional<int> lastKnown;
    for (int index = 0; index < track.Count(); ++index) {
        // Forgets the last altitude, so that no slope is drawn across a break.
        if (track.IsSegmentStart(index)) lastKnown.reset();
        if (!IsKnownValue(track.Points()[index].Altitude)) continue;
        if (lastKnown) FillGap(track, *lastKnown, index);
        lastKnown = index;
    }
}

void FillAltitudes(TCvn3Track& track, const THeightSource& heightAt) {
    const TUpdateLock lock(track);
    for (int index = 0; index < track.Count(); ++index) {
        TCvnTrackPoint point = track.GetPoint(index);
        // The source is asked only about unknown altitudes; where it has no height, the point
        // stays unknown.
        if (const auto height = IsKnownValue(point.Altitude) ? std::nullopt : heightAt(point.Location)) {
            point.Altitude = static_cast<float>(*height);
            track.SetPoint(index, point);
        }
    }
}

TLatLong AveragePosition(TTrackPointSpan points) {
    // Longitudes are averaged as offsets from the first one. For 179 and -179 the offsets are 0
    // and 2, which puts the mean on the 180° meridian and not at 0.
    const double origin = points.front().Location.Longitude;
    TLatLong sum;
    for (const TCvnTrackPoint& point : points) {
        sum.Latitude += point.Location.Latitude;
        sum.Longitude += NormalizeDegrees180(point.Location.Longitude - origin);
    }
    return {sum.Latitude / points.size(), NormalizeDegrees180(origin + sum.Longitude / points.size())};
}

void AddPolyline(TCvn3Track& track, const TLatLongArray& line, bool startsSegment) {
    const TUpdateLock lock(track);
    for (const int index : ThinDrawnLine(line, TrackDefaults::CrossTrackError.Get())) {
        track.Add(TrackPointAt(line[index], startsSegment && index == 0));
    }
}

TTrackPoints TrackPointsOfRoute(const TCvnBaseRoute& route) {
    TTrackPoints points;
    for (const TCvnRoutePoint& point : route.Points()) points.push_back(TrackPointAt(point.Location(), points.empty()));
    return points;
}
