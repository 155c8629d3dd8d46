/*
 * Converts between WGS84 locations and national grids, driven by one table row per grid. A row
 * gives the projection, the area covered, and the rules that pick a zone. LatLongToGrid serves the
 * texts and yields nothing outside the area or zones, while ProjectToGrid uses the entry rules,
 * ignores the area and throws when there is no zone. GridToLatLong goes back and checks that the
 * zone fits the result. Each path starts from RowOf, which throws for a grid that has no row.
 */
#include "geodesy/text/national_grids.h"

#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/zones.h"
#include "geodesy/text/grid_area.h"
#include "geodesy/text/wrap_location.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// One place on both datums: some zones go by the one, some by the other.
struct TPlace {
    TLatLong Wgs84;
    TLatLong Local;
};

/// Nothing where the grid has no zone.
using TZoneRule = std::optional<int> (*)(const TPlace& place);

constexpr double DegreesPerGrad = 0.9;
constexpr int AutomaticFrenchZones = 4;
constexpr int GreatestCsvDecimals = 4;

int SixDegreeZone(double longitude) {
    // Longitude 151 gives 331 / 6 + 1 = 56. Unlike UtmZoneFromLatLon, this makes no exceptions for
    // Norway and Svalbard and has no upper clamp.
    return Trunc(longitude + 180) / 6 + 1;
}

int ThreeDegreeZone(double longitude, double westOfZoneZero) {
    // Integer division goes toward zero, so up to 3 degrees west of `westOfZoneZero` still counts
    // as zone 0, not -1.
    return Trunc(longitude - westOfZoneZero) / 3;
}

std::optional<int> AustralianZone(const TPlace& place) {
    // Goes by the WGS84 longitude and the entry rule by the local one, so the two can differ
    // beside a zone's edge.
    return SixDegreeZone(place.Wgs84.Longitude);
}

std::optional<int> AustralianEntryZone(const TPlace& place) {
    return SixDegreeZone(place.Local.Longitude);
}

/// Named after its meridian's longitude east of Ferro.
std::optional<int> AustrianZone(const TPlace& place) {
    // The limits lie midway between the meridians. The outer zones are open-ended, so this rule
    // gives a zone everywhere and also serves for entry.
    if (place.Local.Longitude < 11 + 50.0 / 60) return 28;
    return place.Local.Longitude <= 14 + 50.0 / 60 ? 31 : 34;
}

std::optional<int> CanadianZone(const TPlace& place) {
    try {
        // Latitude comes from the grid's datum and longitude from WGS84. The exception for a place
        // outside the zones becomes an empty result, as a TZoneRule requires.
        return MtmZoneFromLatLon({place.Local.Latitude, place.Wgs84.Longitude});
    } catch (const ECorvaneConvert&) {
        return std::nullopt;
    }
}

std::optional<int> CanadianEntryZone(const TPlace& place) {
    // Outside the MTM zones entry falls back to a six-degree number, such as 32 for longitude 10.
    return CanadianZone(place).value_or(SixDegreeZone(place.Local.Longitude));
}

std::optional<int> FinnishZone(const TPlace& place) {
    // Longitude 24 gives 4 / 3 + 1 = 2. From 19.5° eastward the entry rule agrees; at 18° this one
    // gives 1 and the entry rule 0.
    return ThreeDegreeZone(place.Wgs84.Longitude, 19.5) + 1;
}

std::optional<int> FinnishEntryZone(const TPlace& place) {
    return ThreeDegreeZone(place.Wgs84.Longitude, 16.5);
}

/// Zone 0 lies on the meridian of Greenwich; west of it the grid has no zones.
std::optional<int> GaussKrugerZone(const TPlace& place) {
    const int zone = ThreeDegreeZone(place.Wgs84.Longitude, -1.5);
    // Because of the division toward zero, zone 0 reaches to just short of 4.5° west; beyond that
    // there is none.
    return zone >= 0 ? std::optional(zone) : std::nullopt;
}

std::optional<int> GaussKrugerEntryZone(const TPlace& place) {
    const int zone = ThreeDegreeZone(place.Local.Longitude, -1.5);
    return zone >= 0 ? std::optional(zone) : std::nullopt;
}

std::optional<int> ArgentineZone(const TPlace& place) {
    // The lower limit keeps places west of zone 1 in zone 1, where the entry rule gives 0.
    return std::max(ThreeDegreeZone(place.Local.Longitude, -76.5), 1);
}

/// West of 73°30' west the entry gives zone 0, on the meridian of 75° west.
std::optional<int> ArgentineEntryZone(const TPlace& place) {
    return ThreeDegreeZone(place.Local.Longitude, -76.5);
}

std::optional<int> FrenchZone(const TPlace& place) {
    return NtfZoneFromLat(place.Local);
}

std::optional<int> FrenchEntryZone(const TPlace& place) {
    return NtfZoneFromLat(place.Wgs84);
}

