/*
 * Turns a WGS84 location into UTM, or into UPS beyond 80° S and 84° N, and back. FromLatLong
 * shifts the datum first, since zone and band follow from the shifted position, and then projects;
 * ToLatLong undoes the projection before the shift. The text functions build a grid for a single
 * call, so the stored zone projections pay off for a TUtmGrid that is kept.
 */
#include "geodesy/text/utm_text.h"

#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/zones.h"
#include "geodesy/text/wrap_location.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr double SouthernLimit = -80;
constexpr double NorthernLimit = 84;
constexpr double BandHeight = 8;
constexpr int BandsSouthOfEquator = 10;

/// Everything but the coordinates.
TUtmPoint ZoneOf(const TLatLong& position) {
    const bool east = position.Longitude > 0;
    // Both limits themselves still belong to UTM. Longitude 0 takes the western letter.
    if (position.Latitude < SouthernLimit) return {{}, 0, east ? 'B' : 'A', true};
    if (position.Latitude > NorthernLimit) return {{}, 0, east ? 'Z' : 'Y', false};
    // Latitude 49 gives 6 + 10 = 16, band U. The top band is 12° high: 80 to 84 would give 20,
    // past the end, so it is held at 19, X.
    const int band = std::min<int>(Floor(position.Latitude / BandHeight) + BandsSouthOfEquator, UtmBands.size() - 1);
    return {{}, UtmZoneFromLatLon(position), UtmBands[band].toLatin1(), position.Latitude < 0};
}

QString ZoneText(const TUtmPoint& point) {
    return point.IsPolar() ? Format("%s", point.Row) : Format("%2.2d%s", point.Zone, point.Row);
}

}  // namespace

TUtmGrid::TUtmGrid(const TProjection& utm, const TProjection& ups) : utm_(utm), ups_(ups) {}

TUtmGrid::~TUtmGrid() = default;

const TProjection& TUtmGrid::ZoneProjection(int zone, bool south) const {
    const bool known = zone >= 1 && zone <= Zones;
    auto& projection = known ? zones_[(south ? Zones : 0) + zone - 1] : otherZone_;
    // A number outside 1 to 60 is made anew on each call, so a reference to it lasts until the
    // next such number.
    if (!projection || !known)
        projection = std::make_unique<const TProjection>(utm_.With({.Zone = zone, .South = south}));
    return *projection;
}

TUtmPoint TUtmGrid::FromLatLong(const TLatLong& location) const {
    // Checked again after the shift, which can carry a longitude over the date line.
    const TLatLong position = RequireLocation(utm_.GetDatum().FromWGS84(RequireLocation(location)));
    TUtmPoint point = ZoneOf(position);
    point.Point =
        point.IsPolar() ? ups_.LatLonToXY(position) : ZoneProjection(point.Zone, point.South).LatLonToXY(position);
    return point;
}

TLatLong TUtmGrid::ToLatLong(const TUtmPoint& point) const {
    // For a polar point the letter decides the pole and South is ignored; in a zone South decides.
    const TLatLong position = point.IsPolar() ? ups_.With({.South = point.Row < 'C'}).XYToLatLon(point.Point)
                                              : ZoneProjection(point.Zone, point.South).XYToLatLon(point.Point);
    return RequireLocation(utm_.GetDatum().ToWGS84(position));
}

QString FormatUtmZone(const TLatLong& location) {
    return ZoneText(ZoneOf(location));
}

QString FormatUtmWith(const TLatLong& location, const TProjection& utm, const TProjection& ups) {
    const TUtmPoint point = TUtmGrid(utm, ups).FromLatLong(location);
    return Format("%d  %d  %s", Round(point.Point.X), Round(point.Point.Y), ZoneText(point));
}

QString FormatUtmUserDatum(const TLatLong& location) {
    const TProjection utm = UtmUserProjection();
    return FormatUtmWith(location, utm, TProjUPS({}, &utm.GetDatum()));
}

QString FormatUtmNad27(const TLatLong& location) {
    return FormatUtmWith(location, UtmNad27Projection(), UpsWgs84Projection());
}

QString FormatUtmWgs84(const TLatLong& location) {
    return FormatUtmWith(location, UtmWgs84Projection(), UpsWgs84Projection());
}
