/*
 * Describes each projection type in one table row: its names, the maker of its formulas, its
 * stored parameters and what a new projection starts with. `FindProjectionType` looks for the
 * exact code, and the other lookups build on it. The two name functions first cut the code to its
 * low seven bits, so they also name a type whose code has a higher bit set. The field lists above
 * the table fix how parameters are laid out in blocks and XML.
 */
#include "geodesy/projections/projection_types.h"

#include "geodesy/datums/grid_datums.h"

namespace {

using enum ProjectionType;

// Entries shared by several lists. A type whose attribute has another name spells the entry out in
// its own list, as TM does with "SF".
constexpr TStoredParam OriginLatitude{ParamField::OriginLatitude, "origin_lat"};
constexpr TStoredParam Meridian{ParamField::Meridian, "origin_lon"};
constexpr TStoredParam Parallel1{ParamField::Parallel1, "parallel_1"};
constexpr TStoredParam Parallel2{ParamField::Parallel2, "parallel_2"};
constexpr TStoredParam Zone{ParamField::Zone, "zone"};
constexpr TStoredParam South{ParamField::South, "south"};

// The order within a list is the order of the bytes in a block and of the attributes in XML.
// Moving or inserting an entry makes blocks that are already stored read wrongly.
constexpr TStoredParam OriginBlock[] = {OriginLatitude, Meridian};
constexpr TStoredParam MeridianBlock[] = {Meridian};
// The value is the central meridian, although the attribute has another name than the "origin_lon"
// of the other lists.
constexpr TStoredParam SinusoidalBlock[] = {{ParamField::Meridian, "origin_latitude"}};
// Without an origin here, the origin latitude and meridian of a record are passed over when a
// Lambert projection loads it.
constexpr TStoredParam LambertBlock[] = {Parallel1, Parallel2};
constexpr TStoredParam AlbersBlock[] = {Parallel1, Parallel2, OriginLatitude, Meridian};
constexpr TStoredParam TmBlock[] = {
    OriginLatitude, Meridian, {ParamField::Scale, "SF"}, {ParamField::Easting, "FE"}, {ParamField::Northing, "FN"}};
constexpr TStoredParam UtmBlock[] = {Zone, {ParamField::Row, "row"}, South};
constexpr TStoredParam UpsBlock[] = {South};
// Shared by the Canadian, Gauss-Krüger, KKJ, Australian, Austrian and Soviet rows, so a change
// here alters the stored form of them all.
constexpr TStoredParam ZoneBlock[] = {Zone};
// Differs from `ZoneBlock` only in the capital letter. XML names are case-sensitive, so the two
// lists cannot be merged.
constexpr TStoredParam ArgentineBlock[] = {{ParamField::Zone, "Zone"}};
// A field kind of its own, as this zone is one unsigned byte in the block and a name such as "II"
// in XML, where `Zone` is a signed integer and a number.
constexpr TStoredParam FrenchBlock[] = {{ParamField::FrenchZone, "zone"}};

// Changes the two names on a copy. The other values stay those of the grid datum, which is itself
// left alone.
TDatum NamedCopy(GridDatumId id, const char* name, const char* ellipsoidName) {
    TDatum datum = GridDatum(id);
    datum.Name = name;
    datum.EllipsoidName = ellipsoidName;
    return datum;
}

// Rows are found by `Type`, so their order has no meaning, but each type should have one row, as
// the first match wins. A row without `Params` stores no parameters. `InitialParams` set to
// `TProjectionParams{}` is not the same as leaving it out: the first is a set of default values,
// the second is no value at all. `InitialDatum` is a function, so the datum is fetched when it is
// called and the table itself can stay a compile-time constant.
constexpr TProjectionTypeInfo Types[] = {
    {UTM, TText{"G01150", "Universal Transverse Mercator (UTM)"}, MakeUtm, UtmBlock},
    {.Type = Mercator,
     .DisplayName = TText{"G01160", "Mercator"},
     .MakeFormulas = MakeMercator,
     .HonoursDateLine = true},
    {UK, TText{"G01170", "UK Ordnance Survey"}, MakeUkGrid},
    {IrishOld, TText{"G01180", "Irish Map Grid"}, MakeIrishGrid, {}, "Irish Transverse Mercator"},
    {Can, TText{"G01190", "Canada 3 degree Transverse Mercator"}, MakeCanadianGrid, ZoneBlock},
    {Sinusoidal, TText{"G01200", "Sinusoidal"}, MakeSinusoidal, SinusoidalBlock},
    {.Type = EquidistantCylindrical,
     .DisplayName = TText{"G01210", "Equidistant Cylindrical"},
     .MakeFormulas = MakeDegrees,
     .HonoursDateLine = true},
    {.Type = Lambert,
     .DisplayName = TText{"G01220", "Lambert"},
     .MakeFormulas = MakeLambert,
     .Params = LambertBlock,
     .HonoursDateLine = true},
    {Polyconic, TText{"G01230", "Polyconic"}, MakePolyconic, OriginBlock},
    {TM, TText{"G01240", "Transverse Mercator"}, MakeTransverseMercator, TmBlock},
    {.Type = Swiss,
     .DisplayName = TText{"G01250", "Swiss Grid"},
     .MakeFormulas = MakeSwissGrid,
     .InitialDatum = [] { return GridDatum(GridDatumId::Ch1903); }},
    {Albers, TText{"G01260", "Albers"}, MakeAlbers, AlbersBlock},
    {GaussKruger, TText{"G01270", "Gauß Krüger"}, MakeGaussKrugerGrid, ZoneBlock, "Gauss Kruger"},
    {.Type = FinnKKJ,
     .DisplayName = TText{"G01280", "Finland KKJ"},
     .MakeFormulas = MakeKkjGrid,
     .Params = ZoneBlock,
     .InitialParams = TProjectionParams{}},
    {Swedish, TText{"G01300", "Swedish Grid"}, MakeSwedishGrid},
    {FinnYKJ, TText{"G01290", "Finland YKJ"}, MakeYkjGrid},
    {.Type = NZ,
     .DisplayName = TText{"G01310", "New Zealand"},
     .MakeFormulas = MakeNewZealandGrid,
     .HonoursDateLine = true},
    {Cassini, TText{"G01320", "Cassini"}, MakeCassini, OriginBlock},
    {.Type = Aus,
     .DisplayName = TText{"G01330", "Australian Grid"},
     .MakeFormulas = MakeAustralianGrid,
     .Params = ZoneBlock,
     .InitialParams = TProjectionParams{.Zone = 55}},
    {AlbersSphere, TText{"G01340", "Albers Spherical"}, MakeSphericalAlbers, AlbersBlock},
    {.Type = MercatorSphere,
     .DisplayName = TText{"G01350", "Mercator Spherical"},
     .MakeFormulas = MakeSphericalMercator,
     .HonoursDateLine = true},
    {LambertAzimuthalSpherical, TText{"G01360", "Lambert Azimuthal Equal-Area Spherical"}, MakeLambertAzimuthal,
     OriginBlock},
    {WagnerIV, TText{"G01370", "Wagner IV"}, MakeWagnerIV, MeridianBlock},
    {Israeli, TText{"G01380", "Israeli Grid (old)"}, MakeOldIsraeliGrid, {}, "Israeli Grid"},
    {Gnomonic, TText{"G01390", "Gnomonic"}, MakeGnomonic, OriginBlock},
    {Bonne, TText{"G01400", "Bonne"}, MakeBonne, OriginBlock},
    {.Type = Michelin,
     .DisplayName = TText{"G01410", "Michelin (Bonne)"},
     .MakeFormulas = MakeMichelin,
     .Params = OriginBlock,
     .InitialParams = TProjectionParams{.LatitudeOfOrigin = 48.86, .CentralMeridian = 2.337222222222222}},
    {.Type = Austrian,
     .DisplayName = TText{"G01420", "Austrian Grid"},
     .MakeFormulas = MakeAustrianGrid,
     .Params = ZoneBlock,
     .InitialParams = TProjectionParams{.Zone = 28}},
    {.Type = Soviet,
     .DisplayName = TText{"G01440", "Unknown"},
     .MakeFormulas = MakeSovietGrid,
     .Params = ZoneBlock,
     .InitialParams = TProjectionParams{}},
    {.Type = UPS,
     .DisplayName = TText{"G01440", "Unknown"},
     .MakeFormulas = MakeUps,
     .Params = UpsBlock,
     .FileName = "Universal Polar Stereographic",
     .InitialParams = TProjectionParams{}},
    {.Type = Belgian,
     .DisplayName = TText{"G01430", "Belgian Grid"},
     .MakeFormulas = MakeBelgianGrid,
     .InitialDatum = [] { return NamedCopy(GridDatumId::Belgium72, "Belgium 72", "International 1924"); }},
    {.Type = Iceland,
     .DisplayName = TText{"G01431", "Iceland Grid (ISN93)"},
     .MakeFormulas = MakeIcelandGrid,
     .InitialDatum = [] { return DefaultDatum(); }},
    {.Type = FrenchNTF,
     .DisplayName = TText{"G01432", "French Grid (NTF)"},
     .MakeFormulas = MakeFrenchGrid,
     .Params = FrenchBlock,
     .InitialParams = TProjectionParams{},
     .InitialDatum = [] { return NamedCopy(GridDatumId::IgnFrance, "IGN(France)", "Clarke 1880 IGN"); }},
    {DutchRD, TText{"G01195", "Dutch RD Grid"}, MakeDutchGrid},
    {Krovak, TText{"G01197", "Krovak Grid"}, MakeKrovakGrid},
    {IsraeliITM, TText{"G01381", "Israeli ITM Grid"}, MakeIsraeliItmGrid},
    {.Type = Hungarian,
     .DisplayName = TText{"G01439", "Hungary EOV"},
     .MakeFormulas = MakeHungarianGrid,
     .InitialDatum = [] { return NamedCopy(GridDatumId::HungaryEov, "Hungary EOV", "GRS67"); }},
    {.Type = ArcSeconds,
     .DisplayName = {nullptr, "Arc Seconds"},
     .MakeFormulas = MakeArcSeconds,
     .HonoursDateLine = true},
    {Argentine, TText{"G01421", "Argentine Grid"}, MakeArgentineGrid, ArgentineBlock},
    {IrishTmWgs84, TText{"G01181", "Irish Transverse Mercator WGS84"}, MakeIrishTmGrid},
    {SweRef99, TText{"G01301", "Sweden SWEREF 99 TM"}, MakeSweref99Grid},
    {.Type = LambertNC,
     .DisplayName = TText{"G01422", "Lambert NC"},
     .MakeFormulas = MakeNewCaledonianGrid,
     .InitialDatum = [] { return DefaultDatum(); }},
};

// Code 130 is 0x82 and finds the row of type 2. The result is still null when the low bits match
// no row.
const TProjectionTypeInfo* FindByLowBits(ProjectionType type) {
    return FindProjectionType(static_cast<ProjectionType>(static_cast<int>(type) & 0x7F));
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and nobody has to
// free it.
const TProjectionTypeInfo* FindProjectionType(ProjectionType type) {
    const auto* info = std::ranges::find(Types, type, &TProjectionTypeInfo::Type);
    return info != std::end(Types) ? info : nullptr;
}

// The range is tested on the plain integer before the cast. `None` and all codes above it are
// refused, and so is a lower code that has no row.
bool IsProjectionType(int code) {
    return code >= 0 && code < static_cast<int>(None) && FindProjectionType(static_cast<ProjectionType>(code));
}

// The name that `WriteXml` puts into files. It is not translated, so it does not vary with the
// language of the user. Changing a `FileName`, or an English display name where there is none,
// changes what is written.
QString GetProjectionName(ProjectionType type) {
    const TProjectionTypeInfo* info = FindByLowBits(type);
    if (!info) return "Unknown";
    // The Gauss-Krüger row gives "Gauss Kruger" here, without the special letters of its display
    // name.
    return info->FileName ? info->FileName : info->DisplayName.English;
}

// The name for the user, translated, and not meant for files.
QString GetProjectionDisplayName(ProjectionType type) {
    const TProjectionTypeInfo* info = FindByLowBits(type);
    if (!info) return Translate("G01440", "Unknown");
    // A row without a key, as that of the arc seconds, is shown in English in all languages.
    return info->DisplayName.Key ? Translate(info->DisplayName) : info->DisplayName.English;
}
