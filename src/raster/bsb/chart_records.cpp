/*
 * Turns the parsed header of a raster chart into a map record with name, datum, projection,
 * calibration and border. LoadChartOrEngineRecord reads the header first, because its version
 * decides whether the chart engine gets a try; without an engine record, MakeChartRecord picks the
 * loader for a NOS or a BSB chart. Both loaders go the same way: BeginChartRecord clears what an
 * earlier load left, the projection is set, and PlaceChart adds the points, calibrates and adds
 * the border. The thresholds for the calibration are shared by the whole program through
 * KappThresholds.
 */
#include "raster/bsb/chart_records.h"

#include <map>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "raster/map_files.h"

namespace {

constexpr int UnknownProjectionHelp = 1160;
// Scales from here on are not stored. The limit lies just below 2147483647, the largest 32-bit
// integer.
constexpr double LargestScale = 2e9;

// The keys must be in upper case, since both lookups convert the chart's name first. A name that
// is absent here is drawn as equidistant cylindrical and may lead to a question to the user.
const std::map<QString, ProjectionType> ProjectionNames = {
    {"UNIVERSAL TRANSVERSE MERCATOR", ProjectionType::UTM},
    {"UTM", ProjectionType::UTM},
    {"SINUSOIDAL", ProjectionType::Sinusoidal},
    {"WAGNER IV", ProjectionType::WagnerIV},
    {"EQUIRECTANGULAR", ProjectionType::EquidistantCylindrical},
    {"SWISS GRID", ProjectionType::Swiss},
    {"FINNISH GRID", ProjectionType::FinnKKJ},
    {"SWEDISH GRID", ProjectionType::Swedish},
    {"GAUSS KRUGER", ProjectionType::GaussKruger},
    {"MERCATOR", ProjectionType::Mercator},
    {"MERCATOR SPHERICAL", ProjectionType::MercatorSphere},
    {"POLYCONIC", ProjectionType::Polyconic},
    {"LAMBERT CONFORMAL CONIC", ProjectionType::Lambert},
    {"ALBERS", ProjectionType::Albers},
    {"ALBERS SPHERICAL", ProjectionType::AlbersSphere},
    {"CASSINI", ProjectionType::Cassini},
    {"LAMBERT AZIMUTHAL SPHERICAL", ProjectionType::LambertAzimuthalSpherical},
    {"GNOMONIC", ProjectionType::Gnomonic},
    {"BONNE", ProjectionType::Bonne},
    {"TRANSVERSE MERCATOR", ProjectionType::TM},
};

/// The first charts counted longitudes westwards.
double MeridianOf(const TBSBKappHeader& header) {
    // A header without a version has 0 and so counts as one of the first charts.
    constexpr double FirstSignedVersion = 1.09;
    // The negated absolute value keeps a meridian that is already negative: in version 1.0 both 75
    // and -75 give -75, while version 2.0 keeps 75 as it is.
    return header.Version < FirstSignedVersion ? -std::abs(header.ProjectionParameter) : header.ProjectionParameter;
}

/// One publisher's transverse Mercator charts may have the meridian's sign wrong, which their border shows.
double TransverseMeridianOf(const TBSBKappHeader& header) {
    const double meridian = MeridianOf(header);
    // The product is positive only when both longitudes lie on the same side of Greenwich.
    const auto onItsSide = [meridian](const TLatLong& corner) { return corner.Longitude * meridian > 0; };
    // One corner on the meridian's side is enough to keep the sign. A meridian of -9 with corners
    // from 8 to 10 has none there and becomes 9.
    const bool isWrong = header.Comment.contains("Falk-Verlag") && std::ranges::none_of(header.PolyPoints, onItsSide);
    return isWrong ? -meridian : meridian;
}

int UtmZoneOf(double meridian) {
    constexpr int ZoneWidth = 6;
    constexpr int ZoneCount = 60;
    // Meridian 9 gives 189 / 6 = 31.5, so index 31 and zone 32. The clamp keeps 180, whose index
    // would be 60, in zone 60, and values below -180 in zone 1.
    return std::clamp(Floor((meridian + 180) / ZoneWidth), 0, ZoneCount - 1) + 1;
}

TProjection ProjectionOf(const TBSBKappHeader& header) {
    using enum ProjectionType;
    const auto named = ProjectionNames.find(header.ProjectionName.toUpper());
    const ProjectionType type = named == ProjectionNames.end() ? EquidistantCylindrical : named->second;
    const auto& p = header.ProjectionParams;
    const double meridian = MeridianOf(header);
    switch (type) {
        case UTM: return {type, {.Zone = UtmZoneOf(meridian), .South = true}};
        case GaussKruger: return {type, {.Zone = Round(p[9])}};
        case Sinusoidal:
        case WagnerIV:
        case Polyconic: return {type, {.CentralMeridian = meridian}};
        case Lambert: {
            // The KNQ/ parallels step in only when P5 and P6 are both 0, which is also what absent
            // parameters leave; a single 0 is taken as a real parallel.
            const auto [first, second] = p[5] == 0 && p[6] == 0 ? header.KnqParallels : std::array{p[5], p[6]};
            return {type, {.FirstParallel = first, .SecondParallel = second}};
        }
        case Albers:
        case AlbersSphere:
            return {
                type,
                {.LatitudeOfOrigin = p[1], .CentralMeridian = meridian, .FirstParallel = p[5], .SecondParallel = p[6]}};
        case Cassini:
        case LambertAzimuthalSpherical:
        case Gnomonic:
        case Bonne: return {type, {.LatitudeOfOrigin = p[1], .CentralMeridian = meridian}};
        case TM:
            // An absent P2 reads as 0, which would shrink the chart to a point, so it becomes a
            // scale factor of 1. Northing comes before easting in the header: P3, then P4.
            return {type,
                    {.LatitudeOfOrigin = p[1],
                     .CentralMeridian = TransverseMeridianOf(header),
                     .ScaleFactor = p[2] == 0 ? 1 : p[2],
                     .FalseEasting = p[4],
                     .FalseNorthing = p[3]}};
        // These types take nothing from the header, and names that are not in the table end here
        // too.
        default: return TProjection(type);
    }
}

void ConfirmDoubtfulProjection(const TBSBKappHeader& header) {
    const QString text = Format(
        Translate("G01100", "%s:\r\nUnrecognized projection: %s\r\nEquidistant Cylindrical projection will be used"),
        header.ChartName, header.ProjectionName);
    // Anything but OK counts as a refusal. The caller asks before it changes the record, so a
    // refusal leaves the record as it was.
    if (ShowMessageBox(text, MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel, UnknownProjectionHelp) !=
        QMessageBox::Ok) {
        throw ECorvane(Translate("G01110", "Invalid Projection"));
    }
}

void BeginChartRecord(TCvnMapInfo& record, const QString& path, const QString& name, const QString& datumName) {
    record.FileName = path;
    record.Name = name.isEmpty() ? BaseNameOf(path) : name;
    record.ExtraFlag = false;
    record.ExtraValue = 0;
    // The whole datum is replaced, so that a reloaded record does not keep its former shift.
    record.Datum = {};
    record.Datum.Name = datumName;
}

/// The points are on `datum`.
void PlaceChart(TCvnMapInfo& record, const std::vector<TRefPoint>& points, const TLatLongArray& border,
                const TDatum& datum, const TCalibration& blank) {
    // A reload passes a record that is already filled, and its old points would otherwise mix with
    // the new ones.
    record.RefPoints.clear();
    record.BorderPolygon.clear();
    for (const TRefPoint& point : points) {
        const TLatLong location = datum.ToWGS84(point.Location);
        record.RefPoints.push_back({location.Latitude, location.Longitude, Round(point.Pixel.X), Round(point.Pixel.Y)});
    }
    // The calibration needs all points in the record, so it comes after the loop.
    record.CalibrateFromRefPoints(blank);
    for (const TLatLong& corner : border) record.AddBorderLocation(datum.ToWGS84(corner));
    record.ComputeResolution();
}

}  // namespace

