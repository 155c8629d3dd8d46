#pragma once

#include "libraries/formats/data_formats.h"

/// Tracks as lines of "latitude, longitude" and perhaps an altitude.
TDataFormat LatLonTextFormat();

/// A point for each line of a pasted text; none unless every line that is not blank is a position.
std::vector<TCvnTrackPoint> ParsePastedPoints(const QString& text);
