/*
 * Draws a plain raster map of an area and makes the calibrated record that goes with it. The
 * picture is built in layers: background, then optional relief shading, then the border, graticule
 * and corner labels, which are drawn on a separate grey image and stamped on top. Pixels are
 * indexes into a small colour table, so the index constants and the table have to agree. A caller
 * checks `Fault` first, since drawing and calibration divide by the sizes and the extent, and
 * keeps the values unchanged between `Draw` and `MakeRecord`, which both rely on them.
 */
#include "app/new_map/blank_map.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include "core/translate.h"
#include "geodesy/projections/projection.h"
#include "geodesy/text/location_text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/user_folders.h"

namespace {

// Entries of the colour table. Those from the first grey on are the grey of their own number.
constexpr uchar ForegroundIndex = 2;
constexpr uchar BackgroundIndex = 3;
// Present in the colour table only when relief is drawn.
constexpr uchar NoHeightIndex = 4;
constexpr int FirstGreyIndex = 5;
constexpr int LastGreyIndex = 255;

// In degrees. An interval up to this size gives no lines at all, which also bounds the number of
// steps taken for a graticule.
constexpr double FinestInterval = 0.00002;

// The sequence has to match the index constants: foreground at 2, background at 3, red for unknown
// heights at 4, then greys 5 to 255. With relief that makes 256 entries, all that a one-byte pixel
// can address.
QList<QRgb> ColorTable(const TBlankMap& map, bool withRelief) {
    QList<QRgb> colors{qRgb(0, 0, 0), qRgb(255, 255, 255), map.ForegroundColor.rgb(), map.BackgroundColor.rgb()};
    if (!withRelief) return colors;
    colors << qRgb(255, 0, 0);
    for (int grey = FirstGreyIndex; grey <= LastGreyIndex; ++grey) colors << qRgb(grey, grey, grey);
    return colors;
}

/// Row by row; not a number where no height is known.
std::vector<float> SampleHeights(const TBlankMap& map, const THeightSource& relief,
                                 const std::function<void(int)>& onRow) {
    const auto [north, west, south, east] = map.Area;
    std::vector<float> heights;
    heights.reserve(static_cast<std::size_t>(map.MapWidth) * map.MapHeight);
    for (int y = 0; y < map.MapHeight; ++y) {
        if (onRow) onRow(y);
        // Rows run from north to south, so the added term is negative: from 50 to 49 degrees over
        // 600 rows, row 300 is sampled at 49.5.
        const double latitude = north + y * (south - north) / map.MapHeight;
        for (int x = 0; x < map.MapWidth; ++x) {
            const auto height = relief({latitude, west + x * (east - west) / map.MapWidth});
            heights.push_back(static_cast<float>(height.value_or(NAN)));
        }
    }
    return heights;
}

// Expects one height per pixel in row order. Heights of zero or below leave the pixel as it was,
// so water keeps the background colour.
void Shade(QImage& picture, const std::vector<float>& heights) {
    float highest = 0;
    // `fmax` passes over values that are not a number, so gaps in the data do not spoil the
    // maximum.
    for (const float height : heights) highest = std::fmax(highest, height);
    auto height = heights.begin();
    for (int y = 0; y < picture.height(); ++y) {
        // The span ends at the picture's width because a scan line may be padded beyond it, while
        // the heights have no padding.
        for (uchar& pixel : std::span(picture.scanLine(y), picture.width())) {
            if (std::isnan(*height)) pixel = NoHeightIndex;
            // With a highest point of 1000, a height of 500 gives 5 + 125 = 130 and the peak gives
            // 255. The comparison is false for a height that is not a number, so the index set
            // just before survives, and it also keeps a `highest` of 0 from being divided by.
            if (*height > 0) pixel = FirstGreyIndex + Round(*height / highest * (LastGreyIndex - FirstGreyIndex));
            ++height;
        }
    }
}

/// The pixels at which lines cross a side of `span` degrees and `pixels`, counted from its start or, if `fromEnd`,
/// back.
std::vector<int> GraticulePixels(double span, double interval, int pixels, bool fromEnd) {
    std::vector<int> lines;
    // Written as a negation so that an interval that is not a number is turned away too.
    if (!(interval > FinestInterval)) return lines;
    // The margin keeps a rounding error from putting a line on the far edge.
    for (int line = 1; line * interval < span - FinestInterval / 100; ++line) {
        // A span of 1 degree at an interval of 0.25 over 600 pixels gives 150, 300 and 450, or
        // 450, 300 and 150 from the end; the fourth line would lie on the edge and is left out.
        const double share = line * interval / span;
        const int pixel = Round((fromEnd ? 1 - share : share) * pixels);
        // Lines closer together than a pixel fall on the same one. The pixels only move in one
        // direction, so comparing with the last is enough.
        if (lines.empty() || lines.back() != pixel) lines.push_back(pixel);
    }
    return lines;
}

/// Black where the border, the graticule and the corner labels are.
QImage DrawInk(const TBlankMap& map) {
    const auto [north, west, south, east] = map.Area;
    // Drawn apart from the map because QPainter cannot paint on an indexed image.
    QImage ink(map.MapWidth, map.MapHeight, QImage::Format_Grayscale8);
    ink.fill(Qt::white);
    QPainter painter(&ink);
    // A rectangle's outline reaches one pixel beyond its width and height, so it is made smaller
    // to keep the right and bottom borders in the picture.
    painter.drawRect(ink.rect().adjusted(0, 0, -1, -1));
    // Latitude lines count from the south edge, which is the bottom, while pixel rows count from
    // the top.
    for (const int y : GraticulePixels(north - south, map.GridInterval, map.MapHeight, true)) {
        painter.drawLine(0, y, map.MapWidth, y);
    }
    for (const int x : GraticulePixels(east - west, map.GridInterval, map.MapWidth, false)) {
        painter.drawLine(x, 0, x, map.MapHeight);
    }
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    const QRect inside = ink.rect().adjusted(1, 1, -1, -1);
    painter.drawText(inside, Qt::AlignTop | Qt::AlignLeft, FormatLocation({north, west}));
    painter.drawText(inside, Qt::AlignTop | Qt::AlignRight, FormatLocation({north, east}));
    painter.drawText(inside, Qt::AlignBottom | Qt::AlignLeft, FormatLocation({south, west}));
    painter.drawText(inside, Qt::AlignBottom | Qt::AlignRight, FormatLocation({south, east}));
    return ink;
}

// Both images must have the same size. Ink darker than the middle grey becomes foreground, so 127
// counts and 128 does not; elsewhere the relief or background stays.
void ApplyInk(QImage& picture, const QImage& ink) {
    constexpr uchar MidGrey = 128;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        const uchar* inkRow = ink.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (inkRow[x] < MidGrey) row[x] = ForegroundIndex;
        }
    }
}

}  // namespace

