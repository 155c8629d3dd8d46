/*
 * Turns WGS84 positions into the coordinates of one map grid and back, and tells on which side of
 * the grid a position lies. The constructor settles projection, zone and limits once from the
 * reference position: ProjectionOf tries NationalGrids first, then the French, user or UTM route,
 * and the conversions read the members filled from its answer. Without a projection the same
 * methods work in arc-seconds of latitude and longitude. Two boxes matter: band_ limits what is
 * converted, while area_ decides whether a position belongs to the grid at all.
 */
#include "mapview/grid/grid_system.h"

#include "core/geo/angles.h"
#include "core/units/angle_text.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/projections/zones.h"
#include "platform/format.h"

namespace {

// Added to latitudes and longitudes alike, so that truncation in TLineRange always rounds down.
// Longitude -10 becomes 350 * 3600 = 1260000.
constexpr double DegreeOffset = 360;
/// Degrees to either side of a zone's meridian.
constexpr double ZoneReach = 6;
constexpr double UserGridReach = 20;
constexpr double UserGridLatitude = 89;
constexpr double UtmNorthLimit = 84;
constexpr double UtmSouthLimit = -80;
constexpr double SwedishLabelLimit = 72;
constexpr double DegreesPerGrad = 0.9;

struct TZonedProjection {
    TProjection Projection;
    TLatLongBox Band;
    /// Where the projection takes positions on another datum than its own, as the polar grid of UTM on NAD27 does.
    std::optional<TDatum> Datum = {};
};

struct TZone {
    int Number;
    double Meridian;
};

// Zones are 3 degrees wide, with the meridian in the middle: longitude 25 gives 5 / 3 + 1 = 2 and
// meridian 24, which serves 22.5 to 25.5.
TZone FinnishZone(const TLatLong& at) {
    const int zone = Trunc(at.Longitude - 19.5) / 3 + 1;
    return {zone, 3.0 * zone + 18};
}

TZone AustralianZone(const TLatLong& at) {
    const int zone = Trunc(at.Longitude + 180) / 6 + 1;
    return {zone, UtmCentralMeridian(zone)};
}

// The meridians are not evenly spaced, so one formula cannot serve: zones 1 and 2 lie at -53 and
// -56, zone 3 at -58.5, zone 11 at -82.5, and zone 12 steps back east to -81.
TZone CanadianZone(const TLatLong& at) {
    const int zone = MtmZoneFromLatLon(at);
    if (zone <= 2) return {zone, -50 - 3.0 * zone};
    return {zone, zone <= 11 ? -49.5 - 3.0 * zone : -45 - 3.0 * zone};
}

// The zone number is the meridian divided by 3: longitude 10.4 gives 11 / 3 = 3 and meridian 9.
TZone GaussKrugerZone(const TLatLong& at) {
    const int zone = Trunc(at.Longitude + 1.5) / 3;
    return {zone, 3.0 * zone};
}

// Zones are named 28, 31 and 34, with meridians at 10°20', 13°20' and 16°20'. The limits lie
// halfway between them, and both limits themselves belong to zone 31.
TZone AustrianZone(const TLatLong& at) {
    const int zone = at.Longitude < 11 + 50.0 / 60 ? 28 : at.Longitude <= 14 + 50.0 / 60 ? 31 : 34;
    return {zone, zone - 18 + 1.0 / 3};
}

// Longitude -64 gives 12 / 3 = 4 and meridian -63.
TZone ArgentineZone(const TLatLong& at) {
    const int zone = Trunc(at.Longitude + 76.5) / 3;
    return {zone, 3.0 * zone - 75};
}

struct TNationalGrid {
    DisplayGrid Grid;
    const TProjection& (*Projection)();
    /// For a grid with zones: the longitudes that its zones can serve.
    TLatLongBox Area;
    /// Takes a position on the grid's datum.
    TZone (*ZoneOf)(const TLatLong&) = nullptr;
};

// The boxes read north, west, south, east. For an entry with a zone function, National uses just
// the north and south, and sets the west and east around the zone's meridian.
constexpr TNationalGrid NationalGrids[] = {
    {DisplayGrid::Swedish, SwedishGridProjection, {75, 0, 52, 40}},
    {DisplayGrid::Sweref99, Sweref99GridProjection, {75, 0, 52, 40}},
    {DisplayGrid::Uk, UkGridProjection, {70, -12, 40, 12}},
    {DisplayGrid::FinnishKkj, FinnishKkjGridProjection, {84, -180, 50, 180}, FinnishZone},
    {DisplayGrid::FinnishYkj, FinnishYkjGridProjection, {84, 18, 50, 40}},
    {DisplayGrid::Australian, AustralianGridProjection, {0, -180, -80, 180}, AustralianZone},
    {DisplayGrid::NewZealand, NzGridProjection, {-20, 160, -60, 180}},
    {DisplayGrid::Canadian, CanadianGridProjection, {84, -180, 40, 180}, CanadianZone},
    {DisplayGrid::Irish, IrishGridProjection, {70, -20, 40, 0}},
    {DisplayGrid::IrishTm, IrishTmGridProjection, {70, -20, 40, 0}},
    {DisplayGrid::Swiss, SwissGridProjection, {70, 4, 0, 12}},
    {DisplayGrid::GaussKruger, GaussKrugerGridProjection, {60, -180, 40, 180}, GaussKrugerZone},
    {DisplayGrid::Austrian, AustrianGridProjection, {60, -180, 40, 180}, AustrianZone},
    {DisplayGrid::Israeli, IsraeliGridProjection, {40, 30, 25, 40}},
    {DisplayGrid::IsraeliItm, IsraeliItmGridProjection, {40, 30, 25, 40}},
    {DisplayGrid::Belgian, BelgianGridProjection, {55, 0, 45, 10}},
    {DisplayGrid::Iceland, IcelandGridProjection, {75, -29, 55, -9}},
    {DisplayGrid::Dutch, DutchGridProjection, {60, 0, 45, 10}},
    {DisplayGrid::Argentine, ArgentineGridProjection, {0, -180, -80, 180}, ArgentineZone},
};

struct TGridLinesName {
    DisplayGrid Grid;
    TText Name;
};

/// The names of printed grids, which are shorter than those of the grids of location texts. A grid that UTM stands in
/// for has none.
constexpr TGridLinesName GridLinesNames[] = {
    {DisplayGrid::LatLong, TText{"G03040", "Lat/Long"}},
    {DisplayGrid::Mgrs, TText{"G03050", "MGRS"}},
    {DisplayGrid::UtmUser, TText{"G03085", "UTM (user)"}},
    {DisplayGrid::Swedish, TText{"G05670", "Swedish Grid"}},
    {DisplayGrid::UtmNad27, TText{"G05640", "UTM (NAD27)"}},
    {DisplayGrid::UtmWgs84, TText{"G05650", "UTM (WGS84)"}},
    {DisplayGrid::Uk, TText{"G05790", "UK Ordnance Survey"}},
    {DisplayGrid::FinnishKkj, TText{"G05690", "Finland KKJ"}},
    {DisplayGrid::FinnishYkj, TText{"G05700", "Finland YKJ"}},
    {DisplayGrid::Australian, TText{"G05710", "Australian Grid"}},
    {DisplayGrid::NewZealand, TText{"G05730", "New Zealand Grid"}},
    {DisplayGrid::Canadian, TText{"G05680", "Canada 3 degree"}},
    {DisplayGrid::Irish, TText{"G05740", "Irish Map Grid"}},
    {DisplayGrid::Swiss, TText{"G05750", "Swiss Grid"}},
    {DisplayGrid::GaussKruger, TText{"G05780", "Gauß Krüger"}},
    {DisplayGrid::Austrian, TText{"G05720", "Austrian Grid"}},
    {DisplayGrid::Israeli, TText{"G05760", "Israeli Grid (old)"}},
    {DisplayGrid::Belgian, TText{"G05770", "Belgian Grid"}},
    {DisplayGrid::Iceland, TText{"G05771", "Iceland Grid (ISN93)"}},
    {DisplayGrid::French, TText{"G05791", "French Grid (NTF)"}},
    {DisplayGrid::Dutch, TText{"G01195", "Dutch RD Grid"}},
    {DisplayGrid::User, TText{"G03087", "User Grid"}},
    {DisplayGrid::IsraeliItm, TText{"G05761", "Israeli ITM Grid"}},
    {DisplayGrid::Argentine, TText{"G05792", "Argentine Grid"}},
    {DisplayGrid::IrishTm, TText{"G05741", "Irish Transverse Mercator WGS84"}},
    {DisplayGrid::Sweref99, TText{"G01301", "Sweden SWEREF 99 TM"}},
};

// French zone limits are given in grads, 100 to a right angle: 57 grads are 51.3 degrees. The
// longitudes are the same for all bands, which LongitudeClass relies on.
constexpr TLatLongBox FrenchBand(double northGrads, double southGrads) {
    return {northGrads * DegreesPerGrad, -10, southGrads * DegreesPerGrad, 10};
}

// Indexed by the zone number from NtfZoneFromLat, so the order must match its numbering. The last
// two bands overlap between 47 and 47.8 grads.
constexpr TLatLongBox FrenchZoneBands[] = {FrenchBand(57, 53.5), FrenchBand(53.5, 50.5), FrenchBand(50.5, 47),
                                           FrenchBand(47.8, 45.9)};
constexpr TLatLongBox FrenchArea = FrenchBand(57, 45.9);

// A grid without zones keeps its table box whatever the reference. Otherwise the reference must go
// to the grid's datum before ZoneOf, since near a zone's limit the datum shift can change the
// zone.
TZonedProjection National(const TNationalGrid& grid, const TLatLong& reference) {
    const TProjection& projection = grid.Projection();
    if (!grid.ZoneOf) return {projection, grid.Area};
    const TLatLong onDatum = projection.GetDatum().FromWGS84(reference);
    const auto [zone, meridian] = grid.ZoneOf(onDatum);
    TProjection inZone = GridInNamedZone(projection, zone);
    inZone.SetZoneReference(onDatum);
    // The band may run past 180 degrees here; NearBand copes with that, so the ends must not be
    // normalized.
    return {inZone, {grid.Area.North, meridian - ZoneReach, grid.Area.South, meridian + ZoneReach}};
}

TZonedProjection French(const TLatLong& reference) {
    const int zone = NtfZoneFromLat(FrenchGridProjection().GetDatum().FromWGS84(reference));
    return {FrenchGridProjection().With({.Zone = zone}), FrenchZoneBands[zone]};
}

TZonedProjection User() {
    const TUserGrid* grid = DefaultUserGrid();
    // EGridLines is an ECorvane, so TGridLayer::Paint treats a missing user grid like one that
    // does not reach the map.
    if (!grid) throw EGridLines();
    const double meridian = grid->GetCentralMeridian();
    return {grid->Projection(),
            {UserGridLatitude, meridian - UserGridReach, -UserGridLatitude, meridian + UserGridReach}};
}

// The band stops at the equator on the reference's side, so with a northern reference a position
// at latitude -1 is converted as if at 0. A reference on the equator counts as northern. UtmUser
// comes here directly and stays in UTM even for a polar reference.
TZonedProjection Utm(const TProjection& utm, const TLatLong& reference) {
    const bool south = reference.Latitude < 0;
    const int zone = UtmZoneFromLatLon(utm.GetDatum().FromWGS84(reference));
    const double meridian = UtmCentralMeridian(zone);
    return {utm.With({.Zone = zone, .South = south}),
            {south ? 0 : UtmNorthLimit, meridian - ZoneReach, south ? UtmSouthLimit : 0, meridian + ZoneReach}};
}

/// Beyond the UTM band the polar grid takes positions on UTM's datum, as the coordinate texts give them.
TZonedProjection UtmOrUps(const TProjection& utm, const TLatLong& reference) {
    // Both limits themselves, 84 and -80, still belong to UTM.
    if (reference.Latitude > UtmNorthLimit)
        return {UpsWgs84Projection(), {90, -180, UtmNorthLimit, 180}, utm.GetDatum()};
    if (reference.Latitude >= UtmSouthLimit) return Utm(utm, reference);
    return {UpsWgs84Projection().With({.South = true}), {UtmSouthLimit, -180, -90, 180}, utm.GetDatum()};
}

TZonedProjection ProjectionOf(DisplayGrid grid, const TLatLong& reference) {
    const auto* national = std::ranges::find(NationalGrids, grid, &TNationalGrid::Grid);
    if (national != std::end(NationalGrids)) return National(*national, reference);
    switch (grid) {
        case DisplayGrid::French: return French(reference);
        case DisplayGrid::User: return User();
        case DisplayGrid::UtmUser: return Utm(UtmUserProjection(), reference);
        case DisplayGrid::UtmNad27: return UtmOrUps(UtmNad27Projection(), reference);
        // Takes UtmWgs84 and also each grid with neither a table entry nor a case of its own; this
        // is how UTM stands in for others. LatLong does not get here, as the constructor returns
        // first.
        default: return UtmOrUps(UtmWgs84Projection(), reference);
    }
}

// Both limits count as inside, and so does a NaN, since each comparison with it is false.
TBandClass ClassOf(double value, double least, double most) {
    return value < least ? TBandClass::Below : value > most ? TBandClass::Above : TBandClass::Inside;
}

double DegreesOf(double gridValue) {
    return gridValue / TGridSystem::SecondsPerDegree - DegreeOffset;
}

double GridValueOf(double degrees) {
    return (degrees + DegreeOffset) * TGridSystem::SecondsPerDegree;
}

}  // namespace

