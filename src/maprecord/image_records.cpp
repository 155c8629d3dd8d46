/*
 * Fills a map record for a calibrated image from TIFF georeferencing, a JPR file or a world file.
 * Each loader checks its input before BeginImageRecord changes the record, then adds reference
 * points, fits the calibration, adds the border and computes the resolution. That order matters:
 * border pixels and border locations are converted through the fitted calibration, and the
 * resolution is measured at the middle of the border. Grid positions are turned into WGS84
 * locations on their way into RefPoints.
 */
#include "maprecord/calibration_file.h"
#include "maprecord/map_info.h"
#include "maprecord/tiff_georeference.h"
#include "platform/paths.h"

namespace {

/// Albers world files count their northings from an origin this many metres further north.
constexpr double AlbersNorthingOffset = 4'000'000;
// Serves both reference points and border corners: two of either span no area, so a shorter list
// is treated as missing.
constexpr std::size_t FewestPoints = 3;

TRefPt MakePoint(const TLatLong& location, const QPoint& pixel) {
    return {location.Latitude, location.Longitude, pixel.x(), pixel.y()};
}

/// Starts the record of an image. Grid coordinates are on the ellipsoid of the map's datum.
void BeginImageRecord(TCvnMapInfo& record, const QString& image, const QString& name, const TDatum& datum,
                      TProjection projection) {
    record.FileName = image;
    record.Name = name.isEmpty() ? BaseNameOf(image) : name;
    record.InfoText.clear();
    record.RightsNotice.clear();
    record.SoundingsUnits.clear();
    record.RefPoints.clear();
    record.BorderPolygon.clear();
    record.Datum = datum;
    // The projection came by value, so the caller's own keeps its datum. It needs the map's datum
    // here because PointAtGrid relies on it to get from the grid to WGS84.
    projection.SetDatum(datum);
    record.SetProjection(projection);
}

// For grid positions read from a file: these are on the map's datum, so the conversion includes
// the shift to WGS84. Needs the projection that BeginImageRecord sets.
TRefPt PointAtGrid(const TCvnMapInfo& record, const QPoint& pixel, const TDoublePoint& grid) {
    return MakePoint(record.Projection()->XYToWgs84(grid), pixel);
}

// For pixels of a record that is already calibrated. The calibration was fitted to WGS84 locations
// projected without a datum shift, so the way back must not shift either; hence XYToLatLon and not
// XYToWgs84.
void AddBorderPixel(TCvnMapInfo& record, const QPoint& pixel) {
    record.BorderPolygon.push_back(
        MakePoint(record.Projection()->XYToLatLon(record.Calibration.PixelToXY(pixel)), pixel));
}

/// A world file gives the centre of each pixel, while the record's pixel (0, 0) is the outer corner of the first one:
/// each point is put half a pixel up and to the left of the centre that the file gives.
void AddWorldRefPoints(TCvnMapInfo& record, const QSize& size, const TTiffTFW& world) {
    for (const QPoint pixel : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1)}) {
        const TDoublePoint centre = world.ImageToWorld(pixel.x(), pixel.y());
        // With A = 2, E = -2, no rotation terms and a first centre of (1000, 5000), the corner
        // becomes (999, 5001).
        const TDoublePoint corner{centre.X - (world.A + world.B) / 2, centre.Y - (world.D + world.E) / 2};
        record.RefPoints.push_back(PointAtGrid(record, pixel, corner));
    }
}

void AddImageBorder(TCvnMapInfo& record, const QSize& size) {
    const auto [width, height] = size;
    // These are the outer edges of the image, so the far corner is (width, height) and not the
    // last pixel.
    for (const QPoint pixel : {QPoint(0, 0), QPoint(width, 0), QPoint(width, height), QPoint(0, height)}) {
        AddBorderPixel(record, pixel);
    }
}

void PlaceByWorldFile(TCvnMapInfo& record, const QSize& size, TTiffTFW world) {
    // The world file came by value, so the shift stays local. It has to precede AddWorldRefPoints,
    // which takes its northings from F: a value of -1,500,000 becomes 2,500,000.
    if (record.Projection()->GetTypeCode() == ProjectionType::Albers) world.F += AlbersNorthingOffset;
    AddWorldRefPoints(record, size, world);
    record.CalibrateFromRefPoints();
    AddImageBorder(record, size);
    record.ComputeResolution();
}

void AddTiffRefPoints(TCvnMapInfo& record, const TTiffGeoreference& tiff) {
    // One tie point fixes the whole image only together with a pixel scale, and a scale of 0
    // counts as none. In the other cases the tie points are taken as they stand, moved from the
    // TIFF's datum to WGS84.
    if (tiff.TiePoints.size() != 1 || tiff.PixelScale.X == 0 || tiff.PixelScale.Y == 0) {
        for (const auto& tie : tiff.TiePoints) {
            record.RefPoints.push_back(MakePoint(tiff.Datum.ToWGS84(tie.Location), RoundToPixel(tie.Pixel)));
        }
        return;
    }
    const QPoint tiePixel = RoundToPixel(tiff.TiePoints.front().Pixel);
    const TDoublePoint tieGrid = tiff.TiePoints.front().Grid;
    // The right and bottom of a QRect are the last pixels inside it: an image of 1001 by 801 has
    // its bottom right at (1000, 800).
    const QRect image({0, 0}, tiff.Size);
    for (const QPoint pixel : {tiePixel, image.topRight(), image.bottomRight(), image.bottomLeft()}) {
        const QPointF away = QPointF(pixel) - tiePixel;
        // Rows count downwards and northings upwards, hence the minus. With the tie pixel (0, 0)
        // at grid (500000, 4000000) and a scale of 2, pixel (1000, 800) lies at (502000, 3998400).
        const TDoublePoint grid{tieGrid.X + away.x() * tiff.PixelScale.X, tieGrid.Y - away.y() * tiff.PixelScale.Y};
        record.RefPoints.push_back(PointAtGrid(record, pixel, grid));
    }
}