TKappThresholds& KappThresholds() {
    // Made at the first call and handed out by reference, so a change counts for the charts placed
    // after it.
    static TKappThresholds thresholds;
    return thresholds;
}

TCalibration BlankChartCalibration() {
    const auto [linear, quadratic, cubic] = KappThresholds();
    TCalibration blank;
    // Each order is tested by itself: with 4, 0 and 0 only the linear minimum changes.
    if (linear > 0) blank.LinearMinPoints = linear;
    if (quadratic > 0) blank.QuadraticMinPoints = quadratic;
    if (cubic > 0) blank.CubicMinPoints = cubic;
    return blank;
}

bool HasDoubtfulProjection(const TBSBKappHeader& header) {
    const QStringList polynomials{header.WpxCoefficients, header.WpyCoefficients, header.PwxCoefficients,
                                  header.PwyCoefficients};
    // One empty polynomial of the four is enough to count as having none. NOS charts are exempt,
    // as their loader chooses the projection itself.
    return !header.GeoReader && !ProjectionNames.contains(header.ProjectionName.toUpper()) &&
           polynomials.contains(QString());
}

void LoadFromBsbHeader(TCvnMapInfo& record, const TBSBKappHeader& header) {
    if (HasDoubtfulProjection(header)) ConfirmDoubtfulProjection(header);
    BeginChartRecord(record, header.FileName, header.ChartName, header.DatumName);
    record.CrossesDateLine = header.CphValue > 0;
    record.InfoText = record.ChartNumber = header.ChartNumber;
    record.RightsNotice = header.Comment;
    record.EditionDate = header.EditionDate;
    record.SoundingsUnits = header.DepthUnits;
    // The header's shift leads from the chart's datum to WGS84 and is already added to its points;
    // the record's datum takes it with the opposite sign.
    record.Datum.SetLatLonShift({-header.DatumShiftLat, -header.DatumShiftLon});
    // A larger scale leaves the record's former value.
    if (header.Scale < LargestScale) record.Scale = Round(header.Scale);
    record.SetProjection(ProjectionOf(header));

    const bool isSwiss = record.Projection()->GetTypeCode() == ProjectionType::Swiss;
    // This replaces the name and the shift set above. Swiss points are then converted from this
    // datum, while the points of other charts already carry their shift.
    if (isSwiss) record.Datum = GridDatum(GridDatumId::Ch1903);
    PlaceChart(record, header.RefPoints, header.PolyPoints, isSwiss ? record.Datum : DefaultDatum(),
               BlankChartCalibration());
}

