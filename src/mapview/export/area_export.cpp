/*
 * Exports the selected or whole area of a map as a CPB2 file, a TIFF with a map record behind it,
 * a BMP or a picture in memory. For raster maps ExportRect gives the area in pixels of the
 * unturned image, CropMapRecord fits a new calibration to it, and the pixels are fetched in tiles
 * or bands. Vector maps are rendered whole by RenderArea and then laid on a grid of latitude and
 * longitude, so that their calibration is linear. Calibration, border and tiles all count pixels
 * from the top-left corner of the exported area, and must go on doing so together.
 */
#include "mapview/export/area_export.h"

#include <zlib.h>

#include <QFileInfo>
#include <QPainter>

#include <cstring>

#include "core/crypto/crc.h"
#include "core/graphics/palette.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "mapview/export/area_resample.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "raster/band_writers.h"
#include "raster/cx4/cpb2_writer.h"
#include "raster/resample.h"

namespace {

/// Of JPEG tiles, 1 to 100; any other value means 90.
const TSetting<int> JpegQuality{"JPEG", "Compression", 0};

/// Tie points each way of a fitted area.
constexpr int FitPoints = 20;
constexpr QSize DesktopTile{512, 512};
constexpr QSize HandheldTrueColourTile{144, 144};
constexpr QSize HandheldPalettedTile{252, 252};
constexpr QSize OverviewSize{256, 256};
// Raster exports of at least this many pixels, such as 1024 by 1024, get an overview; vector
// exports get one at any size.
constexpr qint64 OverviewFrom = 1024 * 1024;
/// Pixels in a band of a picture that is written whole.
constexpr qint64 BandPixels = 1 << 20;
constexpr char ExportImageName[] = "Export.TIF";
// Marks the entry of the trailer that holds the map record. ReadExportRecord looks for this zero
// at the offset named by the file's last word.
constexpr int MapRecordType = 0;
constexpr int EndOfRecords = -1;

const TMapScrollBox& RasterOf(const TCvnMap& view) {
    const auto* map = view.HostAs<TMapScrollBox>();
    if (!map) throw ECorvane(Translate("Export.NotRaster", "Only a raster map can be exported so."));
    return *map;
}

/// The projection of the unturned image whose pixel (0, 0) is the corner of `rect`, onto a picture of its size.
TMapProjection ImageProjection(const TMapScrollBox& map, const QRect& rect) {
    const TMapProjection native = map.NativeProjection();
    // An area that starts at image pixel (100, 50) has that pixel moved to (0, 0).
    return TMapProjection(native.Plane(), QTransform::fromTranslate(-rect.left(), -rect.top()),
                          QRectF(QPointF(), rect.size()))
        .OnMedium(TMapMedium::Export);
}

// Spreads 20 by 20 points over the area, edges included. The last ones lie on the outer edge
// rather than on the last pixel: for a width of 190 the columns are 0, 10 and so on up to 190.
std::vector<TDoublePoint> FitGrid(const QRect& rect) {
    std::vector<TDoublePoint> points;
    for (int i = 0; i < FitPoints; ++i) {
        for (int j = 0; j < FitPoints; ++j) {
            points.push_back({rect.left() + double(rect.width()) * j / (FitPoints - 1),
                              rect.top() + double(rect.height()) * i / (FitPoints - 1)});
        }
    }
    return points;
}

TCx4Polynomial PolynomialOf(const TCalibrationTerms::TAxis& terms) {
    TCx4Polynomial polynomial;
    std::ranges::copy(terms, polynomial.Terms.begin());
    return polynomial;
}

/// In the layout's pixel format. A reduced picture, such as a quarter tile or the overview, goes back into the palette.
QImage InFormat(QImage picture, const QList<QRgb>& palette) {
    if (palette.isEmpty()) return picture.convertToFormat(QImage::Format_RGB32);
    // An indexed picture is taken to use this palette already, and its indices go out unchanged.
    if (picture.format() == QImage::Format_Indexed8) return picture;
    return MapToPalette(picture.convertToFormat(QImage::Format_RGB32), palette);
}

QImage DrawArea(TCvnBaseMap& reader, const QRect& area, const QSize& size, const QList<QRgb>& palette) {
    // At full size the reader's own pixels are used, without a pass through the painter that would
    // resample them.
    if (area.size() == size) return InFormat(reader.Draw(area), palette);
    QImage reduced(size, QImage::Format_RGB32);
    reduced.fill(Qt::white);
    {
        QPainter painter(&reduced);
        const QRect inside = area & QRect({}, reader.ImageSize());
        // Each axis on its own: an overview squeezes a wide or tall area into its square.
        const double scaleX = double(size.width()) / area.width();
        const double scaleY = double(size.height()) / area.height();
        // Where the area begins outside the image, the target moves in by the scaled distance and
        // the margin stays white. An area of width 200 from column -100, reduced to width 100, has
        // the scale 0.5 and an offset of 100, so drawing starts at 50.
        const QPoint offset = inside.topLeft() - area.topLeft();
        const QRectF target(offset.x() * scaleX, offset.y() * scaleY, inside.width() * scaleX,
                            inside.height() * scaleY);
        if (!inside.isEmpty()) reader.DrawSourceRect(painter, inside, target);
    }
    return InFormat(std::move(reduced), palette);
}

/// Sums what goes through, for the check sum of a CX3 trailer. A TIFF says where its directory lies only when it is
/// written, in its header, so the header may be written again; the bytes after it go through once, in order.
class TCheckedDevice : public QIODevice {
public:
    explicit TCheckedDevice(QIODevice& target) : target_(target) { open(QIODevice::WriteOnly); }
    // The first eight bytes may change after the rest has been summed, so they are kept apart and
    // summed only here. crc32_combine joins both sums as if all had gone through in order, for
    // which it needs the length of the second part.
    std::uint32_t Crc() const {
        return crc32_combine(Crc32(head_), crc_.GetCRC(), static_cast<z_off_t>(summedTo_ - HeadSize));
    }
    // Both positions must move together: writeData sorts the bytes by its own position but writes
    // at the target's.
    bool seek(qint64 position) override { return QIODevice::seek(position) && target_.seek(position); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 at = pos();
        // The part of this write that falls into the header. Ten bytes written at position 4 give
        // 4 to the header and 6 to the running sum, which then reaches position 14.
        const qint64 inHead = std::clamp<qint64>(HeadSize - at, 0, size);
        // Refuses a write that would leave a gap in the header, or that skips or repeats bytes
        // behind it, because the running sum could not account for either.
        if ((inHead > 0 && at > head_.size()) || (inHead < size && at + inHead != summedTo_)) return -1;
        // Overwrites what the header held there, so the sum covers the bytes as they were last
        // written.
        if (inHead > 0) head_.replace(at, inHead, QByteArrayView(data, inHead));
        if (inHead < size) {
            crc_.Update(QByteArrayView(data + inHead, size - inHead));
            summedTo_ = at + size;
        }
        return target_.write(data, size);
    }

private:
    static constexpr qint64 HeadSize = 8;
    QIODevice& target_;
    QByteArray head_;
    // The position behind the last byte in the running sum. It starts at the end of the header,
    // which that sum leaves out.
    qint64 summedTo_ = HeadSize;
    TCRC crc_;
};

void ReportProgress(const TExportProgress& progress, int done, int total) {
    if (progress) progress(done, total);
}

/// Corners closer than this, in degrees, select nothing.
constexpr double LeastSelection = 1e-5;
/// Points along each edge of an area whose place in the window is sought.
constexpr int EdgeSamples = 16;
// At four bytes a pixel this comes to about 600 MB for one picture.
constexpr qint64 MostRenderedPixels = 150'000'000;
constexpr QSize VectorTile = HandheldPalettedTile;

/// The colours of a vector-map export: the usual colours of charts and street maps, then the colour cube without
/// black and white, then white. Entries 228 to 254 stay black, where no nearer colour is ever found.
QList<QRgb> ExportPalette() {
    constexpr std::array<QRgb, 14> MapColours{
        qRgb(0, 0, 0),       qRgb(239, 223, 206), qRgb(151, 255, 151), qRgb(170, 0, 0),     qRgb(148, 186, 231),
        qRgb(255, 255, 226), qRgb(255, 200, 146), qRgb(192, 255, 192), qRgb(251, 241, 211), qRgb(20, 145, 18),
        qRgb(255, 255, 226), qRgb(177, 127, 77),  qRgb(148, 186, 231), qRgb(255, 128, 0)};
    QList<QRgb> palette(MapColours.begin(), MapColours.end());
    for (const QRgb colour : CreateColorCubePalette()) {
        // Black already stands first and white is put last, so neither is taken from the cube a
        // second time.
        if ((colour & RGB_MASK) != 0 && (colour & RGB_MASK) != RGB_MASK) palette << colour;
    }
    palette.resize(256, qRgb(0, 0, 0));
    // White must be the last entry, because CutTile fills the margin of an indexed tile with the
    // last index.
    palette.back() = qRgb(255, 255, 255);
    return palette;
}

/// `area` of a picture, white where it reaches past the picture's edges.
QImage CutTile(const QImage& picture, const QRect& area) {
    if (picture.format() != QImage::Format_Indexed8) {
        QImage tile(area.size(), QImage::Format_RGB32);
        tile.fill(Qt::white);
        QPainter(&tile).drawImage(QPoint(), picture, area);
        return tile;
    }
    QImage tile(area.size(), QImage::Format_Indexed8);
    tile.setColorTable(picture.colorTable());
    // The last index serves as white, as ExportPalette arranges it.
    tile.fill(picture.colorCount() - 1);
    const QRect inside = area & picture.rect();
    // Rows are copied as indices, which keeps them exact. The offset leaves room for a margin on
    // the left when the area starts before the picture, and an area wholly outside has no rows to
    // go through.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        std::memcpy(tile.scanLine(y - area.top()) + (inside.left() - area.left()),
                    picture.constScanLine(y) + inside.left(), inside.width());
    }
    return tile;
}

