/*
 * Writes a location as text in a chosen grid, turning failure into NoLocationText. The public
 * functions differ only in which grid and datums they hand to LocationText, which picks the
 * formatter. Latitude and longitude are the fallback for a grid without a formatter of its own.
 */
#include "geodesy/text/location_text.h"

#include "core/units/angle_text.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/text/grid_references.h"
#include "geodesy/text/national_grids.h"
#include "geodesy/text/utm_text.h"

namespace {

QString LatLongText(const TLatLong& location, const TDatum& datum) {
    const TLatLong shown = datum.FromWGS84(location);
    // A datum shift can give values that are not finite without throwing, so they are caught here.
    if (!std::isfinite(shown.Latitude) || !std::isfinite(shown.Longitude)) return NoLocationText;
    return FormatLatitude(shown.Latitude) + ' ' + FormatLongitude(shown.Longitude);
}

QString LocationText(const TLatLong& location, DisplayGrid grid, const TDatum& latLongDatum, const TDatum& mgrsDatum) {
    try {
        switch (grid) {
            case DisplayGrid::Mgrs: return FormatMgrs(location, mgrsDatum);
            case DisplayGrid::UtmUser: return FormatUtmUserDatum(location);
            case DisplayGrid::UtmNad27: return FormatUtmNad27(location);
            case DisplayGrid::UtmWgs84: return FormatUtmWgs84(location);
            case DisplayGrid::Uk: return FormatUkGrid(location);
            default: break;
        }
        // Must be asked first: FormatGrid throws for a grid outside its table, which would show
        // stars in place of latitude and longitude.
        if (IsNationalGrid(grid)) return FormatGrid(grid, location);
        // Without a default user grid the choice falls through to latitude and longitude.
        if (grid == DisplayGrid::User && DefaultUserGrid()) return DefaultUserGrid()->FormatXY(location);
        return LatLongText(location, latLongDatum);
    } catch (const ECorvane&) {
        return NoLocationText;
    }
}

}  // namespace

QString FormatLocation(const TLatLong& location) {
    return FormatLocation(location, LocationGrid.Get());
}

QString FormatLocation(const TLatLong& location, DisplayGrid grid) {
    const TDatum datum = ShownDatum();
    // The two datums apply only to MGRS and to latitude and longitude; the other formatters are
    // not given them.
    return LocationText(location, grid, datum, datum);
}

QString FormatLocationWithDatum(const TLatLong& location, const TDatum* datum) {
    return LocationText(location, LocationGrid.Get(), datum ? *datum : DefaultDatum(), DefaultDatum());
}

QString FormatLatLong(const TLatLong& location) {
    return LatLongText(location, ShownDatum());
}