DisplayGrid GridLinesGridCode() {
    return GridFollowsLocation.Get() ? LocationGrid.Get() : ChosenLinesGrid.Get();
}

// For latitude and longitude projection_ stays empty, which is what IsLatLong tests, and both
// boxes keep their default of the whole world.
TGridSystem::TGridSystem(DisplayGrid grid, const TLatLong& reference) : grid_(grid) {
    if (grid == DisplayGrid::LatLong) {
        datum_ = ShownDatum();
        return;
    }
    const TZonedProjection zoned = ProjectionOf(grid, reference);
    projection_ = zoned.Projection;
    band_ = zoned.Band;
    // Otherwise the projection converts from WGS84 by its own datum, and datum_ is not used.
    if (zoned.Datum) {
        datum_ = *zoned.Datum;
        onDatum_ = true;
    }
    // A French map may reach into a neighbouring zone. With the second zone chosen, latitude 50
    // still counts as inside the grid, although LatLonToGrid moves it to that band's edge at
    // 48.15.
    area_ = grid == DisplayGrid::French ? FrenchArea : band_;
}

QString TGridSystem::GetGridName() const {
    const auto* name = std::ranges::find(GridLinesNames, grid_, &TGridLinesName::Grid);
    return name == std::end(GridLinesNames) ? QString() : Translate(name->Name);
}