/// A picture of the window's map and its projection.
class TPictureSource : public TResampleSource {
public:
    TPictureSource(QImage picture, TMapProjection projection)
        : picture_(std::move(picture)), projection_(std::move(projection)) {}

    QSize ImageSize() const override { return picture_.size(); }
    TDoublePoint ToPixel(const TLatLong& position) const override {
        // A position with no place on the picture ends the export with an error, whereas ToLatLon
        // marks a pixel without a position as InvalidLatLong and goes on.
        const auto point = projection_.ToDevice(position);
        if (!point) throw ECorvane(Translate("Export.OffMap", "The area reaches beyond the map."));
        return {point->x(), point->y()};
    }
    TLatLong ToLatLon(const TDoublePoint& pixel) const override {
        return projection_.ToLatLon({pixel.X, pixel.Y}).value_or(InvalidLatLong);
    }
    QImage Draw(const QRect& rect) const override { return picture_.copy(rect); }

private:
    QImage picture_;
    TMapProjection projection_;
};

/// The window pixels that enclose the box's edges.
QRectF WindowAreaOf(const TMapProjection& window, const TLatLonBox& box) {
    // The edges of a box in latitude and longitude may be curved in the window, so the corners
    // alone could miss a part that bulges out. Each edge is sampled at 17 points, both ends
    // included.
    QPolygonF outline;
    for (int i = 0; i <= EdgeSamples; ++i) {
        const double t = double(i) / EdgeSamples;
        const double latitude = box.South + (box.North - box.South) * t;
        const double longitude = box.West + (box.East - box.West) * t;
        for (const TLatLong& position : {TLatLong{box.North, longitude}, TLatLong{box.South, longitude},
                                         TLatLong{latitude, box.West}, TLatLong{latitude, box.East}}) {
            const auto point = window.ToDevice(position);
            // One sample without a place in the window is enough to refuse the whole area.
            if (!point) throw ECorvane(Translate("Export.OffMap", "The area reaches beyond the map."));
            outline << *point;
        }
    }
    return outline.boundingRect();
}