// One row of the table. `Projection` is a function, so the table can be constexpr while
// projections are obtained at use. `EntryZone` defaults to the row's own `Zone`, so it must be
// declared after it, and a grid without `Zone` has neither.
struct TNationalGrid {
    DisplayGrid Grid;
    const TProjection& (*Projection)();
    /// Between easting and northing, in the text for the user.
    const char* Gap;
    /// On the grid's datum.
    TGridArea Area = {};
    TZoneRule Zone = nullptr;
    /// Gives a zone everywhere.
    TZoneRule EntryZone = Zone;
};

/// Degrees of longitude to either side of a position within which a zone given for it must lie, and the step by
/// which that is looked for.
constexpr double ZoneReach = 6;
constexpr double ZoneReachStep = 0.5;

constexpr const char* Wide = "  ";
constexpr const char* Narrow = " ";
constexpr TGridArea North{.South = 0};
constexpr TGridArea Ireland{.South = 0, .West = -20, .East = 0};
// From 45.9 to 57 grads, which is 41.31° to 51.3° north.
constexpr TGridArea France{45.9 * DegreesPerGrad, 57 * DegreesPerGrad, -10, 10};

// A row here is what makes a grid national for IsNationalGrid, and so for the location texts.
// Left-out fields mean the whole globe and no zones.
constexpr TNationalGrid Grids[] = {
    {DisplayGrid::Swedish, SwedishGridProjection, Wide},
    {DisplayGrid::Sweref99, Sweref99GridProjection, Wide},
    {DisplayGrid::Irish, IrishGridProjection, Wide, Ireland},
    {DisplayGrid::IrishTm, IrishTmGridProjection, Wide, Ireland},
    {DisplayGrid::Swiss, SwissGridProjection, Wide, {.South = 0, .West = 4, .East = 12}},
    {DisplayGrid::Hungarian, HungarianGridProjection, Narrow},
    {DisplayGrid::LambertNc, LambertNcGridProjection, Narrow},
    {DisplayGrid::Krovak, KrovakGridProjection, Narrow},
    {DisplayGrid::Belgian, BelgianGridProjection, Wide, {45, 55, 0, 10}},
    {DisplayGrid::French, FrenchGridProjection, Narrow, France, FrenchZone, FrenchEntryZone},
    {DisplayGrid::Iceland, IcelandGridProjection, Narrow, {55, 75, -29, -9}},
    {DisplayGrid::Israeli, IsraeliGridProjection, Wide, North},
    {DisplayGrid::IsraeliItm, IsraeliItmGridProjection, Wide, North},
    {DisplayGrid::NewZealand, NzGridProjection, Wide, {.North = 0, .West = 150}},
    {DisplayGrid::Australian, AustralianGridProjection, Wide, {.North = 0}, AustralianZone, AustralianEntryZone},
    {DisplayGrid::Austrian, AustrianGridProjection, Wide, North, AustrianZone},
    {DisplayGrid::Canadian, CanadianGridProjection, Wide, {}, CanadianZone, CanadianEntryZone},
    {DisplayGrid::FinnishKkj, FinnishKkjGridProjection, Wide, {}, FinnishZone, FinnishEntryZone},
    {DisplayGrid::FinnishYkj, FinnishYkjGridProjection, Wide},
    {DisplayGrid::GaussKruger, GaussKrugerGridProjection, Wide, {}, GaussKrugerZone, GaussKrugerEntryZone},
    {DisplayGrid::Argentine, ArgentineGridProjection, Narrow, {}, ArgentineZone, ArgentineEntryZone},
    {DisplayGrid::Dutch, DutchGridProjection, Wide},
};

const TNationalGrid& RowOf(DisplayGrid grid) {
    const auto* row = std::ranges::find(Grids, grid, &TNationalGrid::Grid);
    if (row == std::end(Grids)) throw ECorvane(Translate("G05630", "Unknown Grid System"));
    return *row;
}

TPlace PlaceOf(const TNationalGrid& row, const TLatLong& location) {
    const TLatLong wgs84 = NormalizeLongitude(location);
    // Normalised again after the datum shift, which can carry a longitude across 180°.
    return {wgs84, NormalizeLongitude(row.Projection().GetDatum().FromWGS84(wgs84))};
}

TProjection InZone(const TNationalGrid& row, int zone) {
    // The zone is ignored for a grid without zones; callers pass 0 for these.
    return row.Zone ? GridInNamedZone(row.Projection(), zone) : row.Projection();
}

QString ZoneText(DisplayGrid grid, int zone) {
    // value() gives an empty text for a number outside the list, where indexing would not be
    // allowed.
    return grid == DisplayGrid::French ? FrenchZoneNames().value(zone) : QString::number(zone);
}

ECorvaneConvert InvalidZone() {
    return ECorvaneConvert("Invalid Grid Zone");
}

}  // namespace

bool IsNationalGrid(DisplayGrid grid) {
    return std::ranges::count(Grids, grid, &TNationalGrid::Grid) > 0;
}

bool GridHasZones(DisplayGrid grid) {
    return RowOf(grid).Zone != nullptr;
}

