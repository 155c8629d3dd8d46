#pragma once

#include "core/types.h"
#include "geodesy/text/display_grid.h"

// Locations are on WGS84. A location that cannot be written gives stars; nothing here throws.

/// In the grid that the user chose.
QString FormatLocation(const TLatLong& location);
QString FormatLocation(const TLatLong& location, DisplayGrid grid);
/// The same, but latitude and longitude are on `datum` (WGS84 when null) and MGRS references on WGS84.
QString FormatLocationWithDatum(const TLatLong& location, const TDatum* datum);
/// Latitude and longitude on the shown datum, whatever the grid.
QString FormatLatLong(const TLatLong& location);
