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
    AngularUnits = 2054,
    ProjectedType = 3072,
    Transformation = 3075,
    LinearUnits = 3076,
    StandardParallel = 3078,
    OriginLongitude = 3080,
    FalseEasting = 3082,
    FalseNorthing = 3083,
    ScaleAtOrigin = 3092,
    DepthUnits = 47009,
    ChartScale = 47018,
    ChartTiePoints = 47023,
};

constexpr int ProjectedModel = 1;
constexpr int GeographicModel = 2;
constexpr int PixelIsArea = 1;
constexpr int PixelIsPoint = 2;
constexpr int Metres = 9001;
constexpr int DoubleParamsTag = 34736;
/// Far more than any map has; comparing each with all the others must stay quick.
constexpr std::size_t MostTiePoints = 10'000;

const std::map<int, GridDatumId> GeographicTypes = {
    {4267, GridDatumId::Nad27}, {4269, GridDatumId::Nad83}, {4326, GridDatumId::Wgs84}};
const std::map<int, double> DegreesPerUnit = {{9101, RadToDeg(1.0)}, {9102, 1}, {9103, 1.0 / 60}, {9104, 1.0 / 3600}};
const std::map<int, ProjectionType> Transformations = {
    {1, ProjectionType::TM}, {7, ProjectionType::Mercator}, {17, ProjectionType::EquidistantCylindrical}};

struct TUtmCodes {
    int First;
    int Last;
    GridDatumId Datum;
    bool South = false;
};

constexpr TUtmCodes UtmCodes[] = {{26703, 26722, GridDatumId::Nad27}, {26903, 26923, GridDatumId::Nad83},
                                  {32201, 32260, GridDatumId::Wgs72}, {32301, 32360, GridDatumId::Wgs72, true},
                                  {32601, 32660, GridDatumId::Wgs84}, {32701, 32760, GridDatumId::Wgs84, true}};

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

/// A later key overrules an earlier one.
TProjection NamedProjection(const TGeoKeys& keys) {
    ProjectionType type = ProjectionType::None;
    GridDatumId datum = GridDatumId::Wgs84;
    TProjectionParams params;
    if (const auto geographic = GeographicTypes.find(keys.Code(GeoKey::GeographicType));
        geographic != GeographicTypes.end()) {
        type = ProjectionType::EquidistantCylindrical;
        datum = geographic->second;
    }
    const int projected = keys.Code(GeoKey::ProjectedType);
    for (const TUtmCodes& codes : UtmCodes) {
        if (projected < codes.First || projected > codes.Last) continue;
        type = ProjectionType::UTM;
        datum = codes.Datum;
        params = {.Zone = projected % 100, .South = codes.South};
    }
    if (const auto named = Transformations.find(keys.Code(GeoKey::Transformation)); named != Transformations.end()) {
        type = named->second;
    }
    if (type == ProjectionType::None) throw GeoTiffError();
    return {type, params, &GridDatum(datum)};
}

/// 0 when the file names no unit that is known.
double AngularUnit(const TGeoKeys& keys) {
    const auto unit = DegreesPerUnit.find(keys.Code(GeoKey::AngularUnits));
    return unit == DegreesPerUnit.end() ? 0 : unit->second;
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
                {originX - keys.Number(GeoKey::FalseEasting) / scale, -keys.Number(GeoKey::FalseNorthing) / scale});
}

void ConvertDegreeGrid(TTiffGeoreference& map, const TGeoKeys& keys) {
    ConvertGrid(map, AngularUnit(keys));
    // These would be the metres of a projection that is not supported.
    const auto offEarth = [](const TTie& tie) { return std::abs(tie.Grid.Y) > 90 || std::abs(tie.Grid.X) > 360; };
    if (std::ranges::any_of(map.TiePoints, offEarth)) throw GeoTiffError();
}

void ConvertModelGrid(TTiffGeoreference& map, const TGeoKeys& keys, const TProjection& projection) {
    const int model = keys.Code(GeoKey::ModelType);
    const ProjectionType type = projection.GetTypeCode();
    if (model != ProjectedModel && model != GeographicModel) throw GeoTiffError();
    if (type == ProjectionType::EquidistantCylindrical) {
        ConvertDegreeGrid(map, keys);
    } else if (type == ProjectionType::Mercator && model == ProjectedModel) {
        ConvertMercatorGrid(map, keys, projection.Ellipsoid());
    } else if (type == ProjectionType::Mercator) {
        for (TTie& tie : map.TiePoints) tie.Grid = projection.LatLonToXY({tie.Grid.Y, tie.Grid.X});
        // Degrees a pixel are not constant on such a map.
        map.PixelScale = {};
    } else if (type != ProjectionType::UTM || model != ProjectedModel) {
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
    if (keys.Code(GeoKey::LinearUnits, Metres) != Metres) throw GeoTiffError();

    TProjection projection = NamedProjection(keys);
    ConvertModelGrid(map, keys, projection);
    projection.CrossesDateLine = SpansDateLine(map, projection);
    for (TTie& tie : map.TiePoints) tie.Location = projection.XYToLatLon(tie.Grid);
    if (map.TiePoints.size() > 3) {
        for (const TTie& tie : map.TiePoints) map.BorderPoints.push_back({tie.Location, tie.Pixel});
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
