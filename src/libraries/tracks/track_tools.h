#pragma once

#include <functional>

#include "libraries/tracks/track.h"

class TCvnBaseRoute;

using TTrackPoints = std::vector<TCvnTrackPoint>;
using TTrackPointSpan = std::span<const TCvnTrackPoint>;
/// Metres above the sea; nothing where no height is known.
using THeightSource = std::function<std::optional<double>(const TLatLong& position)>;

/// Each segment by itself, keeping its ends. `maximumError` is metres.
TTrackPoints ReducedPoints(TTrackPointSpan points, double maximumError);
/// Last to first, in the same segments.
TTrackPoints InvertedPoints(TTrackPointSpan points);
/// Fills the unknown altitudes that lie between two known ones of a segment, by distance.
void InterpolateAltitudes(TCvn3Track& track);
void FillAltitudes(TCvn3Track& track, const THeightSource& heightAt);
/// Of at least one point; right across the 180° meridian too.
TLatLong AveragePosition(TTrackPointSpan points);
TLatLongArray PositionsOf(TTrackPointSpan points);

/// Appends a line that was drawn on the map, thinned to the cross-track error of `TrackDefaults`.
void AddPolyline(TCvn3Track& track, const TLatLongArray& line, bool startsSegment);
/// As one segment.
TTrackPoints TrackPointsOfRoute(const TCvnBaseRoute& route);