void LoadFromNosChart(TCvnMapInfo& record, const TSoftChartGeo& chart) {
    if (!chart.FirstSection()) throw ECorvane("Invalid NOS file");
    const TSoftChartSection& section = *chart.FirstSection();
    BeginChartRecord(record, chart.FileName, section.Name, section.Datum);
    // A left edge at 170 and a right edge at -170 cross the date line. Longitudes counted on past
    // 180, such as 170 to 190, do not set the flag.
    record.CrossesDateLine = std::abs(section.ULLongitude) <= 180 && std::abs(section.LRLongitude) <= 180 &&
                             section.ULLongitude > section.LRLongitude;
    record.InfoText = record.ChartNumber = {};
    record.RightsNotice = section.GetComment();
    record.EditionDate = 0;
    record.SoundingsUnits = section.DepthUnits;
    record.Scale = section.Scale;

    TProjection projection(section.Projection.toUpper() == "MERCATOR" ? ProjectionType::Mercator
                                                                      : ProjectionType::EquidistantCylindrical);
    // The projection can have the flag without the record, when the section has a longitude offset
    // of more than one degree.
    projection.CrossesDateLine = record.CrossesDateLine || std::abs(section.LongitudeOffset) > 1;
    record.SetProjection(projection);
    // The empty calibration keeps its own minimums, so KappThresholds has no effect on NOS charts.
    PlaceChart(record, section.Points, section.Vertices, DefaultDatum(), {});
}

std::optional<TCvnMapInfo> MakeChartRecord(const TBSBKappHeader& header) {
    TCvnMapInfo record;
    // This test comes first, since a GEO chart keeps its points in its section and not in the
    // header's RefPoints.
    if (header.GeoReader) {
        LoadFromNosChart(record, *header.GeoReader);
    } else if (!header.RefPoints.empty()) {
        LoadFromBsbHeader(record, header);
    } else {
        return std::nullopt;
    }
    return record;
}

bool GoesToChartEngine(const QString& path, double version) {
    constexpr double FirstEngineVersion = 2;
    constexpr double FirstEngineOnlyVersion = 4;
    // The switch matters only for versions from 2 to below 4: version 3 follows it, version 4 goes
    // to the engine even when it is off.
    if (HasExtension(path, ".cap") || version >= FirstEngineOnlyVersion) return true;
    return ChartEngineForBsb.Get() && !HasExtension(path, ".geo") && version >= FirstEngineVersion;
}

std::optional<TCvnMapInfo> LoadChartOrEngineRecord(const QString& path, const TRecordLoader& loadThroughEngine) {
    TBSBKappHeader header;
    // Outside the try block, so a fault in the header itself reaches the caller and the engine is
    // not asked.
    header.LoadFromFile(path);
    if (loadThroughEngine && GoesToChartEngine(path, header.Version)) {
        try {
            // An empty result is no error; it falls through to the chart's own header, as a
            // failure does.
            if (auto record = loadThroughEngine(path)) {
                record->SoundingsUnits = header.DepthUnits;
                return record;
            }
        } catch (const ECancelled&) {
            // Cancelling must end the load; the handler below would go on with the chart's own
            // header instead.
            throw;
        } catch (const ECorvane&) {
            // Without the engine, or with one that cannot read the chart, the chart's own header places it.
        }
    }
    return MakeChartRecord(header);
}

void ReloadChartRecord(TCvnMapInfo& record) {
    TBSBKappHeader header;
    // The file is read in full before the record is touched, so a missing or faulty file leaves
    // the old record intact. A doubtful projection is asked about again.
    header.LoadFromFile(RequireMapFile(record.FileName));
    LoadFromBsbHeader(record, header);
}