/// The same meridian, written so that it lies within half a turn of the band's middle.
double TGridSystem::NearBand(double longitude) const {
    // For UTM zone 60 the band is 171 to 183 and its middle 177, so -179 becomes 181 and lies
    // inside. Compared as it stands, it would be clamped to the far edge at 171.
    const double middle = (band_.West + band_.East) / 2;
    return middle + NormalizeDegrees180(longitude - middle);
}

TDoublePoint TGridSystem::LatLonToGrid(const TLatLong& position) const {
    if (projection_) {
        // Clamping needs the longitude written near the band, but the result may then lie beyond
        // 180, so it is normalized before it is projected.
        const TLatLong clamped = NormalizeLongitude({std::clamp(position.Latitude, band_.South, band_.North),
                                                     std::clamp(NearBand(position.Longitude), band_.West, band_.East)});
        return onDatum_ ? projection_->LatLonToXY(datum_.FromWGS84(clamped)) : projection_->Wgs84ToXY(clamped);
    }
    const TLatLong shown = datum_.FromWGS84(NormalizeLongitude(position));
    // The datum shift works on a normalized longitude; this puts the result back on the turn of
    // the input. Longitude 181 stays near 181 and does not jump to -179, which would stretch the
    // extent of the lines around the world.
    const double longitude = position.Longitude + NormalizeDegrees180(shown.Longitude - position.Longitude);
    return {GridValueOf(longitude), GridValueOf(shown.Latitude)};
}

