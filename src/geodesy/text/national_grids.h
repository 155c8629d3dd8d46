#pragma once

#include <QStringList>

#include <optional>

#include "core/types.h"
#include "geodesy/text/display_grid.h"

// The display grids that are an easting and a northing, perhaps in a zone: all but latitude and longitude, MGRS, UTM,
// the UK's and the user's own. Given any of those, the functions below throw ECorvane. Locations are on WGS84.

/// Stands for a location that cannot be written.
inline constexpr const char* NoLocationText = "******** ********";

struct TGridPoint {
    TDoublePoint Point;
    /// 0 in a grid without zones. For the French grid, an index into `FrenchZoneNames`.
    int Zone = 0;
};

bool IsNationalGrid(DisplayGrid grid);
bool GridHasZones(DisplayGrid grid);

/// Nothing outside the grid's area.
std::optional<TGridPoint> LatLongToGrid(DisplayGrid grid, const TLatLong& location);
/// For entry fields: there is no test of the area, and every location gets some zone.
TGridPoint ProjectToGrid(DisplayGrid grid, const TLatLong& location);

/// Throws ECorvaneConvert when the numbers give no location.
TLatLong GridToLatLong(DisplayGrid grid, double easting, double northing, int zone = 0);
/// Takes the zone by name, I to IV. Throws ECorvane.
TLatLong FrenchGridToLatLong(const QString& zoneName, double easting, double northing);
/// I to IV, then II étendu, which is never chosen automatically.
QStringList FrenchZoneNames();

/// For the user; stars outside the grid's area.
QString FormatGrid(DisplayGrid grid, const TLatLong& location);
/// For text files: "easting,northing" or "easting,northing,zone", each "n/a" outside the grid's area. One to four
/// `decimals` are written; with any other number, whole metres.
QString FormatGridCsv(DisplayGrid grid, const TLatLong& location, int decimals = 0);
