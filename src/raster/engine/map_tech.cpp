/*
 * Describes, places and draws maps through three outside engines, chosen by the file's name: a
 * chart library, an ECW renderer and a raster image library. Opening gathers size, border, datum,
 * projection and calibration into one description, which is also what the stored record holds.
 * Conversions ask the engine that is open and otherwise fall back on the description's
 * calibration. A chart is closed again once it is described, so EnsureChartOpen must run before
 * its tiles are read. SdkLock guards the chart handle and header; EcwLock guards ECW drawing and
 * coordinate conversion.
 */
#include "raster/engine/map_tech.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>

#include "core/graphics/pcx.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "geodesy/calibration/quad_geo.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "maprecord/calibration_file.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "raster/component_pixels.h"
#include "raster/ecw/ecw_api.h"
#include "raster/engine/chart_sdk_binding.h"
#include "raster/engine/ecw_renderer.h"
#include "raster/map_files.h"

namespace {

// Written first in a record. The reader takes the info text from version 2 on, the sounding units
// from 3 and the datum name from 4.
constexpr std::int32_t EngineRecordVersion = 4;
// A record of this length or less gives a plain engine in ForRecord, and LoadFromString ignores
// it.
constexpr qsizetype ShortestRecord = 52;
constexpr int DayKind = 0;
constexpr int DuskKind = 2;
constexpr int NightKind = 3;

/// What the image's header names, in capitals; empty when the renderer does not say.
QString EcwInfo(EcwView* view, EcwInfoKind kind) {
    char text[256] = {};
    if (EcwRenderer().GetInfo(view, kind, text, sizeof text) != 0) return {};
    // Ends the text whatever the renderer wrote, so that the conversion cannot read past the
    // buffer.
    text[sizeof text - 1] = 0;
    return QString::fromLatin1(text).trimmed().toUpper();
}

/// The program's own projection for the name of an image's projection: none for "GEODETIC", whose world coordinates
/// are degrees, and the zone of UTM for "NUTMzz" and "SUTMzz". Nothing for a name that it does not know.
std::optional<std::optional<TProjection>> ProjectionOfEcwName(const QString& name) {
    // The outer optional says whether the name is known, the inner one whether there is a
    // projection. Degrees therefore give a filled outer one with an empty one inside.
    if (name == "GEODETIC") return std::optional<TProjection>();
    static const QRegularExpression Utm("^([NS])UTM(\\d{1,2})$");
    const QRegularExpressionMatch utm = Utm.match(name);
    // "NUTM32" passes as zone 32 north and "SUTM5" as zone 5 south; "NUTM61" fits the pattern but
    // fails the range.
    if (!utm.hasMatch() || utm.captured(2).toInt() < 1 || utm.captured(2).toInt() > 60) return {};
    return TProjection(ProjectionType::UTM, {.Zone = utm.captured(2).toInt(), .South = utm.captured(1) == "S"});
}

/// The program's datum for the name of an image's datum; null for a name that it does not know.
const TDatum* DatumOfEcwName(const QString& name) {
    static const QHash<QString, QString> Names{{"ED50", "European 1950 (Mean)"}, {"ED79", "European 1979"}};
    // A name that is not in the table is looked up unchanged.
    return TTiffTFW::DatumOfName(Names.value(name, name));
}

/// Metres a world unit of the image; nothing for units that it does not know.
std::optional<double> MetresOfEcwUnits(const QString& units, bool degrees) {
    // Degrees need no scaling, hence the 1. A linear unit contradicts a degree image and gives
    // nothing.
    if (degrees) return units.isEmpty() || units == "DEGREES" ? std::optional(1.0) : std::nullopt;
    if (units.isEmpty() || units == "METERS" || units == "METRES") return 1.0;
    if (units == "FEET") return 0.3048;
    // The US survey foot is about 0.3048006 m. Taking it for the foot of 0.3048 m would shift a
    // 500 000 m easting by about 1 m.
    if (units == "US_SURVEY_FEET") return 1200.0 / 3937.0;
    return {};
}

QString Text(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

bool IsPcxHeaderFile(const QString& path) {
    return HasExtension(path, ".hdr");
}

/// "MM/DD/YYYY"; anything else gives nothing.
std::optional<TDateTime> ParseEditionDate(const QString& text) {
    if (text.size() != 10) return {};
    // "03/15/2001" is cut by position into 2001, 3 and 15. Text that is not a number becomes 0,
    // which makes the date invalid.
    const QDate date(text.mid(6, 4).toInt(), text.left(2).toInt(), text.mid(3, 2).toInt());
    if (!date.isValid()) return {};
    return ToDateTime(date);
}

QString MakeInfoText(const QString& path, const MtChartHeader& header, int scale) {
    static constexpr TText Labels[] = {TText{"G06520", "File Name:"}, TText{"G06530", "Name:"},
                                       TText{"G06540", "Copyright:"}, TText{"G06550", "Scale:"},
                                       TText{"G06560", "Pixel Res:"}, TText{"G06570", "Projection:"},
                                       TText{"G06580", "Datum:"},     TText{"G06590", "Sounding Units:"},
                                       TText{"G06600", "Key Words:"}, TText{"G06610", "Notes:"}};
    qsizetype width = 0;
    // The width is taken over all ten labels, also the four that are not written below, so the
    // values line up in one column.
    for (const TText& line : Labels) width = std::max(width, Translate(line).size());
    const auto line = [&](int index, const QString& value) {
        return Translate(Labels[index]).leftJustified(width) + ' ' + value;
    };
    return QStringList{
        line(0, FileNameOf(path)),       line(1, Text(header.ChartName1) + ' ' + Text(header.ChartName2)),
        line(3, FormatScale(scale)),     line(5, Text(header.ProjectionName)),
        line(6, Text(header.DatumName)), line(7, Text(header.SoundingUnits))}
        .join("\r\n");
}

QList<QRgb> ReadPalette(std::int32_t chart, int kind) {
    std::uint32_t colours[256] = {};
    return OpaqueColours(colours, ChartSdk().GetPalette(chart, kind, colours));
}

// Gives a null image for a tile without pixels, without an area or with rows that do not fit its
// stride.
QImage TileImage(const MtTile& tile) {
    if (tile.Width <= 0 || tile.Height <= 0 || !tile.Pixels) return {};
    const bool indexed = tile.BitCount <= 8;
    const qsizetype rowBytes = indexed ? tile.Width : qsizetype{tile.Width} * 4;
    // With a stride shorter than a row, copying the last row would read past the end of the tile.
    if (tile.Stride < rowBytes) return {};
    QImage image(tile.Width, tile.Height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < tile.Height; ++y) {
        // QImage pads its rows to 4 bytes, so an indexed tile 250 wide takes 252 a row, while the
        // library has its own stride. The rows are therefore copied one at a time.
        std::memcpy(image.scanLine(y), tile.Pixels + qsizetype{y} * tile.Stride, rowBytes);
    }
    if (indexed) {
        QList<QRgb> colours = OpaqueColours(tile.Colours, tile.ColourCount);
        // Filled up with white to 256 entries, so that each value a pixel byte can hold has a
        // colour.
        colours.resize(256, qRgb(255, 255, 255));
        image.setColorTable(colours);
    }
    return image;
}

// Raster images are drawn by area, so this side is the program's own choice of how ReadTile cuts
// them.
constexpr int RasterTileSide = 256;
/// Pixels a side; an engine that says more is not believed.
constexpr int LargestRasterSide = 1 << 22;

std::function<TRasterImageLibrary&()>& RasterImageLibrarySlot(TRasterImageEngine engine) {
    // Local to the function, so the slots exist even when an engine is registered during static
    // initialisation.
    static std::function<TRasterImageLibrary&()> libraries[2];
    return libraries[engine == TRasterImageEngine::Older ? 1 : 0];
}

bool IsRestorableProjection(int code) {
    // The gaps are 29, 34, 35, 37 and 38. LoadFromString replaces these, and codes above 41, with
    // Mercator.
    return (code >= 0 && code <= 28) || (code >= 30 && code <= 33) || code == 36 || (code >= 39 && code <= 41);
}

/// Ties the border's pixels to their positions in the projection.
void CalibrateByBorder(TMapTechDescription& d) {
    // The projection is dereferenced here, so callers set it, and fill the border, before they
    // call.
    TCalibration calibration;
    calibration.SetProjection(&*d.Projection);
    for (const TRefPoint& point : d.Border)
        calibration.AddTiePoint({d.Projection->LatLonToXY(point.Location), point.Pixel});
    calibration.Calibrate();
    d.Calibration = std::move(calibration);
}

/// Opens a chart in the chart library. A handle that comes without a header is closed at once, so that no chart is left
/// open that nothing closes.
bool OpenChart(const TChartSdk& sdk, const QString& path, std::int32_t& chart, const MtChartHeader*& header) {
    chart = 0;
    header = nullptr;
    const bool opened = sdk.GetHeaderAndOpen(path.toUtf8().constData(), &chart, &header, 1) >= 0;
    if (opened && header) return true;
    if (opened) sdk.Close(chart);
    // Cleared on failure, since a non-null header is what the other methods take for an open
    // chart.
    chart = 0;
    header = nullptr;
    return false;
}

}  // namespace

void SetRasterImageLibrary(TRasterImageEngine engine, std::function<TRasterImageLibrary&()> library) {
    // Keeps a function instead of the library itself, so nothing is loaded until an image needs
    // the engine.
    RasterImageLibrarySlot(engine) = std::move(library);
}

TRasterImageLibrary& RasterImageLibrary(TRasterImageEngine engine) {
    const auto& library = RasterImageLibrarySlot(engine);
    // An engine that was not registered counts as a missing component, which LoadFromString
    // answers by keeping the stored description.
    if (!library) throw EMissingComponent(engine == TRasterImageEngine::Older ? "vmi2710" : "vmi");
    return library();
}

bool IsRasterImageFile(const QString& path) {
    // Goes by the name alone, so it also answers for a stored name whose file is absent.
    return HasExtension(path, ".gvg") || FileNameOf(path).compare("IK3D.INI", Qt::CaseInsensitive) == 0 ||
           IsOlderRasterIndex(path);
}

bool IsOlderRasterIndex(const QString& path) {
    return FileNameOf(path).compare("NORM.INI", Qt::CaseInsensitive) == 0;
}

TMapTech::~TMapTech() {
    // The chart and raster handles are plain numbers, which nothing else would release.
    Close();
}

std::unique_ptr<TMapTech> TMapTech::ForFile(const QString& fileName) {
    // The older index has an engine class of its own; charts, ECW images and the other raster
    // images share the base class.
    if (IsOlderRasterIndex(fileName)) return std::make_unique<TMapTech2710>();
    return std::make_unique<TMapTech>();
}

std::unique_ptr<TMapTech> TMapTech::ForRecord(const QByteArray& record) {
    if (record.size() <= ShortestRecord) return std::make_unique<TMapTech>();
    try {
        ByteReader in(record);
        // Version, width and height take 12 bytes, the meridian and the scale 4 each and the date
        // 8: 28 bytes before the border count. A border point is four doubles, 32 bytes.
        in.Skip(28);
        const std::size_t count = in.CheckCount(in.I32(), 32);
        in.Skip(count * 32);
        return ForFile(in.Text32());
    } catch (const ECorvane&) {
        // A damaged record is refused by the engine that reads it.
        return std::make_unique<TMapTech>();
    }
}

std::unique_ptr<TMapEngine> TMapTech::Clone() const {
    auto copy = ForFile(description_.FileName);
    // Copying through the stored form gives the copy handles of its own. An ECW or raster image is
    // opened again by the load, a chart not before EnsureChartOpen.
    copy->LoadFromString(SaveToString());
    return copy;
}

void TMapTech::Reopen() {
    Open(description_.FileName);
}

void TMapTech::Release() {
    // Of the description, Release empties the file name alone. The edition date survives, and
    // Describe carries it over when the new chart has no readable one.
    Close();
    ecwPlace_.reset();
    ecwWorld_.reset();
    dayColours_.clear();
    duskColours_.clear();
    nightColours_.clear();
    pcxTiles_ = false;
    rasterInfoNote_.clear();
    description_.FileName.clear();
}

void TMapTech::Open(const QString& fileName) {
    // The name may be the engine's own, which the release empties.
    const QString requested = fileName;
    Release();
    // Stays false until an engine has accepted the file, so an exception below leaves the map
    // unloaded.
    loaded_ = false;
    // These two kinds branch off before the chart library is bound, so they open on a system that
    // does not have it.
    if (HasExtension(requested, ".ecw")) return OpenEcw(requested);
    if (IsRasterImageFile(requested)) return OpenRaster(requested);
    // Held from opening to closing. The mutex is recursive, since Close locks it again on this
    // thread.
    const std::lock_guard lock(SdkLock());
    const TChartSdk& sdk = ChartSdk();
    const QString path = FindPath(requested).value_or(requested);
    if (!OpenChart(sdk, path, chart_, header_)) {
        throw EMapTech(Translate("Engine.OpenFailed", "Error opening chart") + ": " + path);
    }
    description_.FileName = path;
    loaded_ = true;
    ReadPalettes();
    // A chart that accepts neither mode causes no exception; the map just ends up not loaded.
    if (!SetReferenceMode()) {
        Close();
        loaded_ = false;
        return;
    }
    // Must come before Close: the header and its texts belong to the library and end with the
    // chart.
    Describe(path);
    Close();
}

void TMapTech::Describe(const QString& path) {
    const MtChartHeader& header = *header_;
    // Built aside and moved in at the end, so an exception on the way leaves the former
    // description whole.
    TMapTechDescription d;
    d.FileName = path;
    d.Title = Text(header.ChartName2).isEmpty() ? Text(header.AltTitle) : Text(header.ChartName2);
    d.Width = header.Width;
    d.Height = header.Height;
    d.Scale = header.Scale;
    d.CentralMeridian = header.CentralMeridian;
    d.EditionDate = description_.EditionDate;
    if (const TDatum* datum = DatumRegistry().FindByChartCode(header.DatumCode)) d.Datum = *datum;
    // The count comes from the chart, so it is held between 0 and 65535, and a null border counts
    // as no points.
    const int count = header.Border ? std::clamp(header.BorderCount, 0, 65535) : 0;
    for (int i = 0; i < count; ++i) {
        const MtBorderPoint& point = header.Border[i];
        d.Border.push_back({{point.Latitude, point.Longitude}, {point.PixelX, point.PixelY}});
    }
    const QString date = Text(header.EditionDate).size() == 10 ? Text(header.EditionDate) : Text(header.AltEditionDate);
    if (const auto parsed = ParseEditionDate(date)) d.EditionDate = *parsed;
    // The two picture kinds keep no projection or calibration, so once the chart is closed their
    // conversions throw.
    if (header.Kind != FirstPictureKind && header.Kind != FirstPictureKind + 1) {
        // Mercator is used whatever projection the header names. It serves while the chart is
        // closed; an open chart converts through the library.
        d.Projection = TProjection(ProjectionType::Mercator, {.CentralMeridian = d.CentralMeridian});
        CalibrateByBorder(d);
    }
    d.SoundingUnits = Text(header.SoundingUnits);
    d.InfoText = MakeInfoText(path, header, d.Scale);
    description_ = std::move(d);
}

bool TMapTech::IsEcwImage() const {
    return HasExtension(description_.FileName, ".ecw");
}

// Tries three placements in turn: the image's own header, the points of a calibration record, and
// the projection of a ".jpr" file. On success exactly one of `ecwPlace_` and `ecwWorld_` is set.
bool TMapTech::OpenEcwView(const QString& path) {
    const TEcwRenderer& renderer = EcwRenderer();
    QSize size;
    EcwView* view = renderer.Open(path.toUtf8().constData(), &size.rwidth(), &size.rheight());
    if (!view || size.isEmpty()) {
        // Closed by hand, as `ecw_` does not own the view yet.
        if (view) renderer.Close(view);
        return false;
    }
    // Set before ImageWorld runs, which reads the header through it.
    ecw_.reset(view, renderer.Close);
    ecwPlace_.reset();
    ecwWorld_ = ImageWorld();
    if (!ecwWorld_) {
        try {
            ecwPlace_ = LoadJprRecord(path, [size] { return size; });
        } catch (const ECorvane&) {
            // A damaged calibration places nothing by its points.
        }
        // OpenEcw dereferences the projection and copies the calibration without asking, so a
        // record that lacks either is dropped here.
        if (ecwPlace_ && (!ecwPlace_->Projection() || !ecwPlace_->Calibration.IsValid())) ecwPlace_.reset();
        if (!ecwPlace_) ecwWorld_ = JprWorld(path);
    }
    if (!ecwPlace_ && !ecwWorld_) {
        // Closed again, so that a set `ecw_` stands for an image that can be both drawn and
        // placed.
        ecw_.reset();
        return false;
    }
    description_.Width = size.width();
    description_.Height = size.height();
    return true;
}

std::optional<TMapTech::TEcwWorld> TMapTech::ImageWorld() const {
    const QString projection = EcwInfo(ecw_.get(), EcwProjection);
    // Tested before the component is asked, so an image without a map projection goes on to its
    // calibration files.
    if (projection.isEmpty() || projection == "LOCAL" || projection == "RAW") return {};
    if (const auto world = ComponentWorld()) return world;
    const auto grid = ProjectionOfEcwName(projection);
    const TDatum* datum = DatumOfEcwName(EcwInfo(ecw_.get(), EcwDatum));
    if (!grid || !datum) return {};
    // An empty grid means that the world coordinates are degrees, which decides the units that are
    // accepted.
    const auto metres = MetresOfEcwUnits(EcwInfo(ecw_.get(), EcwUnits), !grid->has_value());
    if (!metres) return {};
    const TEcwWorld world{.Mode = TEcwGeoMode::ImageProjection, .Grid = *grid, .Metres = *metres, .Datum = *datum};
    // The image's own coordinates must give a position on the earth.
    try {
        const TLatLong corner = WorldToLatLon(world, EcwDatasetToWorld(ecw_.get(), {0, 0}));
        // Written as a negated comparison so that NaN is refused too. The limit lets longitudes
        // counted from 0 to 360 pass.
        if (!(std::abs(corner.Latitude) <= 360 && std::abs(corner.Longitude) <= 360)) return {};
    } catch (const ECorvane&) {
        return {};
    }
    return world;
}

/// The component's own conversion serves whatever projection it knows, when the corner it gives is on the earth.
std::optional<TMapTech::TEcwWorld> TMapTech::ComponentWorld() const {
    const TEcwRenderer& renderer = EcwRenderer();
    // Both directions are required, as one alone could not serve pixel to position and back.
    if (!renderer.WorldToLatLong || !renderer.LatLongToWorld) return {};
    const TEcwWorld world{.Mode = TEcwGeoMode::ImageProjection, .Datum = Wgs84Datum(), .ThroughComponent = true};
    try {
        // Asked before the lock is taken, because EcwDatasetToWorld takes the same mutex itself.
        const TDoublePoint corner = EcwDatasetToWorld(ecw_.get(), {0, 0});
        TLatLong location;
        const std::lock_guard lock(EcwLock());
        if (renderer.WorldToLatLong(ecw_.get(), corner.X, corner.Y, &location.Latitude, &location.Longitude) != 0) {
            return {};
        }
        if (!(std::abs(location.Latitude) <= 360 && std::abs(location.Longitude) <= 360)) return {};
    } catch (const ECorvane&) {
        return {};
    }
    return world;
}

std::optional<TMapTech::TEcwWorld> TMapTech::JprWorld(const QString& path) {
    const auto file = FindCompanion(path, ".jpr");
    if (!file) return {};
    TTiffTFW jpr;
    try {
        jpr.LoadFromJprFile(*file);
    } catch (const ECorvane&) {
        return {};
    }
    const auto projection = jpr.CreateProjection();
    if (!jpr.Valid || !projection) return {};
    // The file gives the projection and datum only. The step between pixels and world coordinates
    // stays with the renderer.
    return TEcwWorld{.Mode = TEcwGeoMode::JprProjection, .Grid = *projection, .Datum = jpr.Datum};
}

TDoublePoint TMapTech::EcwDatasetToWorld(EcwView* view, const TDoublePoint& pixel) {
    TDoublePoint world;
    // Callers must not hold EcwLock here: a std::mutex cannot be locked twice by one thread.
    const std::lock_guard lock(EcwLock());
    if (EcwRenderer().DatasetToWorld(view, pixel.X, pixel.Y, &world.X, &world.Y) != 0) {
        throw EMapTech("The image cannot place this pixel");
    }
    return world;
}

TLatLong TMapTech::WorldToLatLon(const TEcwWorld& world, const TDoublePoint& point) {
    // Scales to metres, leaves the grid, then shifts the datum. An easting of 1 640 420 feet times
    // 0.3048 is about 500 000 m, the central meridian of a UTM zone. Without a grid, X is the
    // longitude and Y the latitude.
    const TLatLong onDatum = world.Grid ? world.Grid->XYToLatLon({point.X * world.Metres, point.Y * world.Metres})
                                        : TLatLong{point.Y, point.X};
    return world.Datum.ToWGS84(onDatum);
}

TLatLong TMapTech::EcwPixelToLatLon(const TDoublePoint& pixel) const {
    // With the projection of a ".jpr" file the pixel is first rounded to a whole one: (10.6, 3.2)
    // becomes (11, 3).
    const TDoublePoint at =
        ecwWorld_->Mode == TEcwGeoMode::JprProjection ? TDoublePoint{std::round(pixel.X), std::round(pixel.Y)} : pixel;
    const TDoublePoint world = EcwDatasetToWorld(ecw_.get(), at);
    // The component gives WGS84 itself, so just the program's own route needs the grid and the
    // datum shift.
    if (!ecwWorld_->ThroughComponent) return WorldToLatLon(*ecwWorld_, world);
    TLatLong location;
    const std::lock_guard lock(EcwLock());
    if (EcwRenderer().WorldToLatLong(ecw_.get(), world.X, world.Y, &location.Latitude, &location.Longitude) != 0) {
        throw EMapTech("The image cannot place this pixel");
    }
    return location;
}

TDoublePoint TMapTech::EcwLatLonToPixel(const TLatLong& location) const {
    const TLatLong onDatum = ecwWorld_->Datum.FromWGS84(location);
    // Starts as degrees on the image's datum and stays so when there is neither a component
    // conversion nor a grid.
    TDoublePoint world{onDatum.Longitude, onDatum.Latitude};
    if (ecwWorld_->ThroughComponent) {
        // Ends with this block, before the same mutex is locked again for the last step.
        const std::lock_guard lock(EcwLock());
        if (EcwRenderer().LatLongToWorld(ecw_.get(), location.Latitude, location.Longitude, &world.X, &world.Y) != 0) {
            throw EMapTech("The image cannot place this position");
        }
    } else if (ecwWorld_->Grid) {
        const TDoublePoint grid = ecwWorld_->Grid->LatLonToXY(onDatum);
        // The reverse of the scaling in WorldToLatLon: 500 000 m divided by 0.3048 is about 1 640
        // 420 feet.
        world = {grid.X / ecwWorld_->Metres, grid.Y / ecwWorld_->Metres};
    }
    TDoublePoint pixel;
    const std::lock_guard lock(EcwLock());
    if (EcwRenderer().WorldToDataset(ecw_.get(), world.X, world.Y, &pixel.X, &pixel.Y) != 0) {
        throw EMapTech("The image cannot place this position");
    }
    return pixel;
}

void TMapTech::OpenEcw(const QString& path) {
    const QString file = FindPath(path).value_or(path);
    // An image that cannot be opened or placed is left unloaded without an exception; a missing
    // renderer does throw.
    if (!OpenEcwView(file)) return;
    TMapTechDescription d;
    d.FileName = file;
    d.Title = BaseNameOf(file);
    // OpenEcwView has put the size into the old description, from where it is carried over.
    d.Width = description_.Width;
    d.Height = description_.Height;
    // The image has no border of its own, so its corners serve, placed by whichever placement was
    // found.
    for (const QPoint corner : CornerPixels({d.Width, d.Height})) {
        const TLatLong place =
            ecwPlace_ ? ecwPlace_->PixelToLatLon(corner) : EcwPixelToLatLon(PointToDoublePoint(corner));
        d.Border.push_back({place, PointToDoublePoint(corner)});
    }
    if (ecwPlace_) {
        d.Datum = ecwPlace_->Datum;
        d.Projection = *ecwPlace_->Projection();
        d.Calibration = ecwPlace_->Calibration;
    } else {
        d.Datum = ecwWorld_->Datum;
        // Stands in for the renderer when it is not there to ask.
        d.Projection = ecwWorld_->Grid.value_or(TProjection(ProjectionType::Mercator));
        // Ties the corners just collected, so the border has to be complete by now.
        CalibrateByBorder(d);
    }
    d.CentralMeridian = d.Projection->GetCentralMeridian();
    description_ = std::move(d);
    loaded_ = true;
}

void TMapTech::OpenRasterImage(const QString& path) {
    // Opening over an image that is still open would overwrite its numbers and leave it
    // unreleased.
    CloseRaster();
    TRasterImageLibrary& library = RasterLibrary();
    const int context = library.BeginSession();
    const int handle = library.OpenFile(context, path);
    if (handle == 0) {
        const QString error = library.LastErrorText();
        // The session is not in the members yet, so CloseRaster could not end it.
        library.EndSession(context);
        throw ECorvane(FileNameOf(path) + ": " + error);
    }
    vmiContext_ = context;
    raster_ = handle;
}

void TMapTech::OpenRaster(const QString& path) {
    const QString file = FindPath(path).value_or(path);
    // Opened first, as the texts, the size and the corner positions below are all asked of
    // `raster_`.
    OpenRasterImage(file);
    TRasterImageLibrary& library = RasterLibrary();
    TMapTechDescription d;
    d.FileName = file;
    QString note;
    if (const auto info = library.GetInfo(raster_)) {
        QStringList texts = info->Texts;
        // Brought to exactly five texts, so that the indexes below exist however many the engine
        // gave.
        texts.resize(5);
        d.InfoText = texts.join("\r\n");
        note = texts[2];
        // The fifth text is the title, or else the second; the file's base name steps in when both
        // are empty.
        d.Title = !texts[4].isEmpty() ? texts[4] : texts[1];
    }
    if (d.Title.isEmpty()) d.Title = BaseNameOf(file);
    const QRect rect = library.GetImageRect(raster_);
    // QRect's right and bottom are the last pixel, so the size is one more: a right of 1023 gives
    // a width of 1024. A right of 4 194 304 or more is refused.
    if (rect.right() + 1 <= 0 || rect.bottom() + 1 <= 0 || rect.right() >= LargestRasterSide ||
        rect.bottom() >= LargestRasterSide) {
        CloseRaster();
        throw EMapTech(FileNameOf(file) + Translate("G06840", ": Unrecognized image file"));
    }
    d.Width = rect.right() + 1;
    d.Height = rect.bottom() + 1;
    // PixelToLatLon, used for the corners, throws on a map that is not loaded and spans its grid
    // over this size, so both are set ahead of the rest.
    description_.Width = d.Width;
    description_.Height = d.Height;
    loaded_ = true;
    try {
        for (const QPoint corner : CornerPixels({d.Width, d.Height})) {
            d.Border.push_back({PixelToLatLon(PointToDoublePoint(corner)), PointToDoublePoint(corner)});
        }
    } catch (const ECorvane&) {
        // A corner without a position rejects the whole image, so the early loaded mark is taken
        // back before the exception goes on.
        loaded_ = false;
        CloseRaster();
        throw;
    }
    // The stored record converts through these when the engine is not there to ask.
    d.Projection = description_.Projection.value_or(TProjection(ProjectionType::Mercator));
    // A projection that was already in the description, such as one restored from a record, has
    // been used again here; otherwise it is Mercator.
    CalibrateByBorder(d);
    description_ = std::move(d);
    rasterInfoNote_ = note;
}

void TMapTech::CloseRaster() {
    // Both were built over this image's size and border, so they go with it.
    pixelToGeoQuad_.reset();
    geoToPixelQuad_.reset();
    if (!raster_ && !vmiContext_) return;
    // The members are zeroed before the engine is asked, so a repeated call finds nothing to
    // close, even after an exception.
    const int handle = std::exchange(raster_, 0);
    const int context = std::exchange(vmiContext_, 0);
    // The destructor passes through here, so an error of the engine must not travel further.
    try {
        TRasterImageLibrary& library = RasterLibrary();
        // The file goes before the session that it was opened in.
        if (handle) library.CloseFile(context, handle);
        library.EndSession(context);
    } catch (const ECorvane&) {
        // The engine has gone; nothing of the image is left to release.
    }
}

TDoublePoint TMapTech::RasterImageToWorld(double x, double y) const {
    // The engine takes whole pixels, so 10.5 is asked as 11. Its answer has the longitude in X and
    // the latitude in Y.
    const auto world = RasterLibrary().ImageToWorld(
        raster_, QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
    if (!world) throw EMapTech("The raster image cannot place this pixel");
    return *world;
}

TDoublePoint TMapTech::RasterWorldToImage(double worldX, double worldY) const {
    const auto pixel = RasterLibrary().WorldToImage(raster_, {worldX, worldY});
    if (!pixel) throw EMapTech("The raster image cannot place this position");
    return *pixel;
}

void TMapTech::ReadPalettes() {
    // Needs an open chart, and the callers hold SdkLock.
    dayColours_ = ReadPalette(chart_, DayKind);
    duskColours_ = ReadPalette(chart_, DuskKind);
    nightColours_ = ReadPalette(chart_, NightKind);
}

bool TMapTech::SetReferenceMode() const {
    const TChartSdk& sdk = ChartSdk();
    // Mode 0 is tried only when the chart refuses mode 1.
    return sdk.SetReferenceMode(chart_, 1) || sdk.SetReferenceMode(chart_, 0);
}

void TMapTech::EnsureChartOpen() {
    // The stored name decides the engine, so this also works after LoadFromString has restored a
    // description without opening anything.
    if (IsRasterImage()) {
        if (!raster_) OpenRasterImage(description_.FileName);
        return;
    }
    if (IsEcwImage()) {
        // Where OpenEcw passes over an image that cannot be placed, this throws.
        if (!ecw_ && !OpenEcwView(description_.FileName))
            throw EMapTech(description_.FileName + Translate("G06840", ": Unrecognized image file"));
        return;
    }
    const std::lock_guard lock(SdkLock());
    if (header_) return;
    const TChartSdk& sdk = ChartSdk();
    // Emptied before the opening, so a failure does not leave the colours of an earlier one.
    dayColours_.clear();
    duskColours_.clear();
    nightColours_.clear();
    pcxTiles_ = IsPcxHeaderFile(description_.FileName);
    if (pcxTiles_) {
        pcxBaseName_ = BaseNameOf(description_.FileName);
        // The tiles lie in a folder with the header's base name, beside the header's own folder:
        // "/maps/index/A12.hdr" leads to "/maps/A12/".
        pcxFolder_ = WithTrailingSlash(FolderOf(FolderOf(description_.FileName).chopped(1))) + pcxBaseName_ + '/';
    }
    const QString path = FindPath(description_.FileName).value_or(description_.FileName);
    if (!OpenChart(sdk, path, chart_, header_)) {
        // Kept for the message, as the next line empties the name.
        const QString failed = description_.FileName;
        description_.FileName.clear();
        loaded_ = false;
        throw EMapTech(Translate("Engine.OpenFailed", "Error opening chart") + ": " + failed);
    }
    // The chart's datum replaces the stored one; a code that the registry does not know leaves it
    // alone.
    if (const TDatum* datum = DatumRegistry().FindByChartCode(header_->DatumCode)) description_.Datum = *datum;
    ReadPalettes();
    // No exception here either: the chart is closed, and ReadTile then gives null images.
    if (!SetReferenceMode()) {
        Close();
        loaded_ = false;
    }
}

void TMapTech::Close() {
    // Handles go, while the description and the loaded mark stay, so conversions can continue
    // through the stored calibration.
    ecw_.reset();
    CloseRaster();
    const std::lock_guard lock(SdkLock());
    // Leaves before ChartSdk is called, so an object without an open chart does not load the
    // library just to close nothing.
    if (!header_) return;
    ChartSdk().Close(chart_);
    chart_ = 0;
    header_ = nullptr;
}

QSize TMapTech::TileSize() const {
    if (ecw_) return {EcwTileSide, EcwTileSide};
    if (raster_) return {RasterTileSide, RasterTileSide};
    // An invalid size tells the caller that nothing is open or that the chart states no usable
    // tile size.
    if (!header_ || header_->TileWidth <= 0 || header_->TileHeight <= 0) return {};
    return {header_->TileWidth, header_->TileHeight};
}

QString TMapTech::PcxTileFile(int column, int row) const {
    // Column 1 is "A", as 64 + 1 is its character code, and the row has at least two digits:
    // column 3, row 7 of "A12" is "A12.C07".
    return pcxFolder_ + pcxBaseName_ + '.' + QChar(64 + column) + QString::number(row).rightJustified(2, '0');
}

QImage TMapTech::RenderImageArea(const QRect& area, const QSize& size) const {
    if ((!raster_ && !ecw_) || area.isEmpty() || size.isEmpty()) return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    if (raster_) {
        // A new QImage holds undefined pixels, which would show wherever the engine draws nothing.
        image.fill(Qt::black);
        return RasterLibrary().RenderImage(raster_, image, area) ? image : QImage();
    }
    const TEcwRenderer& renderer = EcwRenderer();
    const std::lock_guard lock(EcwLock());
    if (renderer.Render(ecw_.get(), area.left(), area.top(), area.width(), area.height(), size.width(), size.height(),
                        reinterpret_cast<std::uint32_t*>(image.bits())) != 0) {
        return {};
    }
    // The renderer leaves the top byte at zero, where RGB32 expects 0xFF.
    MakeOpaque(image);
    return image;
}

QImage TMapTech::ReadTile(int column, int row) const {
    if (raster_ || ecw_) {
        const int side = raster_ ? RasterTileSide : EcwTileSide;
        // Tiles count from 1 and are cut at the image's edge. With a side of 512 and a width of
        // 1000, column 2 covers 512 to 999, which is 488 pixels; column 3 is empty and gives a
        // null image.
        const QRect area = QRect((column - 1) * side, (row - 1) * side, side, side) &
                           QRect(0, 0, description_.Width, description_.Height);
        return RenderImageArea(area, area.size());
    }
    const std::lock_guard lock(SdkLock());
    if (!header_) return {};
    if (pcxTiles_) {
        // These tiles are files of their own, so the library is not asked. One that is absent or
        // unreadable gives a null image.
        const auto file = FindPath(PcxTileFile(column, row));
        if (!file) return {};
        try {
            const QImage image = DecodePcx(ReadWholeFile(*file));
            // An indexed picture keeps its palette and others become RGB32, the same two formats
            // that TileImage makes.
            return image.format() == QImage::Format_Indexed8 ? image : image.convertToFormat(QImage::Format_RGB32);
        } catch (const ECorvane&) {
            return {};
        }
    }
    const TChartSdk& sdk = ChartSdk();
    MtTile* tile = sdk.GetTile(chart_, column, row, 1);
    if (!tile) return {};
    // The pixels are copied, so the tile can be given back at once.
    QImage image = TileImage(*tile);
    sdk.FreeTile(tile);
    return image;
}

// The stored form.

QByteArray TMapTech::SaveToString() const {
    // The order and widths of the fields are the format: LoadFromString reads them in the same
    // order, and ForRecord skips by their sizes.
    ByteWriter out;
    out.I32(EngineRecordVersion)
        .I32(description_.Width)
        .I32(description_.Height)
        .F32(static_cast<float>(description_.CentralMeridian))
        .I32(description_.Scale);
    out.F64(description_.EditionDate).I32(static_cast<std::int32_t>(description_.Border.size()));
    for (const TRefPoint& point : description_.Border) {
        // The pixel's Y goes before its X, and the reader takes them in that order.
        out.F64(point.Location.Latitude).F64(point.Location.Longitude).F64(point.Pixel.Y).F64(point.Pixel.X);
    }
    out.Text32(description_.FileName).Text32(description_.Title);
    const QByteArray calibration = description_.Calibration ? description_.Calibration->SaveToString() : QByteArray();
    // A length of zero marks a map without a calibration, and the reader then leaves it unset.
    out.U32(calibration.size()).Bytes(calibration);
    // A chart picture has no projection; Mercator stands in, which nothing converts through.
    const TProjection projection = description_.Projection.value_or(
        TProjection(ProjectionType::Mercator, {.CentralMeridian = description_.CentralMeridian}));
    const QByteArray params = projection.GetParams();
    // The stored length includes the 4 bytes of the type code: 24 bytes of parameters are written
    // as 28, and the reader subtracts 4 again.
    out.I32(static_cast<std::int32_t>(params.size() + 4)).I32(static_cast<int>(projection.GetTypeCode()) & 0x7F);
    out.Bytes(params);
    out.Text32(description_.InfoText)
        .Text32(description_.SoundingUnits)
        .Text32(description_.Datum ? description_.Datum->GetName() : QString());
    return out.Data();
}

void TMapTech::LoadFromString(const QByteArray& record) {
    if (record.size() <= ShortestRecord) return;
    ByteReader in(record);
    // Parsed aside, so a damaged record throws before the engine's own state is touched.
    TMapTechDescription d;
    const std::int32_t version = in.I32();
    d.Width = in.I32();
    d.Height = in.I32();
    d.CentralMeridian = in.F32();
    d.Scale = in.I32();
    d.EditionDate = in.F64();
    const std::size_t count = in.CheckCount(in.I32(), 32);
    for (std::size_t i = 0; i < count; ++i) {
        TRefPoint point;
        point.Location.Latitude = in.F64();
        point.Location.Longitude = in.F64();
        point.Pixel.Y = in.F64();
        point.Pixel.X = in.F64();
        d.Border.push_back(point);
    }
    d.FileName = in.Text32();
    if (d.FileName.startsWith('0')) {
        // The stored folder is replaced by the map library's; when no path can be joined there,
        // the stored name stands.
        d.FileName = JoinInside(GetMapLibraryFolder(), FileNameOf(d.FileName)).value_or(d.FileName);
    }
    d.Title = in.Text32();
    const QByteArray calibration = in.Bytes(in.CheckCount(in.U32(), 1));
    const std::int32_t paramSize = in.I32() - 4;
    const int type = in.I32() & 0x7F;
    const QByteArray params = in.Bytes(in.CheckCount(paramSize, 1));
    // A replaced code no longer equals the stored type, so the test below skips its parameters
    // too.
    const ProjectionType kind =
        IsRestorableProjection(type) ? static_cast<ProjectionType>(type) : ProjectionType::Mercator;
    TProjection projection(kind);
    // Parameters are taken only at the exact length that this projection has; otherwise its
    // defaults stay.
    if (kind == static_cast<ProjectionType>(type) && static_cast<qsizetype>(projection.ParamSize()) == params.size()) {
        projection.SetParamBlock(params);
    }
    TProjectionParams withMeridian = projection.Params();
    // The meridian from the head of the record overrides the one in the parameter block.
    withMeridian.CentralMeridian = d.CentralMeridian;
    projection.SetParams(withMeridian);
    d.Projection = projection;
    if (!calibration.isEmpty()) {
        TCalibration restored;
        restored.LoadFromString(calibration);
        d.Calibration = std::move(restored);
    }
    const auto optionalText = [&](int since) {
        // Both the version and the bytes left must allow it, so an older or shortened record gives
        // an empty text.
        return version >= since && in.Remaining() >= 4 ? in.Text32() : QString();
    };
    d.InfoText = optionalText(2);
    d.SoundingUnits = optionalText(3);
    const QString datumName = optionalText(4);
    if (!datumName.isEmpty()) {
        if (const TDatum* datum = DatumRegistry().FindDatum(datumName)) d.Datum = *datum;
    }

    // The old image is released only now that the record has been read in full.
    Close();
    ecwPlace_.reset();
    ecwWorld_.reset();
    description_ = std::move(d);
    loaded_ = true;
    if (IsRasterImage()) {
        // Read at once, as the engine has it now. Without the engine the stored description stands, and the image
        // opens when it is drawn; an image that does not open is not loaded.
        try {
            OpenRaster(description_.FileName);
        } catch (const EMissingComponent&) {
            loaded_ = true;
        } catch (const ECorvane&) {
            loaded_ = false;
        }
        return;
    }
    // A chart stays closed here; EnsureChartOpen opens it when it is needed.
    if (!IsEcwImage()) return;
    // The image is opened at once; one that is not placed is not loaded. Without the renderer the stored description
    // stands, and the image opens when it is drawn.
    try {
        // This refreshes the size and the placement; title, border and calibration stay as stored.
        loaded_ = OpenEcwView(description_.FileName);
    } catch (const EMissingComponent&) {
        loaded_ = true;
    }
}

// Geometry.

TDoublePoint TMapTech::LatLonToPixel(const TLatLong& location) const {
    // The sources are asked in a fixed order: open chart, calibration points, ECW renderer, raster
    // engine, and last the stored calibration, which works with nothing open.
    if (!loaded_) throw EMapTech("Map not loaded");
    {
        const std::lock_guard lock(SdkLock());
        if (header_) {
            // The library computes on the chart's own datum, so the shift comes first; without a
            // known datum the position goes in unchanged.
            const TLatLong onChart = description_.Datum ? description_.Datum->FromWGS84(location) : location;
            MtBorderPoint point{onChart.Latitude, onChart.Longitude, 0, 0};
            // A position that the library cannot convert gives (-1, -1) and no exception.
            if (!ChartSdk().LatLonToXY(&point, header_, 1)) return {-1, -1};
            return {point.PixelX, point.PixelY};
        }
    }
    if (ecwPlace_) return ecwPlace_->LatLonToPixel(location);
    if (ecwWorld_ && ecw_) return EcwLatLonToPixel(location);
    if (raster_) {
        if (!geoToPixelQuad_) {
            // Starts inside out, so that the border points pull the limits to themselves. Here top
            // is the lowest latitude and bottom the highest.
            double left = 180, right = -180, top = 90, bottom = -90;
            for (const TRefPoint& point : description_.Border) {
                left = std::min(left, point.Location.Longitude);
                right = std::max(right, point.Location.Longitude);
                top = std::min(top, point.Location.Latitude);
                bottom = std::max(bottom, point.Location.Latitude);
            }
            // Built on the first call and kept until CloseRaster.
            geoToPixelQuad_ = std::make_unique<TQuadGeo>(
                QRectF(QPointF(left, top), QPointF(right, bottom)), TQuadGeo::TOptions{.CentreTest = true},
                [this](const TDoublePoint& world) { return RasterWorldToImage(world.X, world.Y); });
        }
        const TDoublePoint pixel = geoToPixelQuad_->MapPoint(location.Longitude, location.Latitude);
        // The answer is a whole pixel, unlike that of the other sources.
        return {std::round(pixel.X), std::round(pixel.Y)};
    }
    if (!description_.Projection || !description_.Calibration) throw EMapTech("This map is not georeferenced");
    return description_.Calibration->XYToPixel(description_.Projection->LatLonToXY(location));
}

TLatLong TMapTech::PixelToLatLon(const TDoublePoint& pixel) const {
    if (!loaded_) throw EMapTech("Map not loaded");
    {
        const std::lock_guard lock(SdkLock());
        if (header_) {
            // The struct holds the pixel's Y before its X.
            MtBorderPoint point{0, 0, pixel.Y, pixel.X};
            // A failed conversion gives position (0, 0), so callers cannot tell it from that real
            // place.
            if (!ChartSdk().XYToLatLon(&point, header_, 1)) return {0, 0};
            const TLatLong onChart{point.Latitude, point.Longitude};
            return description_.Datum ? description_.Datum->ToWGS84(onChart) : onChart;
        }
    }
    if (ecwPlace_) return ecwPlace_->FloatPixelToLatLon(pixel);
    if (ecwWorld_ && ecw_) return EcwPixelToLatLon(pixel);
    if (raster_) {
        if (!pixelToGeoQuad_) {
            pixelToGeoQuad_ = std::make_unique<TQuadGeo>(
                QRectF(0, 0, description_.Width, description_.Height), TQuadGeo::TOptions{.IntegerPixels = true},
                [this](const TDoublePoint& image) { return RasterImageToWorld(image.X, image.Y); });
        }
        // The fraction of the pixel is dropped by rounding, as this grid was built for whole
        // pixels.
        const TDoublePoint world = pixelToGeoQuad_->MapIntPoint(
            QPoint(static_cast<int>(std::lround(pixel.X)), static_cast<int>(std::lround(pixel.Y))));
        return {world.Y, world.X};
    }
    if (!description_.Projection || !description_.Calibration) throw EMapTech("This map is not georeferenced");
    return description_.Projection->XYToLatLon(description_.Calibration->PixelFToXY(pixel));
}

bool TMapTech::ContainsLatLon(const TLatLong& location) const {
    // Tested in pixels, so the position must first be convertible; an exception from the
    // conversion passes on.
    return PixelInBorder(LatLonToPixel(location));
}

bool TMapTech::PixelInBorder(const TDoublePoint& pixel) const {
    // Counts the border's crossings to the left of the point; an odd number means inside. For the
    // square from (0, 0) to (10, 10) and the point (5, 5), only the side at x = 0 counts, so the
    // point is inside.
    const double X = pixel.X;
    const double Y = pixel.Y;
    const int n = static_cast<int>(description_.Border.size());
    // Wraps round both ends: with four points, -1 gives the last and 5 the second. An empty border
    // skips the loop and contains nothing.
    const auto at = [&](int i) { return description_.Border[((i % n) + n) % n].Pixel; };
    const auto opposite = [Y](double a, double b) { return (a < Y && b > Y) || (a > Y && b < Y); };
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        const auto [x1, y1] = at(i);
        const auto [x2, y2] = at(i + 1);
        // The points before and after the edge decide whether the border passes through the
        // point's row or just touches it.
        const double yp = at(i - 1).Y;
        const double y3 = at(i + 2).Y;
        if ((x1 > X && x2 > X) || (y1 > Y && y2 > Y) || (y1 < Y && y2 < Y)) continue;
        if (y1 == y2) {
            if (y1 != Y) continue;
            if (X >= std::min(x1, x2) && X <= std::max(x1, x2)) return true;
            // A level edge to the left is one crossing when the border comes from one side of the
            // row and leaves on the other, and none when it turns back.
            if (x1 < X && opposite(yp, y3)) inside = !inside;
            continue;
        }
        // A corner on the row is left to the edge that starts there, so it is not counted twice.
        if (y2 == Y) continue;
        if (y1 == Y) {
            if (x1 < X && opposite(yp, y2)) inside = !inside;
            continue;
        }
        // The edge is not level here, so the division holds. From (0, 0) to (10, 10) with the
        // point (8, 5), the crossing is at 5, left of 8, and counts.
        if (x1 + (x2 - x1) / (y2 - y1) * (Y - y1) < X) inside = !inside;
    }
    return inside;
}

QPoint TMapTech::GetCenterPixel() const {
    if (description_.Border.empty()) return {};
    double left = description_.Border.front().Pixel.X, right = left, top = description_.Border.front().Pixel.Y,
           bottom = top;
    for (const TRefPoint& point : description_.Border) {
        left = std::min(left, point.Pixel.X);
        right = std::max(right, point.Pixel.X);
        top = std::min(top, point.Pixel.Y);
        bottom = std::max(bottom, point.Pixel.Y);
    }
    // The middle of the border's bounding box, not its centre of gravity. The halving is in
    // integers: 0 and 1023 give 511.
    return {static_cast<int>(std::lround(left + right) / 2), static_cast<int>(std::lround(top + bottom) / 2)};
}

TRefPoint TMapTech::GetBorderRecord(int index) const {
    // An index out of range gives a default point.
    if (index < 0 || index >= GetBorderPointCount()) return {};
    return description_.Border[index];
}

void TMapTech::SetBorderRecord(int index, const TRefPoint& point) {
    // An index out of range is ignored. Only the border changes; the calibration made from it
    // stays as it was.
    if (index >= 0 && index < GetBorderPointCount()) description_.Border[index] = point;
}