// Does not clamp, so points beyond the band are converted too. Longitudes come back normalized and
// lose their turn; Unbroken joins such lines again for a geographic plane.
TLatLong TGridSystem::GridToLatLon(const TDoublePoint& point) const {
    if (projection_) return onDatum_ ? datum_.ToWGS84(projection_->XYToLatLon(point)) : projection_->XYToWgs84(point);
    return datum_.ToWGS84(NormalizeLongitude({DegreesOf(point.Y), DegreesOf(point.X)}));
}

TBandClass TGridSystem::LatitudeClass(double latitude) const {
    return ClassOf(latitude, area_.South, area_.North);
}

// NearBand centres on band_, yet the result is compared with area_. That works because the two
// share their west and east, for the French grid too.
TBandClass TGridSystem::LongitudeClass(double longitude) const {
    return ClassOf(NearBand(longitude), area_.West, area_.East);
}

bool TGridSystem::IsInGridArea(const TLatLong& position) const {
    const bool swedish = grid_ == DisplayGrid::Swedish || grid_ == DisplayGrid::Sweref99;
    // Labels stop north of 72 degrees although the Swedish bands, and so the conversions, reach to
    // 75.
    if (swedish && position.Latitude > SwedishLabelLimit) return false;
    return LatitudeClass(position.Latitude) == TBandClass::Inside &&
           LongitudeClass(position.Longitude) == TBandClass::Inside;
}

QString TGridSystem::FormatEastingLabel(double value) const {
    // A longitude carried past 180 is brought back for reading: 181 is labelled as -179. Latitudes
    // need no such step.
    return projection_ ? Format(" %.0f", value) : FormatLongitude(NormalizeDegrees180(DegreesOf(value)), true);
}

QString TGridSystem::FormatNorthingLabel(double value) const {
    return projection_ ? Format(" %.0f", value) : FormatLatitude(DegreesOf(value), true);
}