/// The view's map over the area, at the window's own scale, or `zoom` times as many pixels each way.
TPictureSource RenderArea(TCvnMap& view, const TLatLonBox& box, TMapMedium medium = TMapMedium::Export,
                          double zoom = 1) {
    const TMapProjection window = view.Projection();
    const QRectF area = WindowAreaOf(window, box);
    const QSizeF zoomed = area.size() * zoom;
    // The comparison is negated so that a size that is not a number is refused as well.
    if (!(zoomed.width() * zoomed.height() <= MostRenderedPixels)) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    // Even an area thinner than a pixel gives a picture that can be drawn on.
    const QSize size = zoomed.toSize().expandedTo({1, 1});
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    picture.fill(Qt::white);
    // The source is the rounded picture size divided by the zoom, not the area itself, so that
    // rounding does not stretch the map. An area 50.3 wide at zoom 2 gives 101 pixels, which show
    // 50.5 window pixels.
    const TMapProjection onPicture =
        window.Fitted(QRectF(area.topLeft(), QSizeF(size) / zoom), QRectF(QPointF(), QSizeF(size))).OnMedium(medium);
    {
        // The map alone: waypoints, routes, tracks and the other layers stay in their libraries, and would show twice
        // on the export when it is opened with them.
        QPainter painter(&picture);
        painter.setClipRect(onPicture.Viewport(), Qt::IntersectClip);
        view.Host().PaintMap(painter, onPicture);
    }
    return {std::move(picture), onPicture};
}

/// Its calibration is linear in latitude and longitude; the box is the picture's outer edge.
TCvnMapInfo MakeLatLonMapRecord(const QString& path, QSize size, const TLatLonBox& box) {
    TCvnMapInfo record;
    record.FileName = path;
    record.Name = QFileInfo(path).completeBaseName();
    record.EditionDate = NowUtc();
    record.Datum = Wgs84Datum();
    // A box that runs past 180 degrees is marked as crossing it, so that its east edge is not taken a turn back; its
    // corners are written within -180 to 180.
    const bool across = box.East > 180;
    record.CrossesDateLine = across;
    record.SetProjection(TProjEquidistantCylindrical());
    // A box from 170 to 190 is written with the east edge -170, and the mark set above tells that
    // it lies east of the west edge.
    const double east = across ? box.East - 360 : box.East;
    const auto [width, height] = size;
    // The corners take the pixels 0 and width, not width less one, because the box is the outer
    // edge of the picture.
    record.RefPoints = {{box.North, box.West, 0, 0},
                        {box.North, east, width, 0},
                        {box.South, east, width, height},
                        {box.South, box.West, 0, height}};
    record.BorderPolygon = record.RefPoints;
    // Needs the projection, the date-line mark and the reference points set above; the resolution
    // is then computed from the calibration.
    record.CalibrateFromRefPoints();
    record.ComputeResolution();
    return record;
}

