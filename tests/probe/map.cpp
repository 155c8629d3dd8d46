#include <libdeflate.h>
#include <zlib.h>

#include <QThread>
#include <QThreadPool>

#include <bit>
#include <future>

#include "app/features/raster_formats.h"
#include "probe/probe.h"
#include "raster/raster_readers.h"

namespace {

/// Turns rows of a picture into red, green and blue bytes.
class TRgbRows {
public:
    explicit TRgbRows(const QImage& picture) : picture_(picture) {
        const QList<QRgb> palette = picture.colorTable();
        for (qsizetype i = 0; i < palette.size() && i < 256; ++i) colours_[i] = Bytes(palette[i]);
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            for (int pixel = 0; pixel < 8; ++pixel) std::memcpy(eights_[i].data() + 3 * pixel, &colours_[i], 3);
        }
    }

    /// Of rows `top` to `top` + `count` - 1.
    std::uint32_t Crc(int top, int count) const {
        const int width = picture_.width();
        // A pixel is written as four bytes, of which the next pixel overwrites the last; eight are written as 28.
        std::vector<uchar> row(3 * width + 4);
        std::uint32_t crc = 0;
        for (int y = top; y < top + count; ++y) {
            const uchar* line = picture_.constScanLine(y);
            uchar* out = row.data();
            if (picture_.format() == QImage::Format_Indexed8) {
                int x = 0;
                // Most of a chart is runs of one index: eight pixels of one are written as three words.
                for (; x + 8 <= width; x += 8, out += 24) {
                    std::uint64_t eight;
                    std::memcpy(&eight, line + x, sizeof(eight));
                    if (eight == std::rotl(eight, 8)) {
                        std::memcpy(out, eights_[line[x]].data(), 24);
                        continue;
                    }
                    for (int i = 0; i < 8; ++i) std::memcpy(out + 3 * i, &colours_[line[x + i]], 4);
                }
                for (; x < width; ++x, out += 3) std::memcpy(out, &colours_[line[x]], 4);
            } else {
                const auto* pixels = reinterpret_cast<const QRgb*>(line);
                for (int x = 0; x < width; ++x, out += 3) {
                    const std::uint32_t bytes = Bytes(pixels[x]);
                    std::memcpy(out, &bytes, 4);
                }
            }
            crc = libdeflate_crc32(crc, row.data(), 3 * width);
        }
        return crc;
    }

private:
    /// Red, green and blue in the order of memory, on a machine of either byte order.
    static std::uint32_t Bytes(QRgb colour) {
        const std::array<uchar, 4> bytes{static_cast<uchar>(qRed(colour)), static_cast<uchar>(qGreen(colour)),
                                         static_cast<uchar>(qBlue(colour)), 0};
        return std::bit_cast<std::uint32_t>(bytes);
    }

    const QImage& picture_;
    std::array<std::uint32_t, 256> colours_{};
    /// Eight pixels of each index.
    std::array<std::array<uchar, 24>, 256> eights_{};
};

/// The CRC-32 of a picture's rows as red, green and blue bytes, its rows shared out among the pool's threads and the
/// caller's: the CRC of two pieces one after the other follows from the CRCs of each.
std::uint32_t RgbCrc(const QImage& picture, QThreadPool& pool) {
    const TRgbRows rows(picture);
    const int pieces = std::clamp(pool.maxThreadCount() + 1, 1, picture.height());
    const auto rowOf = [&](int piece) { return piece * picture.height() / pieces; };
    std::vector<std::future<std::uint32_t>> crcs;
    for (int piece = 1; piece < pieces; ++piece) {
        auto task = std::make_shared<std::packaged_task<std::uint32_t()>>(
            [&rows, top = rowOf(piece), bottom = rowOf(piece + 1)] { return rows.Crc(top, bottom - top); });
        crcs.push_back(task->get_future());
        pool.start([task] { (*task)(); });
    }
    uLong crc = rows.Crc(0, rowOf(1));
    // Every piece is done before any failure leaves the rows that they read.
    for (auto& piece : crcs) piece.wait();
    for (int piece = 1; piece < pieces; ++piece) {
        crc =
            crc32_combine(crc, crcs[piece - 1].get(), z_off_t{3} * picture.width() * (rowOf(piece + 1) - rowOf(piece)));
    }
    return crc;
}

/// Rows of a band of the whole width: as many as about 64 MB of indexes hold, up to four tiles, in whole tiles where
/// they can be, so that the blocks are decoded straight into the band. A chart of 262,144 columns gets bands of one
/// tile, which took 1 GB at four tiles.
int BandRows(int width) {
    constexpr qint64 BandBytes = qint64{64} << 20;
    const int rows = static_cast<int>(std::clamp<qint64>(BandBytes / std::max(width, 1), 1, 4 * TileSize));
    return rows >= TileSize ? rows / TileSize * TileSize : rows;
}

/// Of all pixels as red, green and blue bytes, top row first.
QString RgbChecksum(TCvnBaseMap& map) {
    const int bandRows = BandRows(map.ImageWidth());
    QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    uLong crc = 0;
    for (int top = 0; top < map.ImageHeight(); top += bandRows) {
        const QImage band = map.Draw({0, top, map.ImageWidth(), std::min(bandRows, map.ImageHeight() - top)});
        crc = crc32_combine(crc, RgbCrc(band, pool), z_off_t{3} * band.width() * band.height());
    }
    return QString("%1").arg(crc, 8, 16, QChar('0'));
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
