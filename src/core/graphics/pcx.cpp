/*
 * Decodes PCX bytes into a picture. `DecodePcx` reads and checks the header, makes a bitmap that
 * is either RGB or indexed, then expands one row of plane bytes at a time with `TRowReader` and
 * joins its planes into pixels. The joining functions index without checks of their own and rely
 * on what `ReadHeader` refuses.
 */
#include "core/graphics/pcx.h"

#include "core/graphics/dib.h"
#include "platform/byte_stream.h"

namespace {

constexpr int HeaderSize = 128;
constexpr int HeaderPaletteOffset = 16;
/// A marker byte and 256 colours.
constexpr int TrailingPaletteSize = 769;
constexpr char TrailingPaletteMarker = 0x0C;
constexpr int RunMarker = 0xC0;
constexpr int LongestRun = 0x3F;

struct TPcxHeader {
    bool Packed;
    int Bits;
    QSize Size;
    int Planes;
    /// Bytes of one plane of one row.
    int PlaneSize;

    bool IsTrueColor() const { return Bits == 8 && Planes >= 3; }
};

TPcxHeader ReadHeader(ByteReader& in) {
    TPcxHeader header{};
    header.Packed = in.Seek(2).Bool();
    header.Bits = in.U8();
    // Braced initialisers are evaluated from left to right, so x is read before y.
    const QPoint first{in.U16(), in.U16()};
    const QPoint last{in.U16(), in.U16()};
    // Both corners belong to the picture: columns 0 to 639 make a width of 640.
    header.Size = QRect(first, last).size();
    header.Planes = in.Seek(65).U8();
    header.PlaneSize = in.U16();
    in.Seek(HeaderSize);

    const bool knownDepth = header.Planes >= 1 && header.Planes <= 4 && std::has_single_bit<unsigned>(header.Bits) &&
                            (header.IsTrueColor() || header.Bits * header.Planes <= 8);
    // A plane row must hold every pixel: ten pixels of one bit need a `PlaneSize` of at least 2,
    // since one byte holds only 8. Without this the join loops would read past the row.
    if (!knownDepth || header.Size.isEmpty() || header.PlaneSize * 8 < header.Size.width() * header.Bits) {
        throw EBadData("Invalid PCX header");
    }
    // Two bytes give one run at most, so a size that the file cannot fill is refused before it is allocated.
    in.CheckCount(qint64{header.Size.height()} * header.Planes * header.PlaneSize / LongestRun, 2);
    return header;
}

QList<QRgb> ReadColors(ByteReader& in, int count) {
    QList<QRgb> colors;
    while (colors.size() < count) {
        // Red and green are read in statements of their own because the order in which arguments
        // are evaluated is not fixed.
        const int red = in.U8();
        const int green = in.U8();
        colors << qRgb(red, green, in.U8());
    }
    return colors;
}

QList<QRgb> ReadPalette(const QByteArray& bytes, const TPcxHeader& header) {
    ByteReader in(bytes);
    const int depth = header.Bits * header.Planes;
    if (depth == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (depth <= 4) return ReadColors(in.Seek(HeaderPaletteOffset), 16);
    const qsizetype start = bytes.size() - TrailingPaletteSize;
    // The 256 colours are located from the end of the file; without the marker, or when they would
    // overlap the header, a grey ramp stands in.
    if (start >= HeaderSize && bytes[start] == TrailingPaletteMarker) return ReadColors(in.Seek(start + 1), 256);
    QList<QRgb> greys;
    for (int level = 0; level < 256; ++level) greys << qRgb(level, level, level);
    return greys;
}

/// Some writers let a run go on into the next row.
class TRowReader {
public:
    TRowReader(ByteReader& in, const TPcxHeader& header)
        : in_(in), packed_(header.Packed), row_(header.Planes * header.PlaneSize) {}

    // The span shows `row_` itself, so the next call overwrites it.
    std::span<const std::uint8_t> Next() {
        for (std::uint8_t& byte : row_) {
            while (runLeft_ == 0) StartRun();
            byte = runValue_;
            --runLeft_;
        }
        return row_;
    }

private:
    void StartRun() {
        runValue_ = in_.U8();
        runLeft_ = 1;
        // From 0xC0 up, the low six bits are a count: C5 07 gives five bytes of 7. A count of zero
        // uses up its value byte and yields nothing, which is why `Next` loops until a run has
        // length.
        if (!packed_ || runValue_ < RunMarker) return;
        runLeft_ = runValue_ & LongestRun;
        runValue_ = in_.U8();
    }

    ByteReader& in_;
    bool packed_;
    std::vector<std::uint8_t> row_;
    std::uint8_t runValue_ = 0;
    int runLeft_ = 0;
};

void JoinColorPlanes(std::span<const std::uint8_t> row, std::size_t planeSize, std::span<QRgb> pixels) {
    for (std::size_t x = 0; x < pixels.size(); ++x)
        pixels[x] = qRgb(row[x], row[planeSize + x], row[2 * planeSize + x]);
}

// Adds one plane's bits after another with OR, so the pixels must be zero on entry. With one bit
// and four planes, pixel 10 takes bit 5 of byte 1 in each plane, and plane 2 contributes the value
// 4.
void JoinIndexPlanes(std::span<const std::uint8_t> row, const TPcxHeader& header, std::span<std::uint8_t> pixels) {
    const int mask = (1 << header.Bits) - 1;
    for (int plane = 0; plane < header.Planes; ++plane) {
        const auto bytes = row.subspan(plane * header.PlaneSize);
        for (std::size_t x = 0, bit = 0; x < pixels.size(); ++x, bit += header.Bits) {
            pixels[x] |= (bytes[bit / 8] >> (8 - header.Bits - bit % 8) & mask) << plane * header.Bits;
        }
    }
}

}  // namespace

bool IsPcx(const QByteArray& bytes) {
    constexpr char Manufacturer = 0x0A;
    constexpr std::uint8_t LastVersion = 5;
    return bytes.size() >= HeaderSize && bytes[0] == Manufacturer &&
           static_cast<std::uint8_t>(bytes[1]) <= LastVersion && static_cast<std::uint8_t>(bytes[2]) <= 1;
}

QImage DecodePcx(const QByteArray& bytes) {
    ByteReader in(bytes);
    const TPcxHeader header = ReadHeader(in);
    TDib picture = header.IsTrueColor() ? TDib(header.Size, PixelFormat::Rgb)
                                        : TDib(header.Size, PixelFormat::Indexed, ReadPalette(bytes, header));
    TRowReader rows(in, header);
    for (int y = 0; y < picture.GetHeight(); ++y) {
        if (header.IsTrueColor()) {
            JoinColorPlanes(rows.Next(), header.PlaneSize, picture.ColorRow(y));
        } else {
            JoinIndexPlanes(rows.Next(), header, picture.IndexRow(y));
        }
    }
    return picture.Image();
}