void WriteRasterAreaAsTiff(TCvnBaseMap& reader, const QString& path, const QRect& rect, const QByteArray& text,
                           const TExportProgress& progress) {
    // A picture 4000 pixels wide goes in bands of 262 rows; one wider than a band's whole pixel
    // count still goes row by row. The area must not be empty, since its width is the divisor.
    const int bandRows = std::max<int>(BandPixels / rect.width(), 1);
    SaveFile(path, [&](QIODevice& file) {
        TCheckedDevice out(file);
        TTiffBandWriter tiff(out, rect.size(), reader.Palette(), bandRows);
        // The offsets are 32 bits wide, so the whole file must stay within that range. The 28
        // bytes are the seven words of the trailer besides the record: type, length, end mark and
        // a zero, then the check sum, a zero and the trailer's offset. The check comes before the
        // first band is written.
        if (TTiffBandWriter::FileSize(rect.size()) + text.size() + 28 > std::numeric_limits<std::uint32_t>::max()) {
            throw ECorvane(Translate("Export.TooLargeFor", "The picture is too large to be saved as %1 (at most 4 GB).")
                               .arg("CX3"));
        }
        for (int top = 0; top < rect.height(); top += bandRows) {
            const QRect band(rect.left(), rect.top() + top, rect.width(), std::min(bandRows, rect.height() - top));
            tiff.WriteBand(reader.Draw(band));
            ReportProgress(progress, top + band.height(), rect.height());
        }
        tiff.Finish();
        // Taken once the TIFF is finished, as the place where the record's entry begins; it
        // becomes the last word of the file.
        const qint64 trailerAt = out.pos();
        out.write(ByteWriter().I32(MapRecordType).I32(text.size()).Bytes(text).I32(EndOfRecords).I32(0).Data());
        // Written to the file directly, past the summing device, since the check sum covers what
        // comes before it and cannot include itself.
        file.write(ByteWriter().U32(out.Crc()).I32(0).I32(static_cast<std::int32_t>(trailerAt)).Data());
    });
}

}  // namespace

// Gives the area in pixels of the unturned image: the whole image without a selection, and an
// empty rectangle for a view that shows no raster map. A selection beside the image gives the
// whole image or an error, depending on the mode.
QRect ExportRect(const TCvnMap& view, bool useSelection, ExportArea area) {
    const auto* map = view.HostAs<TMapScrollBox>();
    if (!map) return {};
    const QRect image({}, map->Reader().ImageSize());
    const auto selection = useSelection ? view.SelectionRect() : std::nullopt;
    if (!selection) return image;
    // The selection is kept in the pixels of the view, which a turned chart turns too.
    const QRectF box = map->NativeProjection().DeviceToPlane().mapRect(QRectF(*selection));
    // The right and bottom of a QRect are its last pixels, hence the one taken off. A box from
    // 10.2 to 20.6 rounds to 10 and 21 and covers the pixels 10 to 20, which are 11.
    const QRect selected(QPoint(Round(box.left()), Round(box.top())),
                         QPoint(Round(box.right()) - 1, Round(box.bottom()) - 1));
    if ((selected & image).isEmpty()) {
        if (area == ExportArea::CutToImageOrWhole) return image;
        throw ECorvane(Translate("Map.EmptySelection", "The selected area holds no part of the map."));
    }
    // Only AsSelected may give an area that reaches past the image; its callers must fill the
    // margin themselves.
    return area == ExportArea::AsSelected ? selected : selected & image;
}

// Makes the record of the exported picture from that of the map. Datum, projection and texts are
// carried over where they can be, while everything counted in pixels is worked out anew from the
// corner of the area.
TCvnMapInfo CropMapRecord(const TMapScrollBox& map, const QRect& rect, const QString& name) {
    const TCvnBaseMap& reader = map.Reader();
    const TCvnMapInfo* source = map.GetMapRecord();
    if (!source) throw ECorvane(Translate("Export.NoRecord", "The map does not say where it lies."));

    TCvnMapInfo record;
    record.Assign(*source);
    // The engine, the two conversion functions and the offset all refer to the pixels of the
    // source. Left in place, they would contradict the calibration fitted below.
    record.Engine.reset();
    record.OnLatLonToPixel = {};
    record.OnPixelToLatLon = {};
    record.PixelOffset = {};
    record.RefPoints.clear();
    record.BorderPolygon.clear();
    record.Name = name;
    // A map that converts by itself gets a projection in which its calibration can be fitted.
    if (!record.Projection() || source->Engine || source->OnPixelToLatLon) {
        record.SetProjection(TProjEquidistantCylindrical());
        record.Datum = Wgs84Datum();
    }

    TCalibration calibration;
    calibration.Method = TCalibrationMethod::LeastSquares;
    calibration.SetProjection(record.Projection());
    for (const TDoublePoint& pixel : FitGrid(rect)) {
        // The reader converts in full, whatever way the map does it, and the 400 points carry the
        // result over into a calibration of the ordinary kind.
        const TLatLong position = reader.PixelToLatLon(pixel);
        calibration.AddTiePoint(
            {.Map = record.Projection()->LatLonToXY(position), .Pixel = {pixel.X - rect.left(), pixel.Y - rect.top()}});
    }
    calibration.Calibrate();
    // Must be in place before the loops below, which convert points through the new record.
    record.Calibration = std::move(calibration);

    // All of them, in their order, even those that now lie beside the picture: the first one sets the zone of the
    // projection when the record is read.
    for (const TRefPt& point : source->RefPoints) {
        const TDoublePoint pixel = record.LatLonToPixel(point.Location());
        record.RefPoints.push_back({point.Lat, point.Lon, Round(pixel.X), Round(pixel.Y)});
    }

    QPolygonF border;
    for (int i = 0; i < source->GetPolyPointCount(); ++i) {
        const TDoublePoint pixel = source->GetPolyPointXY(i);
        // The border comes in the record's pixels, so the reader's offset and the corner of the
        // area are taken off to get pixels of the export.
        border << QPointF(pixel.X, pixel.Y) - QPointF(reader.PixelOffset()) - rect.topLeft();
    }
    const QPolygonF frame(QRectF(QPointF(), rect.size()));
    // The border is cut to the picture. A source without a usable border, or a cut that leaves
    // fewer than three corners, gives the frame of the whole picture instead.
    border = border.size() >= 3 ? border.intersected(frame) : frame;
    if (border.size() < 3) border = frame;
    // A polygon made from a rectangle repeats its first corner at the end, while the record holds
    // each corner once.
    if (border.isClosed()) border.removeLast();
    for (const QPointF& corner : border) {
        // The location comes from the exact corner and only the stored pixel is rounded.
        const TLatLong position = record.FloatPixelToLatLon({corner.x(), corner.y()});
        record.BorderPolygon.push_back({position.Latitude, position.Longitude, Round(corner.x()), Round(corner.y())});
    }
    record.ComputeResolution();
    return record;
}