void AddTiffBorder(TCvnMapInfo& record, const TTiffGeoreference& tiff) {
    const auto [north, west, south, east] = tiff.BoundingBox;
    // A box without width or height counts as missing. Then the TIFF's own border points serve if
    // there are at least three, and otherwise the corners of the image.
    if (west != east && north != south) {
        for (const TLatLong corner : {TLatLong{north, west}, {north, east}, {south, east}, {south, west}}) {
            record.AddBorderLocation(tiff.Datum.ToWGS84(corner));
            record.BorderPolygon.back() = MakePoint(corner, record.BorderPolygon.back().Pixel());
        }
    } else if (tiff.BorderPoints.size() < FewestPoints) {
        const QRect image({0, 0}, tiff.Size);
        for (const QPoint pixel : {image.topLeft(), image.bottomLeft(), image.bottomRight(), image.topRight()}) {
            AddBorderPixel(record, pixel);
        }
    } else {
        for (const TRefPoint& point : tiff.BorderPoints) {
            record.BorderPolygon.push_back(MakePoint(tiff.Datum.ToWGS84(point.Location), RoundToPixel(point.Pixel)));
        }
    }
}

}  // namespace

// The image "a.tif" is looked up as "a.FGD". The folders are tried in the order listed and the
// first hit wins; the last one is a METADATA folder beside the image's own folder.
std::optional<QString> FindTiffMetadataFile(const QString& tiffPath) {
    const QString name = FileNameOf(ChangeExtension(tiffPath, ".FGD"));
    for (const char* folder : {"", "METADATA/", "../METADATA/"}) {
        if (auto found = FindPath(FolderOf(tiffPath) + folder + name)) return found;
    }
    return std::nullopt;
}

// The projection is the one thing that must be there. The texts and the scale are copied after
// BeginImageRecord, which would otherwise clear the texts again.
void TCvnMapInfo::LoadFromTiffFile(const TTiffGeoreference& tiff) {
    if (!tiff.Projection) throw ECalibration("Projection not available");
    BeginImageRecord(*this, tiff.FileName, tiff.Title, tiff.Datum, *tiff.Projection);
    InfoText = tiff.Title;
    RightsNotice = tiff.RightsNotice;
    Scale = tiff.Scale;
    SoundingsUnits = tiff.DepthUnits;
    AddTiffRefPoints(*this, tiff);
    CalibrateFromRefPoints();
    AddTiffBorder(*this, tiff);
    ComputeResolution();
}

void TCvnMapInfo::LoadFromJpr(const QString& image, const QSize& imageSize, const TTiffTFW& jpr) {
    // QSize counts as empty when either side is below 1, so the width - 1 and height - 1 used for
    // reference points cannot go negative.
    if (imageSize.isEmpty()) throw ECorvane("Error opening image file.");
    const auto projection = jpr.CreateProjection();
    if (!jpr.Valid || !projection) throw ECorvane("Invalid JPR file");
    BeginImageRecord(*this, image, jpr.MapName, jpr.Datum, *projection);
    RightsNotice = jpr.RightsNotice;
    Scale = jpr.Scale;
    SoundingsUnits = jpr.DepthUnits;

    // The file's own reference points take precedence; the world file terms are the fallback when
    // there are fewer than three.
    if (jpr.RefPoints.size() >= FewestPoints) {
        RefPoints = jpr.RefPoints;
    } else {
        AddWorldRefPoints(*this, imageSize, jpr);
    }
    CalibrateFromRefPoints();

    // Corners given as pixels are preferred to corners given as locations, and the image edges
    // come last. Both kinds of corner need the calibration fitted just above: one to find its
    // location, the other its pixel.
    if (jpr.PolygonPixels.size() >= FewestPoints) {
        for (const QPoint& pixel : jpr.PolygonPixels) AddBorderPixel(*this, pixel);
    } else if (jpr.PolygonLatLon.size() >= FewestPoints) {
        for (const TLatLong& location : jpr.PolygonLatLon) AddBorderLocation(location);
    } else {
        AddImageBorder(*this, imageSize);
    }
    ComputeResolution();
}

void TCvnMapInfo::LoadFromJpegWorldFile(const QString& image, const QSize& imageSize, const TTiffTFW& worldFile,
                                        int scale, const TDatum& datum, const TProjection& projection) {
    if (imageSize.isEmpty()) throw ECorvane("Error opening Jpeg file.");
    if (!worldFile.Valid) throw ECorvane("Invalid JPGW file");
    BeginImageRecord(*this, image, worldFile.HasNamedHeader() ? worldFile.MapName : image, datum, projection);
    // Without a named header the notice stays empty, as BeginImageRecord left it.
    if (worldFile.HasNamedHeader()) RightsNotice = worldFile.RightsNotice;
    Scale = scale;
    PlaceByWorldFile(*this, imageSize, worldFile);
}

void TCvnMapInfo::LoadFromTfw(const QString& image, const QSize& imageSize, const QString& worldFile, int scale,
                              const TDatum& datum, const TProjection& projection) {
    if (imageSize.isEmpty()) throw ECorvane("Error opening image file.");
    TTiffTFW world;
    world.LoadFromJprFile(worldFile);
    if (!world.Valid) throw ECorvane("Invalid TFW file");
    BeginImageRecord(*this, image, image, datum, projection);
    Scale = scale;
    PlaceByWorldFile(*this, imageSize, world);
}
