/*
 * Keeps the table of grids that a world file may be drawn in, and turns a choice from it into a
 * projection and a projection back into a choice. MakeWorldFileProjection goes from code to
 * projection and WorldFileGridOf from projection to code, and both draw on StandardProjection for
 * the grids that are not built from parameters. The table and the switch in StandardProjection
 * have to agree, because a code without a case there throws. DefaultDatumOfGrid resolves the datum
 * name of a row.
 */
#include "maplibrary/import/world_file_grids.h"

#include "geodesy/datums/datum_registry.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/user_grid.h"

namespace {

// These codes are named because they need their own handling: the first two have no case in
// StandardProjection, and the two UTM codes share one projection type and differ by datum.
constexpr int GeographicCode = 26;
constexpr int TealeAlbersCode = 20;
constexpr int UtmNad27Code = 4;
constexpr int UtmWgs84Code = 5;

// Row order matters beyond the list shown: WorldFileGridOf returns the first row whose projection
// type fits. A new row needs a case in StandardProjection too, or that walk over the rows throws
// when it gets there.
constexpr TWorldFileGrid Grids[] = {
    {TText{"G01421", "Argentine Grid"}, 27, TGridZone::Zone, "Camp Inchauspe (Argentina)"},
    {TText{"G01330", "Australian Grid"}, 9, TGridZone::Zone, "Australia AGD84"},
    {TText{"G01420", "Austrian Grid"}, 15, TGridZone::Zone, "Austria MGI 7 parameter"},
    {TText{"G01430", "Belgian Grid"}, 17, TGridZone::None, "Belgium 72"},
    {TText{"G01190", "Canada 3 degree Transverse Mercator"}, 11, TGridZone::Zone, "North American 1927 (Canada Mean)"},
    {TText{"G01280", "Finland KKJ"}, 7, TGridZone::Zone, "Finland 7 Parameter"},
    {TText{"G01290", "Finland YKJ"}, 8, TGridZone::None, "Finland 7 Parameter"},
    {TText{"G01432", "French Grid (NTF)"}, 19, TGridZone::FrenchZone, "IGN (France)"},
    {TText{"G01270", "Gau\u00DF Kr\u00FCger"}, 14, TGridZone::Zone, "Potsdam (Germany)"},
    {TText{"G01385", "Geographic Coordinates (Lat/Lon)"}, GeographicCode, TGridZone::None, nullptr},
    {TText{"G01439", "Hungary EOV"}, 25, TGridZone::None, "Hungary EOV"},
    {TText{"G01431", "Iceland Grid (ISN93)"}, 18, TGridZone::None, nullptr},
    {TText{"G01180", "Irish Map Grid"}, 12, TGridZone::None, "Ireland 1965"},
    {TText{"G01181", "Irish Transverse Mercator WGS84"}, 28, TGridZone::None, nullptr},
    {TText{"G01380", "Israeli Grid (old)"}, 16, TGridZone::None, "Israel CS Grid"},
    {TText{"G01381", "Israeli ITM Grid"}, 24, TGridZone::None, "Israel New ITM"},
    {TText{"G01422", "Lambert NC"}, 30, TGridZone::None, nullptr},
    {TText{"G03060", "New Zealand Grid"}, 10, TGridZone::None, "Geodetic Datum 1949 7 Parameter (New Zealand)"},
    {TText{"G01300", "Swedish Grid"}, 3, TGridZone::None, "RT90 7 Parameter (Sweden)"},
    {TText{"G01301", "Sweden SWEREF 99 TM"}, 29, TGridZone::None, "North American 1983"},
    {TText{"G01250", "Swiss Grid"}, 13, TGridZone::None, "CH1903 7 Parameter (Switzerland)"},
    {TText{"G01438", "Teale Albers"}, TealeAlbersCode, TGridZone::None, "North American 1927 (Western US)"},
    {TText{"G01170", "UK Ordnance Survey"}, 6, TGridZone::None, "Ord Surv of Gr Britain 1936 7 param"},
    {TText{"G03070", "UTM (NAD27)"}, UtmNad27Code, TGridZone::ZoneAndHemisphere, "North American 1927 (Mean Con US)"},
    {TText{"G03080", "UTM (WGS84)"}, UtmWgs84Code, TGridZone::ZoneAndHemisphere, nullptr},
};

/// The program's standard projection of each grid code but the two made anew.
const TProjection& StandardProjection(int code) {
    switch (code) {
        case 27: return ArgentineGridProjection();
        case 9: return AustralianGridProjection();
        case 15: return AustrianGridProjection();
        case 17: return BelgianGridProjection();
        case 11: return CanadianGridProjection();
        case 7: return FinnishKkjGridProjection();
        case 8: return FinnishYkjGridProjection();
        case 19: return FrenchGridProjection();
        case 14: return GaussKrugerGridProjection();
        case 25: return HungarianGridProjection();
        case 18: return IcelandGridProjection();
        case 12: return IrishGridProjection();
        case 28: return IrishTmGridProjection();
        case 16: return IsraeliGridProjection();
        case 24: return IsraeliItmGridProjection();
        case 30: return LambertNcGridProjection();
        case 10: return NzGridProjection();
        case 3: return SwedishGridProjection();
        case 29: return Sweref99GridProjection();
        case 13: return SwissGridProjection();
        case 6: return UkGridProjection();
        case UtmNad27Code: return UtmNad27Projection();
        case UtmWgs84Code: return UtmWgs84Projection();
    }
    // Codes 20 and 26 end here as well, so callers deal with them before they call.
    throw ECorvane(QString("No grid of code %1").arg(code));
}

}  // namespace