// Fits the polynomials of the file's own header. Unlike in CropMapRecord, the map coordinates are
// longitude and latitude themselves, with no projection between.
void CalibrateExportArea(const TMapScrollBox& map, const QRect& rect, TCpb2Layout& layout) {
    const TCvnBaseMap& reader = map.Reader();
    const TLatLong centre = reader.PixelToLatLon({rect.center().x() + 0.5, rect.center().y() + 0.5});
    // The longitude of the middle is the reference for the others, unless it lies outside the
    // usual range.
    const double reference = std::abs(centre.Longitude) <= 180 ? centre.Longitude : 0;
    TCalibration calibration;
    calibration.Method = TCalibrationMethod::LeastSquares;
    for (const TDoublePoint& pixel : FitGrid(rect)) {
        TLatLong position = reader.PixelToLatLon(pixel);
        // Keeps longitudes continuous over the date line: with the middle at 179, a pixel at -179
        // counts as 181. A jump of a whole turn inside the area would spoil the fit.
        if (position.Longitude - reference > 180) position.Longitude -= 360;
        if (position.Longitude - reference < -180) position.Longitude += 360;
        calibration.AddTiePoint(
            {.Map = {position.Longitude, position.Latitude}, .Pixel = {pixel.X - rect.left(), pixel.Y - rect.top()}});
    }
    calibration.Calibrate();
    const TCalibrationTerms& toPixel = calibration.GetXYToPixelCoefficients();
    const TCalibrationTerms& toPosition = calibration.GetPixelToXYCoefficients();
    layout.ToColumn = PolynomialOf(toPixel.X);
    layout.ToRow = PolynomialOf(toPixel.Y);
    // Longitude went in as X and latitude as Y, so the latitude polynomial is made of the Y terms.
    layout.ToLatitude = PolynomialOf(toPosition.Y);
    layout.ToLongitude = PolynomialOf(toPosition.X);
    layout.PolynomialOrder = calibration.PolynomialOrder();
}

void ExportRasterArea(const TCvnMap& view, const QString& path, const TAreaExportOptions& options) {
    const TMapScrollBox& map = RasterOf(view);
    TCvnBaseMap& reader = map.Reader();
    const THourglass hourglass;
    const QRect rect = ExportRect(view, options.UseSelection, ExportArea::CutToImageOrWhole);
    // A JPEG chart stays in JPEG tiles when it is exported for the desktop; it then goes without a
    // palette, which the tiles and the overview take as true colour.
    const bool jpeg = !options.ForHandheld && HasExtension(reader.FileName(), ".jpg");

    TCpb2Layout layout;
    layout.ImageSize = rect.size();
    layout.Palette = jpeg ? QList<QRgb>() : reader.Palette();
    layout.JpegQuality = JpegQuality.Get();
    layout.Compression = options.ForHandheld ? TCx4Compression::Zlib
                         : jpeg              ? TCx4Compression::Jpeg
                                             : TCx4Compression::Bzip2;
    // Must follow the choice of palette, because handheld tiles are smaller in true colour.
    layout.TileSize = !options.ForHandheld       ? DesktopTile
                      : layout.Palette.isEmpty() ? HandheldTrueColourTile
                                                 : HandheldPalettedTile;
    // A map that is not referenced is exported without polynomials, and one without a record goes
    // without the record text.
    if (reader.IsReferenced()) CalibrateExportArea(map, rect, layout);
    if (map.GetMapRecord()) {
        layout.RecordText = CropMapRecord(map, rect, QFileInfo(path).completeBaseName()).WriteRecord();
    }
    // Multiplied in 64 bits, since an image of 50000 by 50000 pixels exceeds the range of int.
    if (qint64{rect.width()} * rect.height() >= OverviewFrom) {
        layout.Overview = DrawArea(reader, rect, OverviewSize, layout.Palette);
    }
    SaveFile(path, [&](QIODevice& out) {
        WriteCpb2(
            out, layout,
            [&](const QRect& area, const QSize& size) {
                // The writer counts from the corner of the export and the reader from that of the
                // image. A size below that of the area asks for a reduced tile, which DrawArea
                // scales.
                return DrawArea(reader, area.translated(rect.topLeft()), size, layout.Palette);
            },
            options.Progress);
    });
}

