/*
 * Builds a little-endian classic TIFF in memory and saves it in one go. The picture is first
 * brought to 8-bit indices, then each row is packed as a strip of its own while its offset and
 * size are noted. The arrays that the directory refers to follow the strips, and the directory
 * comes last, when all offsets are known and the header can be pointed at it.
 */
#include "support/raster/packbits_tiff.h"

#include <tiff.h>

#include "core/graphics/palette.h"
#include "core/tools/packing.h"
#include "platform/byte_stream.h"
#include "platform/files.h"

namespace {

constexpr int ColourCount = 256;
constexpr char Software[] = "Corvane 3.0";
constexpr std::uint32_t DotsPerCentimetre = 100;
constexpr std::size_t DirectoryPointerAt = 4;

struct TEntry {
    std::uint16_t Tag;
    TIFFDataType Type;
    std::uint32_t Count;
    /// Or where the values are, when they take more than four bytes.
    std::uint32_t Value;
};

/// Its own colours when they fit into a palette.
QList<QRgb> PaletteFor(const QImage& rgb) {
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Looking at the left neighbour first spares a set lookup for each further pixel of a
            // run; a row's first pixel has no such neighbour.
            if (x == 0 || row[x] != row[x - 1]) colours.insert(row[x]);
        }
        if (colours.size() > ColourCount) return CreateColorCubePalette();
    }
    QList<QRgb> palette = colours.values();
    // A QSet has no fixed order, so without sorting the same picture could give different palettes
    // and indices from run to run.
    std::ranges::sort(palette);
    return palette;
}

QImage Indexed(const QImage& image) {
    if (image.format() == QImage::Format_Indexed8) return image;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return MapToPalette(rgb, PaletteFor(rgb));
}

// Each of these gives the value of its directory entry.

std::uint32_t WriteLongs(ByteWriter& out, const std::vector<std::uint32_t>& values) {
    // One long fits into the entry itself, as for a picture of one row; more are written out and
    // the entry gets their offset.
    if (values.size() == 1) return values.front();
    const std::uint32_t start = out.Size();
    for (const std::uint32_t value : values) out.U32(value);
    return start;
}

std::uint32_t WriteColourMap(ByteWriter& out, const QList<QRgb>& palette) {
    constexpr int ByteToShort = 257;
    const std::uint32_t start = out.Size();
    for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
        // TIFF wants all reds, then all greens, then all blues, as 16-bit values: 255 * 257 =
        // 65535, the full range. Entries past the end of a short palette come out as 0, black.
        for (int i = 0; i < ColourCount; ++i) out.U16((QColor(palette.value(i)).*channel)() * ByteToShort);
    }
    return start;
}

void WriteDirectory(ByteWriter& out, std::initializer_list<TEntry> entries) {
    out.PatchU32(DirectoryPointerAt, out.Size());
    out.U16(entries.size());
    for (const TEntry& entry : entries) out.U16(entry.Tag).U16(entry.Type).U32(entry.Count).U32(entry.Value);
    out.U32(0);
}

QByteArray EncodeTiff(const QImage& image) {
    const std::uint32_t width = image.width();
    const std::uint32_t height = image.height();
    ByteWriter out;
    // The zero holds the place of the directory's offset, which WriteDirectory patches in.
    out.Bytes("II").U16(TIFF_VERSION_CLASSIC).U32(0);
    const std::uint32_t softwareAt = out.Size();
    out.ZeroEndedText(Software);

    std::vector<std::uint32_t> offsets, sizes;
    for (std::uint32_t y = 0; y < height; ++y) {
        const QByteArray row = PackBitsEncode(QByteArrayView(image.constScanLine(y), width));
        offsets.push_back(out.Size());
        sizes.push_back(row.size());
        // The padding byte keeps the next offset even, as TIFF asks of directories and values; the
        // noted size leaves it out.
        out.Bytes(row).Fill(row.size() % 2);
    }
    // A braced list is evaluated from left to right and before the call, so the arrays are in the
    // file before the directory's offset is taken. Entries must stay in ascending order of tag.
    WriteDirectory(out, {
                            {TIFFTAG_SUBFILETYPE, TIFF_LONG, 1, 0},
                            {TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, width},
                            {TIFFTAG_IMAGELENGTH, height > UINT16_MAX ? TIFF_LONG : TIFF_SHORT, 1, height},
                            {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 8},
                            {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_PACKBITS},
                            {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_PALETTE},
                            {TIFFTAG_STRIPOFFSETS, TIFF_LONG, height, WriteLongs(out, offsets)},
                            {TIFFTAG_ROWSPERSTRIP, TIFF_SHORT, 1, 1},
                            {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, height, WriteLongs(out, sizes)},
                            {TIFFTAG_XRESOLUTION, TIFF_RATIONAL, 1, WriteLongs(out, {DotsPerCentimetre, 1})},
                            {TIFFTAG_YRESOLUTION, TIFF_RATIONAL, 1, WriteLongs(out, {DotsPerCentimetre, 1})},
                            {TIFFTAG_RESOLUTIONUNIT, TIFF_SHORT, 1, RESUNIT_CENTIMETER},
                            {TIFFTAG_SOFTWARE, TIFF_ASCII, sizeof Software, softwareAt},
                            {TIFFTAG_COLORMAP, TIFF_SHORT, 3 * ColourCount, WriteColourMap(out, image.colorTable())},
                        });
    return out.Data();
}

}  // namespace

void WritePackBitsTiff(const QImage& image, const QString& path) {
    SaveFile(path, EncodeTiff(Indexed(image)));
}
