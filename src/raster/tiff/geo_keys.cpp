#include "raster/tiff/geo_keys.h"

#include <map>

#include "core/translate.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "platform/numbers.h"

namespace {

using TTie = TTiffGeoreference::TTie;

struct GeoTiffError : ECorvane {
    GeoTiffError() : ECorvane("Unsupported TIFF file") {}
};

enum class GeoKey {
    ModelType = 1024,
    RasterType = 1025,
    GeographicType = 2048,
    GeodeticDatum = 2050,
    AngularUnits = 2054,
    Ellipsoid = 2056,
    SemiMajorAxis = 2057,
    SemiMinorAxis = 2058,
    InverseFlattening = 2059,
    /// Three or seven numbers, as PROJ's towgs84 takes them.
    ToWgs84 = 2062,
    ProjectedType = 3072,
    Projection = 3074,
    Transformation = 3075,
    LinearUnits = 3076,
    StandardParallel = 3078,
    SecondParallel = 3079,
    OriginLongitude = 3080,
    OriginLatitude = 3081,
    FalseEasting = 3082,
    FalseNorthing = 3083,
    FalseOriginLongitude = 3084,
    FalseOriginLatitude = 3085,
    FalseOriginEasting = 3086,
    FalseOriginNorthing = 3087,
    ScaleAtOrigin = 3092,
    DepthUnits = 47009,
    ChartScale = 47018,
    ChartTiePoints = 47023,
};

constexpr int ProjectedModel = 1;
constexpr int GeographicModel = 2;
constexpr int PixelIsArea = 1;
constexpr int PixelIsPoint = 2;
constexpr int UserDefined = 32767;
constexpr int MetreCode = 9001;
constexpr int DoubleParamsTag = 34736;
/// Far more than any map has; comparing each with all the others must stay quick.
constexpr std::size_t MostTiePoints = 10'000;

/// The geographic systems whose datums the program knows; a datum's own code is 2000 more.
const std::map<int, GridDatumId> GeographicTypes = {
    {4267, GridDatumId::Nad27},         {4269, GridDatumId::Nad83},       {4326, GridDatumId::Wgs84},
    {4322, GridDatumId::Wgs72},         {4277, GridDatumId::Osgb36},      {4313, GridDatumId::Belgium72},
    {4275, GridDatumId::IgnFrance},     {4203, GridDatumId::Agd84},       {4312, GridDatumId::AustriaMgi},
    {4289, GridDatumId::Netherlands},   {4123, GridDatumId::Finland},     {4314, GridDatumId::Potsdam},
    {4221, GridDatumId::CampInchauspe}, {4300, GridDatumId::Ireland1975}, {4272, GridDatumId::NewZealand1949},
    {4124, GridDatumId::Rt90},          {4156, GridDatumId::Krovak},      {4237, GridDatumId::HungaryEov},
    {4135, GridDatumId::OldHawaiian},   {4139, GridDatumId::PuertoRico},  {4149, GridDatumId::Ch1903},
    {4019, GridDatumId::Grs1980}};
constexpr int DatumCodeOffset = 2000;

/// Semi-major axis in metres and inverse flattening.
const std::map<int, std::pair<double, double>> Ellipsoids = {
    {7030, {6378137, 298.257223563}},  {7019, {6378137, 298.257222101}},
    {7043, {6378135, 298.26}},         {7022, {6378388, 297}},
    {7008, {6378206.4, 294.9786982}},  {7004, {6377397.155, 299.1528128}},
    {7001, {6377563.396, 299.3249646}}};
/// Metres a unit: the metre and the two feet.
const std::map<int, double> MetresPerUnit = {{MetreCode, 1}, {9002, 0.3048}, {9003, 1200.0 / 3937}};
const std::map<int, double> DegreesPerUnit = {{9101, RadToDeg(1.0)}, {9102, 1}, {9103, 1.0 / 60}, {9104, 1.0 / 3600}};
constexpr int LambertTwoParallels = 8;
constexpr int LambertOneParallel = 9;
const std::map<int, ProjectionType> Transformations = {{1, ProjectionType::TM},
                                                       {7, ProjectionType::Mercator},
                                                       {LambertTwoParallels, ProjectionType::Lambert},
                                                       {LambertOneParallel, ProjectionType::Lambert},
                                                       {17, ProjectionType::EquidistantCylindrical}};

struct TUtmCodes {
    int First;
    int Last;
    GridDatumId Datum;
    bool South = false;
};

constexpr TUtmCodes UtmCodes[] = {{26703, 26722, GridDatumId::Nad27}, {26903, 26923, GridDatumId::Nad83},
                                  {32201, 32260, GridDatumId::Wgs72}, {32301, 32360, GridDatumId::Wgs72, true},
                                  {32601, 32660, GridDatumId::Wgs84}, {32701, 32760, GridDatumId::Wgs84, true}};
/// The zones of a user-defined system, whose datum its geographic keys give.
constexpr int UtmNorthZones = 16000;
constexpr int UtmSouthZones = 16100;
constexpr int UtmZoneCount = 60;

class TGeoKeys {
public:
    explicit TGeoKeys(const TGeoTiffTags& tags) : doubles_(tags.DoubleParams) {
        constexpr std::size_t KeySize = 4;
        const auto& values = tags.KeyDirectory;
        if (values.size() < KeySize || values.size() / KeySize <= values[3]) throw GeoTiffError();
        for (std::size_t at = KeySize; at <= values[3] * KeySize; at += KeySize) {
            keys_[static_cast<GeoKey>(values[at])] = {values[at + 1], values[at + 2], values[at + 3]};
        }
    }