QImage RenderVectorArea(TCvnMap& view, const TLatLonBox& box, const std::optional<TPictureScale>& at) {
    // Without a scale the map is rendered as large as it stands in the window.
    if (!at) return LatLonBitmapOf(RenderArea(view, box, TMapMedium::Picture), box);
    // A window at 1:50000 and a wanted scale of 1:25000 give a zoom of 2, so twice as many pixels
    // each way.
    const double zoom = view.Projection().Scale() / at->Scale;
    // Written so that a zoom that is zero, negative, infinite or not a number is refused, as a
    // scale of 0 would bring about.
    if (!(zoom > 0 && std::isfinite(zoom)))
        throw ECorvane(
            Translate("Export.NoScale", "The map cannot be drawn at a scale of 1:%1.").arg(Round(at->Scale)));
    return LatLonBitmapOf(RenderArea(view, box, TMapMedium::Picture, zoom), box, at->Size);
}

QImage RenderVectorAreaInSize(TCvnMap& view, const TLatLonBox& box, QSize size) {
    const QRectF area = WindowAreaOf(view.Projection(), box);
    // Must come before the zoom, which divides by both sides of the area.
    if (size.isEmpty() || area.isEmpty()) {
        throw ECorvane(Translate("Export.NoArea", "The selected area has no extent."));
    }
    // The larger ratio gives enough pixels both ways, so that the last step does not have to
    // enlarge. For an area of 400 by 300 and a size of 800 by 900 the ratios are 2 and 3, and the
    // map is rendered at 1200 by 900.
    const double zoom = std::max(size.width() / area.width(), size.height() / area.height());
    return LatLonBitmapOf(RenderArea(view, box, TMapMedium::Picture, zoom), box, size);
}

// Gives the picture on a grid of latitude and longitude and sets `box` to its edges. The box is
// first taken from two corners; only when the grid test fails is it widened to all four edges and
// the picture resampled.
QImage LatLonPictureOf(QImage picture, const TMapProjection& projection, TLatLonBox& box) {
    const QSizeF size = picture.size();
    const auto topLeft = projection.ToLatLon({0, 0});
    const auto bottomRight = projection.ToLatLon({size.width(), size.height()});
    if (!topLeft || !bottomRight) throw ECorvane(Translate("Export.OffMap", "The area reaches beyond the map."));
    const auto centre = projection.ToLatLon({size.width() / 2, size.height() / 2});
    if (!centre) throw ECorvane(Translate("Export.OffMap", "The area reaches beyond the map."));
    // The box holds the picture's middle: where that lies outside the corners' longitudes, the box runs east across
    // 180 degrees and ends past it. A grid turned against north may put the top-left corner east of the other.
    const double low = std::min(topLeft->Longitude, bottomRight->Longitude);
    const double high = std::max(topLeft->Longitude, bottomRight->Longitude);
    // With corners at 170 and -170 and the middle at 180, the middle lies outside -170 to 170, so
    // the box runs from 170 to 190.
    const bool across = centre->Longitude < low || centre->Longitude > high;
    const double west = across ? high : low;
    const double east = across ? low + 360 : high;
    box = {.North = std::max(topLeft->Latitude, bottomRight->Latitude),
           .West = west,
           .South = std::min(topLeft->Latitude, bottomRight->Latitude),
           .East = east};
    // A longitude as the box counts it: within half a turn of its middle.
    const double middle = (west + east) / 2;
    // Adds the number of whole turns that brings a longitude nearest to the middle: with the
    // middle at 180, -175 becomes 185.
    const auto inBox = [middle](double longitude) { return longitude + 360 * std::round((middle - longitude) / 360); };
    // Where the box already places every pixel of a grid over the picture within half a pixel, it goes as it is; so
    // does a map on the plane of latitude and longitude, also one that runs across 180 degrees.
    if (projection.Plane()->IsGeographic()) return picture;
    // A box without extent counts as off the grid, which also keeps the divisions below from
    // dividing by zero.
    bool onGrid = box.North > box.South && box.East > box.West;
    for (int i = 0; onGrid && i <= EdgeSamples; ++i) {
        for (int j = 0; onGrid && j <= EdgeSamples; ++j) {
            const QPointF pixel(size.width() * j / EdgeSamples, size.height() * i / EdgeSamples);
            const auto position = projection.ToLatLon(pixel);
            onGrid =
                position &&
                std::abs((inBox(position->Longitude) - box.West) / (box.East - box.West) * size.width() - pixel.x()) <=
                    0.5 &&
                std::abs((box.North - position->Latitude) / (box.North - box.South) * size.height() - pixel.y()) <= 0.5;
        }
    }
    if (onGrid) return picture;
    // Starts inside out, so that the first sample sets all four sides. The longitudes are still
    // counted around the middle of the first box.
    box = {-90, HUGE_VAL, 90, -HUGE_VAL};
    for (int i = 0; i <= EdgeSamples; ++i) {
        const double t = double(i) / EdgeSamples;
        for (const QPointF pixel : {QPointF(size.width() * t, 0), QPointF(size.width() * t, size.height()),
                                    QPointF(0, size.height() * t), QPointF(size.width(), size.height() * t)}) {
            const auto position = projection.ToLatLon(pixel);
            if (!position) throw ECorvane(Translate("Export.OffMap", "The area reaches beyond the map."));
            box.North = std::max(box.North, position->Latitude);
            box.South = std::min(box.South, position->Latitude);
            box.West = std::min(box.West, inBox(position->Longitude));
            box.East = std::max(box.East, inBox(position->Longitude));
        }
    }
    return LatLonBitmapOf(TPictureSource(std::move(picture), projection), box);
}

