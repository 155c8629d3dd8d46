#pragma once

#include "libraries/formats/exchange_records.h"

// Each writes the .shp, .shx and .dbf files in degrees on WGS84, all three or none. They throw EShapeExport, and write
// nothing, for a name that does not end in ".shp" or when there is no point to write.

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

struct TShapeSplit {
    /// A track or route without points still gives a ring, one without points, so that each keeps its record.
    bool Rings = false;
    /// Each track is one part rather than one for each of its segments.
    bool JoinSegments = false;
};

/// One part for each segment of a track, and one for each route.
std::vector<TShapePolyline> ShapePartsOf(const TExchangeData& data, TShapeSplit split = {});

/// The files that a save to the .shp file `path` writes beside it: its index and its table, spelt as those that are
/// there already.
QStringList ShapeCompanions(const QString& path);

void WriteShapePoints(const QString& path, const std::vector<TCvnExchangeWaypoint>& waypoints);
void WriteShapeLines(const QString& path, const std::vector<TShapePolyline>& parts);
/// Closes each ring and turns it clockwise, since the other way round it would be a hole. A ring without points is
/// written as a polygon without points, with the box that holds nothing.
void WriteShapePolygons(const QString& path, std::vector<TShapePolyline> rings);