    bool Has(GeoKey key) const { return keys_.contains(key); }
    int Code(GeoKey key, int fallback = -1) const { return Has(key) ? keys_.at(key).Value : fallback; }

    double Number(GeoKey key, double fallback = 0) const {
        if (!Has(key)) return fallback;
        const TKey& entry = keys_.at(key);
        if (entry.Location == DoubleParamsTag) return Slice(entry.Value, 1).front();
        return entry.Location == 0 ? entry.Value : fallback;
    }

    std::span<const double> Numbers(GeoKey key) const {
        return Has(key) ? Slice(keys_.at(key).Value, keys_.at(key).Count) : std::span<const double>();
    }

private:
    struct TKey {
        std::uint16_t Location;
        std::uint16_t Count;
        /// Or the index into the tag that `Location` names.
        std::uint16_t Value;
    };

    std::span<const double> Slice(std::size_t first, std::size_t count) const {
        if (first + count > doubles_.size()) throw GeoTiffError();
        return doubles_.subspan(first, count);
    }

    std::span<const double> doubles_;
    std::map<GeoKey, TKey> keys_;
};

QString DepthUnitsText(int code) {
    static const TText Names[] = {TText{"G01650", "Feet"}, TText{"G01660", "Fathoms"}, TText{"G01670", "Feet/Fathoms"},
                                  TText{"G01680", "Meters"}, TText{"G01690", "None"}};
    return code >= 0 && code < std::ssize(Names) ? Translate(Names[code]) : QString();
}

void AddUnlessRepeated(std::vector<TTie>& ties, const TTie& tie, double pixelTolerance, double gridTolerance) {
    const auto near = [](const TDoublePoint& a, const TDoublePoint& b, double tolerance) {
        return std::abs(a.X - b.X) <= tolerance && std::abs(a.Y - b.Y) <= tolerance;
    };
    const auto repeats = [&](const TTie& kept) {
        return near(kept.Pixel, tie.Pixel, pixelTolerance) || near(kept.Grid, tie.Grid, gridTolerance);
    };
    if (std::ranges::none_of(ties, repeats)) ties.push_back(tie);
}

/// Each is column, row, K, X, Y, Z.
std::vector<TTie> ModelTiePoints(const std::vector<double>& values) {
    constexpr std::size_t Size = 6;
    std::vector<TTie> ties;
    for (std::size_t at = 0; at + Size <= std::min(values.size(), MostTiePoints * Size); at += Size) {
        AddUnlessRepeated(ties, {.Pixel{values[at], values[at + 1]}, .Grid{values[at + 3], values[at + 4]}}, 0, 0);
    }
    return ties;
}

/// Each is column, row, longitude, latitude.
std::vector<TTie> ChartTiePoints(std::span<const double> values, const TProjection& projection) {
    constexpr std::size_t Size = 4;
    constexpr double SameDegrees = 0.00001;
    std::vector<TTie> ties;
    for (std::size_t at = 0; at + Size <= values.size(); at += Size) {
        AddUnlessRepeated(ties, {.Pixel{values[at], values[at + 1]}, .Grid{values[at + 2], values[at + 3]}}, 1,
                          SameDegrees);
    }
    for (TTie& tie : ties) {
        tie.Location = {tie.Grid.Y, tie.Grid.X};
        tie.Grid = projection.LatLonToXY(tie.Location);
    }
    return ties;
}

/// 0 when the file names no unit that is known.
double AngularUnit(const TGeoKeys& keys) {
    const auto unit = DegreesPerUnit.find(keys.Code(GeoKey::AngularUnits));
    return unit == DegreesPerUnit.end() ? 0 : unit->second;
}

/// The degrees of an angle key, in the file's angular unit.
double Degrees(const TGeoKeys& keys, GeoKey key) {
    return keys.Number(key) * (AngularUnit(keys) > 0 ? AngularUnit(keys) : 1);
}

/// The semi-major axis and inverse flattening of the ellipsoid that the file names or gives; 0 for what it does not.
std::pair<double, double> FileEllipsoid(const TGeoKeys& keys) {
    if (const auto named = Ellipsoids.find(keys.Code(GeoKey::Ellipsoid)); named != Ellipsoids.end()) {
        return named->second;
    }
    const double axis = keys.Number(GeoKey::SemiMajorAxis), minor = keys.Number(GeoKey::SemiMinorAxis);
    if (keys.Has(GeoKey::InverseFlattening)) return {axis, keys.Number(GeoKey::InverseFlattening)};
    return {axis, minor > 0 && minor < axis ? axis / (axis - minor) : 0};
}

/// The datum of a known code, or else one on the ellipsoid that the file gives, shifted as the file says or else
/// centred as WGS84 is: a system that names only its ellipsoid says nothing of how it lies against WGS84. WGS84 when
/// the file says nothing.
TDatum FileDatum(const TGeoKeys& keys) {
    for (const auto& [key, offset] : {std::pair{GeoKey::GeographicType, 0}, {GeoKey::GeodeticDatum, DatumCodeOffset}}) {
        if (const auto known = GeographicTypes.find(keys.Code(key) - offset); known != GeographicTypes.end()) {
            return GridDatum(known->second);
        }
    }
    const auto [axis, inverseFlattening] = FileEllipsoid(keys);
    if (!(axis > 6'000'000 && axis < 7'000'000 && inverseFlattening > 250 && inverseFlattening < 350)) {
        return Wgs84Datum();
    }
    const double flattening = 1 / inverseFlattening;
    const double deltaA = Wgs84SemiMajorAxis - axis, deltaF = Wgs84Flattening - flattening;
    if (const auto shift = keys.Numbers(GeoKey::ToWgs84); shift.size() == 3 || shift.size() == 7) {
        const TDatum::TTriple translation{shift[0], shift[1], shift[2]};
        if (shift.size() == 3) return TDatum::ThreeParameter("Unknown", deltaA, deltaF, translation);
        return TDatum::SevenParameter("Unknown", deltaA, deltaF, {-shift[0], -shift[1], -shift[2]},
                                      {shift[3], shift[4], shift[5]}, -shift[6]);
    }
    constexpr double SameAxis = 0.001, SameFlattening = 1e-12;
    for (const GridDatumId id : {GridDatumId::Wgs84, GridDatumId::Grs1980}) {
        const TEllipsoid known = GridDatum(id).Ellipsoid();
        if (std::abs(known.SemiMajorAxis - axis) < SameAxis && std::abs(known.Flattening - flattening) < SameFlattening)
            return GridDatum(id);
    }
    return TDatum::ThreeParameter("Unknown", deltaA, deltaF, {0, 0, 0});
}

/// Metres a unit of the model's coordinates. Throws for a unit that is not known.
double LinearUnit(const TGeoKeys& keys) {
    const auto unit = MetresPerUnit.find(keys.Code(GeoKey::LinearUnits, MetreCode));
    if (unit == MetresPerUnit.end()) throw GeoTiffError();
    return unit->second;
}

/// The metres of a length key, which is in the model's unit.
double Metres(const TGeoKeys& keys, GeoKey key) {
    return keys.Number(key) * LinearUnit(keys);
}

/// A projection that the file defines by its parameters: transverse Mercator and its UTM zones; Lambert and Mercator
/// take their parameters when their grid is converted.
std::optional<TProjectionParams> DefinedParams(const TGeoKeys& keys, ProjectionType& type) {
    const int zones = keys.Code(GeoKey::Projection);
    for (const int first : {UtmNorthZones, UtmSouthZones}) {
        if (zones > first && zones <= first + UtmZoneCount) {
            type = ProjectionType::UTM;
            return TProjectionParams{.Zone = zones - first, .South = first == UtmSouthZones};
        }
    }
    if (type != ProjectionType::TM) return std::nullopt;
    return TProjectionParams{.LatitudeOfOrigin = Degrees(keys, GeoKey::OriginLatitude),
                             .CentralMeridian = Degrees(keys, GeoKey::OriginLongitude),
                             .ScaleFactor = keys.Number(GeoKey::ScaleAtOrigin, 1),
                             .FalseEasting = Metres(keys, GeoKey::FalseEasting),
                             .FalseNorthing = Metres(keys, GeoKey::FalseNorthing)};
}

/// A later key overrules an earlier one.
TProjection NamedProjection(const TGeoKeys& keys) {
    ProjectionType type = ProjectionType::None;
    GridDatumId datum = GridDatumId::Wgs84;
    TProjectionParams params;
    if (const auto geographic = GeographicTypes.find(keys.Code(GeoKey::GeographicType));
        geographic != GeographicTypes.end() || keys.Code(GeoKey::GeographicType) == UserDefined) {
        type = ProjectionType::EquidistantCylindrical;
    }
    const int projected = keys.Code(GeoKey::ProjectedType);
    for (const TUtmCodes& codes : UtmCodes) {
        if (projected < codes.First || projected > codes.Last) continue;
        type = ProjectionType::UTM;
        datum = codes.Datum;
        params = {.Zone = projected % 100, .South = codes.South};
    }
    // The method of a user-defined system; a UTM system of a code has its own, whatever the file adds.
    if (const auto named = Transformations.find(keys.Code(GeoKey::Transformation));
        named != Transformations.end() && !(type == ProjectionType::UTM && projected != UserDefined)) {
        type = named->second;
    }
    if (projected == UserDefined || !keys.Has(GeoKey::ProjectedType)) {
        if (const auto defined = DefinedParams(keys, type)) params = *defined;
    }
    if (type == ProjectionType::None) throw GeoTiffError();
    if (type == ProjectionType::UTM && projected != UserDefined) return {type, params, &GridDatum(datum)};
    const TDatum own = FileDatum(keys);
    return {type, params, &own};
}

/// Takes the file's model coordinates to those of our projection: times `factor`, plus `offset`.
void ConvertGrid(TTiffGeoreference& map, double factor, const TDoublePoint& offset = {}) {
    if (!std::isfinite(factor) || factor <= 0) throw GeoTiffError();
    for (TTie& tie : map.TiePoints) tie.Grid = {tie.Grid.X * factor + offset.X, tie.Grid.Y * factor + offset.Y};
    map.PixelScale = {map.PixelScale.X * factor, map.PixelScale.Y * factor};
}

/// Our Mercator is true at the equator and counts from Greenwich.
void ConvertMercatorGrid(TTiffGeoreference& map, const TGeoKeys& keys, const TEllipsoid& earth) {
    const double radiansPerUnit = DegToRad(AngularUnit(keys) > 0 ? AngularUnit(keys) : 1);
    const double parallel = keys.Number(GeoKey::StandardParallel) * radiansPerUnit;
    const double eccentricitySquared = earth.Flattening * (2 - earth.Flattening);
    const double scale = parallel != 0
                             ? std::cos(parallel) / std::sqrt(1 - eccentricitySquared * std::pow(std::sin(parallel), 2))
                             : keys.Number(GeoKey::ScaleAtOrigin, 1);
    const double originX = earth.SemiMajorAxis * keys.Number(GeoKey::OriginLongitude) * radiansPerUnit;
    ConvertGrid(map, 1 / scale,
                {originX - Metres(keys, GeoKey::FalseEasting) / scale, -Metres(keys, GeoKey::FalseNorthing) / scale});
}

void ConvertDegreeGrid(TTiffGeoreference& map, const TGeoKeys& keys) {
    ConvertGrid(map, AngularUnit(keys));
    // These would be the metres of a projection that is not supported.
    const auto offEarth = [](const TTie& tie) { return std::abs(tie.Grid.Y) > 90 || std::abs(tie.Grid.X) > 360; };
    if (std::ranges::any_of(map.TiePoints, offEarth)) throw GeoTiffError();
}

/// One tie point and a pixel size become tie points at the image's corners.
void TieCorners(TTiffGeoreference& map) {
    if (map.TiePoints.size() != 1 || map.PixelScale.X == 0 || map.PixelScale.Y == 0) return;
    const TTie tie = map.TiePoints.front();
    map.TiePoints.clear();
    const auto [width, height] = map.Size;
    for (const TDoublePoint corner :
         {TDoublePoint{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}}) {
        map.TiePoints.push_back({.Pixel = corner,
                                 .Grid{tie.Grid.X + (corner.X - tie.Pixel.X) * map.PixelScale.X,
                                       tie.Grid.Y - (corner.Y - tie.Pixel.Y) * map.PixelScale.Y}});
    }
    map.PixelScale = {};
}

/// Our Lambert cone is cut at the file's parallels about 0 N 0 E. Turned to the file's meridian, it differs from the
/// file's grid only in where the origin lies and in the scale there; on our own, it differs by a turn as well, so the
/// map is placed by its corners.
void ConvertLambertGrid(TTiffGeoreference& map, const TGeoKeys& keys, TProjection& projection) {
    const bool oneParallel = keys.Code(GeoKey::Transformation) == LambertOneParallel;
    const double first = Degrees(keys, oneParallel ? GeoKey::OriginLatitude : GeoKey::StandardParallel);
    const double second = oneParallel ? first : Degrees(keys, GeoKey::SecondParallel);
    const TLatLong origin =
        oneParallel ? TLatLong{first, Degrees(keys, GeoKey::OriginLongitude)}
                    : TLatLong{Degrees(keys, GeoKey::FalseOriginLatitude), Degrees(keys, GeoKey::FalseOriginLongitude)};
    const TDoublePoint falseOrigin =
        oneParallel ? TDoublePoint{Metres(keys, GeoKey::FalseEasting), Metres(keys, GeoKey::FalseNorthing)}
                    : TDoublePoint{Metres(keys, GeoKey::FalseOriginEasting), Metres(keys, GeoKey::FalseOriginNorthing)};
    const double scale = oneParallel ? keys.Number(GeoKey::ScaleAtOrigin, 1) : 1;
    constexpr double FarthestParallel = 89;
    if (!(scale > 0) || std::abs(first) > FarthestParallel || std::abs(second) > FarthestParallel ||
        first + second == 0)
        throw GeoTiffError();
    projection.SetParams({.FirstParallel = first, .SecondParallel = second});
    TProjection turned = projection;
    turned.LongitudeOffset = -origin.Longitude;
    const TDoublePoint originGrid = turned.LatLonToXY(origin);
    TieCorners(map);
    for (TTie& tie : map.TiePoints) {
        const TLatLong location = turned.XYToLatLon(
            {originGrid.X + (tie.Grid.X - falseOrigin.X) / scale, originGrid.Y + (tie.Grid.Y - falseOrigin.Y) / scale});
        tie.Grid = projection.LatLonToXY(location);
    }
}

void ConvertModelGrid(TTiffGeoreference& map, const TGeoKeys& keys, TProjection& projection) {
    const int model = keys.Code(GeoKey::ModelType);
    const ProjectionType type = projection.GetTypeCode();
    if (model != ProjectedModel && model != GeographicModel) throw GeoTiffError();
    if (model == ProjectedModel && type != ProjectionType::EquidistantCylindrical) ConvertGrid(map, LinearUnit(keys));
    if (type == ProjectionType::EquidistantCylindrical) {
        ConvertDegreeGrid(map, keys);
    } else if (type == ProjectionType::Mercator && model == ProjectedModel) {
        ConvertMercatorGrid(map, keys, projection.Ellipsoid());
    } else if (type == ProjectionType::Mercator) {
        for (TTie& tie : map.TiePoints) tie.Grid = projection.LatLonToXY({tie.Grid.Y, tie.Grid.X});
        // Degrees a pixel are not constant on such a map.
        map.PixelScale = {};
    } else if (type == ProjectionType::Lambert && model == ProjectedModel) {
        ConvertLambertGrid(map, keys, projection);
    } else if ((type != ProjectionType::UTM && type != ProjectionType::TM) || model != ProjectedModel) {
        throw GeoTiffError();
    }
}

bool SpansDateLine(const TTiffGeoreference& map, const TProjection& projection) {
    double west = 360;
    double east = -360;
    for (const TTie& tie : map.TiePoints) {
        for (const int column : {0, map.Size.width() - 1}) {
            const double x = tie.Grid.X + (column - tie.Pixel.X) * map.PixelScale.X;
            const double longitude = projection.XYToLatLon({x, tie.Grid.Y}, false).Longitude;
            west = std::min(west, longitude);
            east = std::max(east, longitude);
        }
    }
    return (west >= 0 && west < 180 && east > 180) || (west < -180 && east > -180 && east <= 0);
}

void Calibrate(TTiffGeoreference& map, const TGeoKeys& keys) {
    const int rasterType = keys.Code(GeoKey::RasterType, PixelIsArea);
    if (rasterType != PixelIsArea && rasterType != PixelIsPoint) throw GeoTiffError();

    TProjection projection = NamedProjection(keys);
    ConvertModelGrid(map, keys, projection);
    projection.CrossesDateLine = SpansDateLine(map, projection);
    for (TTie& tie : map.TiePoints) tie.Location = projection.XYToLatLon(tie.Grid);
    if (map.TiePoints.size() > 3) {
        for (const TTie& tie : map.TiePoints) {
            map.BorderPoints.push_back(
                {tie.Location, {static_cast<double>(Round(tie.Pixel.X)), static_cast<double>(Round(tie.Pixel.Y))}});
        }
    }
    if (auto ties = ChartTiePoints(keys.Numbers(GeoKey::ChartTiePoints), projection); !ties.empty()) {
        map.TiePoints = std::move(ties);
    }
    if (map.TiePoints.empty()) throw GeoTiffError();
    map.Datum = projection.GetDatum();
    map.Projection = projection.Clone();
}

/// x = a column + b row + d, y = e column + f row + h; north up when b and e are 0, a is positive and f negative.
void ReadTransformation(const std::vector<double>& matrix, TTiffGeoreference& map) {
    constexpr std::size_t MatrixSize = 16;
    if (matrix.size() < MatrixSize || !std::ranges::all_of(matrix, [](double value) { return std::isfinite(value); }))
        return;
    const double a = matrix[0], b = matrix[1], d = matrix[3];
    const double e = matrix[4], f = matrix[5], h = matrix[7];
    if (b != 0 || e != 0 || !(a > 0) || !(f < 0)) return;
    map.TiePoints = {{.Pixel{0, 0}, .Grid{d, h}}};
    map.PixelScale = {a, -f};
}

}  // namespace

void ReadGeoKeys(const TGeoTiffTags& tags, TTiffGeoreference& map) {
    map.TiePoints = ModelTiePoints(tags.TiePoints);
    if (tags.PixelScale.size() >= 2) map.PixelScale = {tags.PixelScale[0], tags.PixelScale[1]};
    if (map.TiePoints.empty()) ReadTransformation(tags.Transformation, map);
    try {
        const TGeoKeys keys(tags);
        map.DepthUnits = DepthUnitsText(keys.Code(GeoKey::DepthUnits));
        map.Scale = Round(keys.Number(GeoKey::ChartScale));
        Calibrate(map, keys);
    } catch (const ECorvane&) {
        // The file is a plain picture.
    }
}