std::span<const TWorldFileGrid> WorldFileGrids() {
    return Grids;
}

const TWorldFileGrid* FindWorldFileGrid(int code) {
    // Only the low seven bits count, so 133 (128 + 5) finds the row of code 5. The user grid code
    // 31 has no row and gives null.
    const auto* found = std::ranges::find(Grids, code & 0x7F, &TWorldFileGrid::Code);
    return found == std::end(Grids) ? nullptr : found;
}

TProjection MakeWorldFileProjection(int code, int zone, bool south, const TDatum& datum, const QString& userGridName) {
    code &= 0x7F;
    // The lambda returns by value, so a shared standard projection is copied here, and SetDatum
    // and SetParams below change the copy alone.
    TProjection projection = [&] {
        switch (code) {
            case UserGridCode: return FindUserGrid(userGridName).Projection();
            case GeographicCode: return TProjection(ProjectionType::EquidistantCylindrical);
            case TealeAlbersCode:
                return TProjection(
                    ProjectionType::Albers,
                    {.LatitudeOfOrigin = 0, .CentralMeridian = -120, .FirstParallel = 34, .SecondParallel = 40.5});
            default: return StandardProjection(code);
        }
    }();
    // A user grid brings its own datum into the dialog, but the datum that the user settles on is the one used.
    projection.SetDatum(datum);
    // A user grid has no row, so it keeps its own parameters, and `zone` and `south` have no
    // effect on it.
    if (const TWorldFileGrid* grid = FindWorldFileGrid(code)) {
        TProjectionParams params = projection.Params();
        switch (grid->Zone) {
            case TGridZone::None: break;
            case TGridZone::ZoneAndHemisphere:
                // The hemisphere is given by South alone, with Row cleared beside it. Code 5 with
                // zone 33 and `south` true gives South true, Row 0 and Zone 33; the zone's range
                // is not checked here.
                params.South = south;
                params.Row = 0;
                [[fallthrough]];
            case TGridZone::Zone:
            case TGridZone::FrenchZone: params.Zone = zone; break;
        }
        if (grid->Zone != TGridZone::None) projection.SetParams(params);
    }
    return projection;
}

int WorldFileGridOf(const TProjection& projection) {
    const ProjectionType type = projection.GetTypeCode();
    // Both UTM codes have this type, so the datum's name decides: that of the standard NAD27
    // projection gives 4, every other datum gives 5.
    if (type == ProjectionType::UTM) {
        return projection.GetDatum().GetName() == UtmNad27Projection().GetDatum().GetName() ? UtmNad27Code
                                                                                            : UtmWgs84Code;
    }
    // These two types are settled before the loop, which has to skip their rows. The type is
    // enough: an Albers projection gives code 20 whatever its parallels.
    if (type == ProjectionType::Albers) return TealeAlbersCode;
    if (type == ProjectionType::EquidistantCylindrical) return GeographicCode;
    for (const TWorldFileGrid& grid : Grids) {
        if (grid.Code == GeographicCode || grid.Code == TealeAlbersCode) continue;
        // Only the type is compared, not the datum or the parameters. A user grid whose type fits
        // a row therefore comes back as that row's code, never as UserGridCode.
        if (StandardProjection(grid.Code).GetTypeCode() == type) return grid.Code;
    }
    return UtmWgs84Code;
}

std::optional<TDatum> DefaultDatumOfGrid(const TWorldFileGrid& grid) {
    // A null name and a name that the registry lacks are kept apart: the first gives a default
    // datum, the second gives nothing.
    if (!grid.DefaultDatum) return TDatum();
    if (const TDatum* datum = DatumRegistry().FindDatum(grid.DefaultDatum)) return *datum;
    return std::nullopt;
}
