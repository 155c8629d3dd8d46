#pragma once

#include "libraries/formats/exchange_records.h"

// Each writes the .shp, .shx and .dbf files in degrees on WGS84. They throw EShapeExport, and write nothing, for a name
// that does not end in ".shp" or when there is no point to write.

struct EShapeExport : ECorvane {
    using ECorvane::ECorvane;
};

struct TShapePolyline {
    /// No point repeats the one before it.
    TLatLongArray Points;
    /// Metres.
    double LongestLeg = 0;

    void AddPoint(const TLatLong& position, double leg);
};

/// One part for each segment of a track, and one for each route.
std::vector<TShapePolyline> ShapePartsOf(const TExchangeData& data);

void WriteShapePoints(const QString& path, const std::vector<TCvnExchangeWaypoint>& waypoints);
void WriteShapeLines(const QString& path, const std::vector<TShapePolyline>& parts);
/// Closes each ring and turns it clockwise, since the other way round it would be a hole.
void WriteShapePolygons(const QString& path, std::vector<TShapePolyline> rings);
