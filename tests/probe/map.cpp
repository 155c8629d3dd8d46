#include "app/features/raster_formats.h"
#include "core/crypto/crc.h"
#include "probe/probe.h"
#include "raster/raster_readers.h"

namespace {

/// Of all pixels as red, green and blue bytes, top row first.
QString RgbChecksum(TCvnBaseMap& map) {
    TCRC crc;
    for (int top = 0; top < map.ImageHeight(); top += TileSize) {
        const QRect rows(0, top, map.ImageWidth(), std::min(TileSize, map.ImageHeight() - top));
        const QImage band = map.DrawRect(rows).convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < band.height(); ++y) crc.Update({band.constScanLine(y), 3 * band.width()});
    }
    return QString("%1").arg(crc.GetCRC(), 8, 16, QChar('0'));
}

/// Null for a map that does not say where it lies.
QJsonValue Corners(const TCvnBaseMap& map) {
    if (!map.IsReferenced()) return {};
    const auto [width, height] = map.ImageSize();
    QJsonArray corners;
    for (const QPoint pixel : {QPoint(0, 0), QPoint(width, 0), QPoint(width, height), QPoint(0, height)}) {
        const TLatLong corner = map.PixelToLatLon(PointToDoublePoint(pixel));
        corners.append(QJsonValue(QJsonArray{corner.Latitude, corner.Longitude}));
    }
    return corners;
}

const TProbeCommand command("map", "FILE", 1, [](const QStringList& arguments) {
    RegisterRasterFormats();
    const auto map = OpenRasterMap(arguments.front());
    PrintJson(QJsonObject{{"width", map->ImageWidth()},
                          {"height", map->ImageHeight()},
                          {"corners", Corners(*map)},
                          {"rgb_crc32", RgbChecksum(*map)}});
});

}  // namespace