std::optional<TGridPoint> LatLongToGrid(DisplayGrid grid, const TLatLong& location) {
    const TNationalGrid& row = RowOf(grid);
    const TPlace place = PlaceOf(row, location);
    // The area is tested on the grid's datum, before any projection is done.
    if (!row.Area.Contains(place.Local)) return std::nullopt;
    const std::optional<int> zone = row.Zone ? row.Zone(place) : 0;
    if (!zone) return std::nullopt;
    const TDoublePoint point = InZone(row, *zone).LatLonToXY(place.Local);
    // Far from its meridian a projection can overflow or give NaN; such a point counts as not
    // covered.
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) return std::nullopt;
    return TGridPoint{point, *zone};
}

TGridPoint ProjectToGrid(DisplayGrid grid, const TLatLong& location) {
    const TNationalGrid& row = RowOf(grid);
    const TPlace place = PlaceOf(row, location);
    std::optional<int> zone = 0;
    if (row.EntryZone) zone = row.EntryZone(place);
    if (!zone) throw ECorvaneConvert(Translate("G00750", "Location not covered by grid"));
    return {InZone(row, *zone).LatLonToXY(place.Local), *zone};
}

TLatLong GridToLatLong(DisplayGrid grid, double easting, double northing, int zone) {
    if (grid == DisplayGrid::GaussKruger && zone < 0) throw InvalidZone();
    const TNationalGrid& row = RowOf(grid);
    const TLatLong location = RequireLocation(InZone(row, zone).XYToWgs84({easting, northing}));
    // A zone that the grid does not have, or numbers that no place of the zone has, put the position where no zone of
    // that number lies: it is refused, not taken for a place somewhere else. A zone that the grid gives within reach
    // of the position reads, also one that is not the position's own, as where a whole country is kept in one zone.
    // The French zones go by their names.
    if (row.Zone && grid != DisplayGrid::French) {
        // Asks both rules, so a number obtained from LatLongToGrid or from ProjectToGrid is
        // recognised. PlaceOf normalises, so the search may pass 180°.
        const auto gives = [&](double longitude) {
            const TPlace place = PlaceOf(row, {location.Latitude, longitude});
            return row.Zone(place) == zone || row.EntryZone(place) == zone;
        };
        bool near = false;
        // Steps of 0.5 are exact in binary, so both ends are tried. Gauss-Krüger zone 3 with a
        // position at 12.2° east, itself in zone 4, is accepted: at offset -4.5, longitude 7.7
        // gives 9 / 3 = 3.
        for (double offset = -ZoneReach; offset <= ZoneReach && !near; offset += ZoneReachStep) {
            near = gives(location.Longitude + offset);
        }
        if (!near) throw InvalidZone();
    }
    return location;
}

TLatLong FrenchGridToLatLong(const QString& zoneName, double easting, double northing) {
    const QStringList names = FrenchZoneNames();
    // Tries the first four names, whose places in the list are the zone numbers; the fifth, "II
    // étendu", is refused like an unknown name.
    for (int zone = 0; zone < AutomaticFrenchZones; ++zone) {
        if (names[zone].compare(zoneName, Qt::CaseInsensitive) != 0) continue;
        return GridToLatLong(DisplayGrid::French, easting, northing, zone);
    }
    throw InvalidZone();
}

QStringList FrenchZoneNames() {
    return {Translate("G01433", "I"), Translate("G01434", "II"), Translate("G01435", "III"), Translate("G01436", "IV"),
            Translate("G01437", "II étendu")};
}

QString FormatGrid(DisplayGrid grid, const TLatLong& location) {
    const auto point = LatLongToGrid(grid, location);
    if (!point) {
        // Of the grids with zones, just these two show stars for the zone as well.
        const bool starredZone = grid == DisplayGrid::French || grid == DisplayGrid::Canadian;
        return NoLocationText + QString(starredZone ? " [**]" : "");
    }
    const QString text = Format("%d%s%d", Round64(point->Point.X), RowOf(grid).Gap, Round64(point->Point.Y));
    return GridHasZones(grid) ? text + " [" + ZoneText(grid, point->Zone) + ']' : text;
}

QString FormatGridCsv(DisplayGrid grid, const TLatLong& location, int decimals) {
    const auto point = LatLongToGrid(grid, location);
    // Keeps the number of fields equal to that of a located row, so that the columns stay aligned.
    if (!point) return GridHasZones(grid) ? "n/a,n/a,n/a" : "n/a,n/a";
    const auto number = [decimals](double metres) {
        // Decimals outside 1 to 4 give whole metres.
        const bool whole = decimals < 1 || decimals > GreatestCsvDecimals;
        return whole ? QString::number(Round64(metres)) : FormatInvariant("%.*f", decimals, metres);
    };
    const QString text = number(point->Point.X) + ',' + number(point->Point.Y);
    return GridHasZones(grid) ? text + ',' + ZoneText(grid, point->Zone) : text;
}
