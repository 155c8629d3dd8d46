/*
 * Turns an open map into a BMP and into a text of reference points. The image is built in bands
 * from the bottom up; for each one the tiles beneath it are fetched, clipped and copied in, and
 * the band is written before the next is made. A tile that straddles two bands is therefore
 * decoded once for each. The text takes its positions from the map's polynomials.
 */
#include "raster/cx4/cx4_exports.h"

#include "core/profile/version.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"
#include "raster/band_writers.h"
#include "raster/cx4/cx4_container.h"

namespace {

/// The palette entry nearest to white, which stands where a tile is missing.
int WhiteIndex(const QList<QRgb>& palette) {
    // The plain sum of the three channels; among equals the first entry wins.
    const auto brightness = [](QRgb colour) { return qRed(colour) + qGreen(colour) + qBlue(colour); };
    return static_cast<int>(std::ranges::max_element(palette, {}, brightness) - palette.begin());
}

/// Copies the part of a tile that lies in the band. Both have the same pixel format.
void CopyTile(const QImage& tile, const QPoint& tileCorner, QImage& band, const QPoint& bandCorner) {
    // Both rectangles are in image pixels. The overlap also cuts off the part of an edge tile that
    // reaches past the image.
    const QRect overlap = QRect(tileCorner, tile.size()) & QRect(bandCorner, band.size());
    if (overlap.isEmpty()) return;
    const int bytes = tile.depth() / 8;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
        std::memcpy(band.scanLine(y - bandCorner.y()) + (overlap.left() - bandCorner.x()) * bytes,
                    tile.constScanLine(y - tileCorner.y()) + (overlap.left() - tileCorner.x()) * bytes,
                    overlap.width() * bytes);
    }
}

/// Fills a band with the tiles under it, skipping those that cannot be read.
void DrawTiles(const TCx4Map& map, QImage& band, int top) {
    const QSize tile = map.TileExtent();
    // With tiles of 512, a band of 128 rows from row 488 ends at 615 and so needs tile rows 0 and
    // 1.
    const int lastRow = (top + band.height() - 1) / tile.height();
    const int columns = (map.ImageSize().width() + tile.width() - 1) / tile.width();
    for (int row = top / tile.height(); row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            QImage picture;
            try {
                picture = map.GetTile(column, row);
            } catch (const ECorvane&) {
                continue;
            }
            // CopyTile moves raw bytes, so the formats must agree before it runs.
            if (picture.format() != band.format()) picture = picture.convertToFormat(band.format(), band.colorTable());
            CopyTile(picture, {column * tile.width(), row * tile.height()}, band, {0, top});
        }
    }
}

}  // namespace

void ExportImage(const TCx4Map& map, QIODevice& out) {
    const QSize size = map.ImageSize();
    const QList<QRgb>& palette = map.Palette();
    TBmpBandWriter bmp(out, size, palette);
    const bool paletted = !palette.isEmpty();
    for (int bottom = size.height(); bottom > 0; bottom -= ExportBandRows) {
        // The last band, at the top of the image, may be shorter: 1000 rows make seven bands of
        // 128 and one of 104.
        const int top = std::max(bottom - ExportBandRows, 0);
        QImage band(size.width(), bottom - top, paletted ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        if (band.isNull()) throw std::bad_alloc();
        // What a band held before must not show where a tile is missing.
        if (paletted) {
            band.setColorTable(palette);
            band.fill(WhiteIndex(palette));
        } else {
            band.fill(Qt::white);
        }
        DrawTiles(map, band, top);
        bmp.WriteBand(band);
    }
}

void ExportImage(const TCx4Map& map, const QString& path) {
    SaveFile(path, [&](QIODevice& out) { ExportImage(map, out); });
}

QByteArray PathAwayCalibration(const TCx4Map& map, const QString& name) {
    QStringList lines{"// Software Version" + GetProgramVersion(), "// Map exported for conversion to PathAway",
                      "// Projection and datum information may not match actual map image", "vr=1.16",
                      "nm=" + (name.isEmpty() ? map.Name : name)};
    if (!map.Copyright.isEmpty()) lines << "cr=" + map.Copyright;
    lines << "dm=WGS84"
          << "pr=Equirectangular";
    const QSize size = map.ImageSize();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Points run row by row from the top left, so rp5 is the centre. A width of 1000 gives
            // columns 0, 500 and 1000, the last being the image's right edge, one past its last
            // pixel.
            const int x = Round(size.width() / 2.0 * j);
            const int y = Round(size.height() / 2.0 * i);
            // False keeps the map record out of it, so the points come from the polynomials even
            // where a record exists.
            const TLatLong position = map.PixelToLatLon({double(x), double(y)}, false);
            lines << FormatInvariant("rp%d=%.6f,%.6f,%d,%d", j + 3 * i + 1, position.Latitude, position.Longitude, x,
                                     y);
        }
    }
    return ToAnsi(lines.join("\r\n") + "\r\n");
}

void WritePathAwayCalibration(const TCx4Map& map, const QString& path, const QString& name) {
    SaveFile(path, PathAwayCalibration(map, name));
}