// Gives the selection when there is one of some extent, and otherwise the part of the map that the
// window shows. The east edge may exceed 180, which the record made from the box marks as crossing
// the date line.
TLatLonBox VectorExportArea(const TCvnMap& view, bool useSelection) {
    if (useSelection && view.HasSelection()) {
        TLatLong first = view.GetSelectionCorner(0);
        TLatLong second = view.GetSelectionCorner(1);
        // Longitudes taken on the turn of the view's plane: a box drawn across 180 degrees on the world map runs
        // over the meridian, with its east edge beyond 180, rather than round the world.
        const TMapPlane& plane = *view.Projection().Plane();
        if (plane.IsGeographic()) {
            const auto onPlane = [&plane](TLatLong& corner) {
                if (const auto point = plane.ToPlane(corner)) corner.Longitude = point->x();
            };
            onPlane(first);
            onPlane(second);
            // When both corners lie a turn too far, the box is moved back: 190 to 200 becomes -170
            // to -160. A box from 170 to 190 stays, since only one of its edges is beyond 180.
            if (std::min(first.Longitude, second.Longitude) >= 180) {
                first.Longitude -= 360;
                second.Longitude -= 360;
            }
        }
        // A selection thinner than this either way, about a metre of latitude, counts as none and
        // the visible box is used.
        if (std::abs(first.Latitude - second.Latitude) > LeastSelection &&
            std::abs(first.Longitude - second.Longitude) > LeastSelection) {
            return {std::max(first.Latitude, second.Latitude), std::min(first.Longitude, second.Longitude),
                    std::min(first.Latitude, second.Latitude), std::max(first.Longitude, second.Longitude)};
        }
    }
    const TLatLongBox extent = view.Projection().VisibleBoxOnOneSide();
    return {extent.North, extent.West, extent.South, extent.East};
}

void ExportVectorArea(TCvnMap& view, const QString& path, bool useSelection, const TExportProgress& progress,
                      const std::optional<TPictureScale>& at) {
    if (!view.HasMap() || view.Host().IsRaster())
        throw ECorvane(Translate("Export.NotVector", "No vector map is open."));
    const THourglass hourglass;
    const TLatLonBox box = VectorExportArea(view, useSelection);
    TCpb2Layout layout;
    // A map drawn in true colour, as shaded relief is, keeps it; the others take the export palette.
    const bool trueColour = view.Host().ExportsInTrueColour();
    if (!trueColour) layout.Palette = ExportPalette();
    // The palette is empty for true colour, so InFormat then leaves the picture in 32 bits.
    const QImage picture =
        InFormat(RenderVectorArea(view, box, at).convertToFormat(QImage::Format_RGB32), layout.Palette);
    layout.ImageSize = picture.size();
    layout.TileSize = trueColour ? HandheldTrueColourTile : VectorTile;
    layout.Compression = TCx4Compression::Zlib;
    const auto [width, height] = picture.size();
    const double dx = box.East - box.West;
    // Negative, because rows count from north to south; this gives the row terms and the latitude
    // terms their sign.
    const double dy = box.South - box.North;
    // The terms are the constant, the factor of the first coordinate and that of the second. For a
    // box from 10 to 12 degrees and 200 columns they are -1000 and 100, so longitude 11 falls on
    // column 100.
    layout.ToColumn.Terms = {-box.West * width / dx, width / dx};
    // The zero is the factor of longitude, on which rows do not depend. From 50 down to 49 degrees
    // over 100 rows the constant is 5000 and the factor -100, so latitude 49.5 falls on row 50.
    layout.ToRow.Terms = {-box.North * height / dy, 0, height / dy};
    layout.ToLatitude.Terms = {box.North, 0, dy / height};
    layout.ToLongitude.Terms = {box.West, dx / width};
    layout.PolynomialOrder = 1;
    // Built from the same box and size as the polynomials above, so that both place the picture
    // alike.
    TCvnMapInfo record = MakeLatLonMapRecord(path, picture.size(), box);
    record.Scale = view.GetVectorScale();
    record.RightsNotice = view.Host().GetCreditText();
    record.InfoText = view.Host().GetMapInfoText();
    try {
        layout.RecordText = record.WriteRecord();
    } catch (const ECorvane&) {
        // The export still shows the area, without its record.
    }
    layout.Overview = InFormat(ResampleBitmap(picture, OverviewSize, DarkEmphasis::On), layout.Palette);
    SaveFile(path, [&](QIODevice& out) {
        WriteCpb2(
            out, layout,
            [&](const QRect& area, const QSize& size) {
                // Cut at full size first, so that a tile over the picture's edge has its white
                // margin before it is reduced.
                const QImage tile = CutTile(picture, area);
                return size == area.size() ? tile : InFormat(ResampleBitmap(tile, size), layout.Palette);
            },
            progress);
    });
}

