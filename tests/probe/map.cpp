#include <immintrin.h>
#include <libdeflate.h>
#include <zlib.h>

#include <QThread>

#include <bit>
#include <future>

#include "app/features/raster_formats.h"
#include "probe/probe.h"
#include "raster/raster_readers.h"

namespace {

#if defined(__x86_64__)
/// Eight pixels in one step: their colours gathered from the table as four bytes each, of which the first three are
/// kept. Gives how many pixels it did; writes up to 4 bytes past the 24 of the last eight.
__attribute__((target("avx2"))) int IndexesToRgbWide(const uchar* indexes, int width, const std::uint32_t* colours,
                                                     uchar* out) {
    const __m256i keepRgb = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                             8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 8 <= width; x += 8, out += 24) {
        const __m256i at = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indexes + x)));
        const __m256i rgb =
            _mm256_shuffle_epi8(_mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), at, 4), keepRgb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(rgb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(rgb, 1));
    }
    return x;
}

bool HasAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
#endif

/// Turns rows of a picture into red, green and blue bytes.
class TRgbRows {
public:
    explicit TRgbRows(const QImage& picture) : picture_(picture) {
        const QList<QRgb> palette = picture.colorTable();
        for (qsizetype i = 0; i < palette.size() && i < 256; ++i) colours_[i] = Bytes(palette[i]);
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
#if defined(__x86_64__)
                if (HasAvx2()) {
                    x = IndexesToRgbWide(line, width, colours_.data(), out);
                    out += 3 * x;
                }
#endif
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
};

/// The CRC-32 of a picture's rows as red, green and blue bytes, its rows shared out among the cores: the CRC of two
/// pieces one after the other follows from the CRCs of each.
std::uint32_t RgbCrc(const QImage& picture) {
    const TRgbRows rows(picture);
    const int pieces = std::clamp(QThread::idealThreadCount(), 1, picture.height());
    std::vector<std::future<std::uint32_t>> crcs;
    for (int piece = 0; piece < pieces; ++piece) {
        const int top = piece * picture.height() / pieces;
        const int bottom = (piece + 1) * picture.height() / pieces;
        crcs.push_back(std::async(std::launch::async, [&rows, top, bottom] { return rows.Crc(top, bottom - top); }));
    }
    uLong crc = crcs.front().get();
    for (int piece = 1; piece < pieces; ++piece) {
        const int rowsOfPiece = (piece + 1) * picture.height() / pieces - piece * picture.height() / pieces;
        crc = crc32_combine(crc, crcs[piece].get(), z_off_t{3} * picture.width() * rowsOfPiece);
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
    uLong crc = 0;
    for (int top = 0; top < map.ImageHeight(); top += bandRows) {
        const QImage band = map.Draw({0, top, map.ImageWidth(), std::min(bandRows, map.ImageHeight() - top)});
        crc = crc32_combine(crc, RgbCrc(band), z_off_t{3} * band.width() * band.height());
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
