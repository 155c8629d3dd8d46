#pragma once

#include "libraries/formats/data_formats.h"

/// Tracks as lines of "latitude, longitude" and perhaps an altitude.
TDataFormat LatLonTextFormat();

/// A point at altitude 0 for each line of a pasted text that is a position; the other lines are passed over.
std::vector<TCvnTrackPoint> ParsePastedPoints(const QString& text);