void ExportRasterAreaAsTiff(const TCvnMap& view, const QString& path, bool useSelection,
                            const TExportProgress& progress) {
    const TMapScrollBox& map = RasterOf(view);
    TCvnBaseMap& reader = map.Reader();
    const THourglass hourglass;
    const QRect rect = ExportRect(view, useSelection);
    // The record is named by the path without its suffix and the dot before it.
    TCvnMapInfo record = CropMapRecord(map, rect, path.left(path.size() - QFileInfo(path).suffix().size() - 1));
    // The picture lies in the same file as the record, so a fixed name stands in place of the
    // path.
    record.FileName = ExportImageName;
    try {
        WriteRasterAreaAsTiff(reader, path, rect, record.WriteRecord(), progress);
    } catch (const EFileError& error) {
        throw ECorvane(Translate("G00860", "Error writing export file.") + "\n\n" + error.Message());
    }
}

void SaveRasterAreaImage(TCvnMap& view, QIODevice& out, bool useSelection, const TExportProgress& progress) {
    const TMapScrollBox& map = RasterOf(view);
    const THourglass hourglass;
    // The picture is of the area selected, what lies beside the chart included.
    const QRect rect = ExportRect(view, useSelection, ExportArea::AsSelected);
    // An empty palette makes a true-colour file; the bands must be in the same format as the
    // writer was told.
    const QList<QRgb> palette = map.Reader().Palette();
    TBmpBandWriter bmp(out, rect.size(), palette);
    const int bandRows = std::max<int>(BandPixels / rect.width(), 1);
    const TMapProjection whole = ImageProjection(map, rect);
    // From the bottom up, as the rows of a BMP go.
    for (int bottom = rect.height(); bottom > 0; bottom -= bandRows) {
        // With 1000 rows in bands of 400 the bands are 600 to 1000, 200 to 600 and last 0 to 200.
        const int top = std::max(bottom - bandRows, 0);
        QImage band(rect.width(), bottom - top, QImage::Format_RGB32);
        if (band.isNull())
            throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
        band.fill(Qt::white);
        {
            QPainter painter(&band);
            const QRectF strip(0, top, rect.width(), bottom - top);
            // The strip and the band have the same size, so the map is moved but not scaled, and
            // neighbouring bands meet without a seam.
            view.Render(painter, whole.Fitted(strip, band.rect()).OnMedium(TMapMedium::Export));
        }
        bmp.WriteBand(InFormat(std::move(band), palette));
        // Bands come from the bottom, so the rows done are those below `top`.
        ReportProgress(progress, rect.height() - top, rect.height());
    }
}

// For a raster map `rect` is the area to draw, and with `useSelection` it is set here first; for a
// vector map it is neither read nor changed and the window's view is drawn. A standard exception
// gives an empty picture, so callers must check for one.
QImage GetAreaBitmap(TCvnMap& view, bool useSelection, QRect& rect) try {
    if (!view.HasMap()) return {};
    if (!view.Host().IsRaster()) {
        QImage picture(view.Projection().Viewport().size().toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        view.Render(painter, view.Projection().OnMedium(TMapMedium::Export));
        return picture;
    }
    const TMapScrollBox& map = RasterOf(view);
    if (useSelection) rect = ExportRect(view, true);
    // An empty area or one above the pixel limit gives an empty picture rather than an error. The
    // product is taken in 64 bits so that it cannot overflow.
    if (rect.isEmpty() || qint64{rect.width()} * rect.height() > MostRenderedPixels) return {};
    QImage picture(rect.size(), QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::black);
    const QRect inside = rect & QRect({}, map.Reader().ImageSize());
    if (!inside.isEmpty()) {
        QPainter painter(&picture);
        // Drawing is held to the part that lies on the image, so whatever reaches past its edges
        // stays black.
        painter.setClipRect(inside.translated(-rect.topLeft()));
        view.Render(painter, ImageProjection(map, rect));
    }
    return picture;
} catch (const std::exception&) {
    return {};
}