void TBlankMap::FitHeight() {
    const auto [north, west, south, east] = Area;
    if (east <= west || north <= south) return;
    // A degree of longitude shrinks with the cosine of the latitude. An area 2 degrees wide and 1
    // high around latitude 60 at 800 pixels gives 0.5 * 800 / 0.5 = 800, a square.
    MapHeight = Round((north - south) / (east - west) * MapWidth / std::cos(DegToRad((north + south) / 2)));
}

QString TBlankMap::Fault() const {
    if (Area.North <= Area.South || Area.North > 90 || Area.South < -90) {
        return Translate("NewMap.BadLatitudes", "Invalid Latitude range");
    }
    // An area across the 180 degree meridian, say from 170 to -170, has its east below its west
    // and is refused here as well.
    if (Area.East <= Area.West || Area.East > 180 || Area.West < -180) {
        return Translate("NewMap.BadLongitudes", "Invalid Longitude range");
    }
    if (MapName.isEmpty() || MapName.contains('/') || MapName.contains('\\')) {
        return Translate("NewMap.BadName", "Invalid Map Name");
    }
    // The corners of a side of one pixel would coincide, and could not be calibrated.
    if (std::min(MapWidth, MapHeight) < 2 || std::max(MapWidth, MapHeight) > LongestSide) {
        return Translate("NewMap.BadWidth", "Invalid Map Width");
    }
    return {};
}

QImage TBlankMap::Draw(const THeightSource& relief, const std::function<void(int)>& onRow) const {
    QImage picture(MapWidth, MapHeight, QImage::Format_Indexed8);
    // QImage reports a failed allocation by being null, not by throwing.
    if (picture.isNull()) throw std::bad_alloc();
    picture.setColorTable(ColorTable(*this, relief != nullptr));
    // A new image holds undefined pixels, and the shading does not write to all of them.
    picture.fill(BackgroundIndex);
    if (relief) Shade(picture, SampleHeights(*this, relief, onRow));
    ApplyInk(picture, DrawInk(*this));
    return picture;
}

TCvnMapInfo TBlankMap::MakeRecord(const QString& picturePath) const {
    const auto [north, west, south, east] = Area;
    // The reference points name the last pixel, not the size: a width of 800 gives 799.
    const int right = MapWidth - 1;
    const int bottom = MapHeight - 1;
    TCvnMapInfo record;
    record.FileName = picturePath;
    record.Name = MapName;
    record.EditionDate = NowUtc();
    record.SetProjection(TProjEquidistantCylindrical());
    // Latitude, longitude, x and y of the corners, clockwise from the top left. They also serve as
    // the border, so the whole picture counts as map, and they have to be set before the
    // calibration that reads them.
    record.RefPoints = {
        {north, west, 0, 0}, {north, east, right, 0}, {south, east, right, bottom}, {south, west, 0, bottom}};
    record.BorderPolygon = record.RefPoints;
    record.CalibrateFromRefPoints();
    record.ComputeResolution();
    return record;
}

QString SaveBlankMap(const QImage& picture) {
    const QString folder = GetAppDataFolder() + "Corvane/";
    QString path = folder + "NEW.BMP";
    // The first free name is taken: NEW.BMP, then NEW00001.BMP, NEW00002.BMP and so on.
    for (int number = 1; QFileInfo::exists(path); ++number) path = folder + FormatInvariant("NEW%5.5d.BMP", number);
    SaveFile(path, [&](QIODevice& file) {
        QImageWriter writer(&file, "bmp");
        if (!writer.write(picture)) throw EFileError(QString("%1: %2").arg(path, writer.errorString()));
    });
    return path;
}
