/*
 * Writes a picture as a tiled file to a device that must be able to seek. The header, the palette
 * if there is one and a zeroed offset table go first, then the optional record text, overview and
 * quarter tiles, and last the full tiles. Offsets are known only once the tiles are coded, so each
 * table is reserved, then filled in by seeking back. Tiles and blocks are appended through
 * TTileStream, which keeps positions within 32 bits.
 */
#include "raster/cx4/cpb2_writer.h"

#include <QBuffer>
#include <QImageWriter>

#include <future>
#include <thread>

#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "raster/cx4/cx4_layout.h"

namespace {

using namespace Cx4Layout;

constexpr std::int32_t Version = 0x10000;
constexpr std::int32_t Reserved = 40;
// Room for 256 entries of four bytes, whatever the number of colours used.
constexpr int PaletteSize = 1024;
constexpr int DefaultJpegQuality = 90;
constexpr int BestZlib = 9;

bool IsPaletted(const TCpb2Layout& layout) {
    return !layout.Palette.isEmpty();
}

/// Bottom-up rows, blue-green-red for 24 bits, each padded to four bytes.
QByteArray RawRows(const QImage& tile) {
    // The row format follows the tile and not the layout, so the drawer has to give Indexed8 tiles
    // when the layout has a palette, to match the depth in the header.
    const bool paletted = tile.format() == QImage::Format_Indexed8;
    const QImage rows = paletted ? tile : tile.convertToFormat(QImage::Format_BGR888);
    const qsizetype used = qsizetype{rows.width()} * (paletted ? 1 : 3);
    // A 24-bit row of 5 pixels uses 15 bytes and gets a stride of (15 + 3) / 4 * 4 = 16. The
    // padding stays zero from the fill below.
    const qsizetype stride = (used + 3) / 4 * 4;
    QByteArray raw(stride * rows.height(), '\0');
    for (int y = 0; y < rows.height(); ++y) {
        // Row 0 lands at the end of the buffer. Only the used bytes are copied, as the image may
        // pad its own rows differently.
        std::memcpy(raw.data() + stride * (rows.height() - 1 - y), rows.constScanLine(y), used);
    }
    return raw;
}

QByteArray EncodeTile(const TCpb2Layout& layout, const QImage& tile) {
    switch (layout.Compression) {
        case TCx4Compression::Jpeg: {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "JPEG");
            // A quality of 0 or 101 becomes the default of 90.
            const bool inRange = layout.JpegQuality >= 1 && layout.JpegQuality <= 100;
            writer.setQuality(inRange ? layout.JpegQuality : DefaultJpegQuality);
            if (!writer.write(tile.convertToFormat(QImage::Format_RGB32))) throw ECx4(writer.errorString());
            return bytes;
        }
        case TCx4Compression::Zlib: return Deflate(RawRows(tile), BestZlib);
        case TCx4Compression::Bzip2: return Bzip2Pack(RawRows(tile));
        case TCx4Compression::PackBits:
        case TCx4Compression::None: break;
    }
    return RawRows(tile);
}

QByteArray BmpFileOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP")) throw ECx4("The overview cannot be coded");
    return bytes;
}

void WriteTable(ByteWriter& out, const std::vector<std::uint32_t>& offsets) {
    for (const std::uint32_t offset : offsets) out.U32(offset);
}

/// Tiles are drawn on the caller's thread, since a reader need not draw from others, coded on a few threads and written
/// in their order.
class TTileStream {
public:
    TTileStream(QIODevice& out, const TCpb2Layout& layout, const TCpb2Drawer& draw)
        : out_(out), layout_(layout), draw_(draw) {}

    /// Gives the table: where each tile starts, and where the last one ends.
    std::vector<std::uint32_t> Write(const std::vector<std::pair<QRect, QSize>>& tiles,
                                     const std::function<void(int)>& written) {
        // Starts with the position of the first tile, so n tiles give n + 1 entries and tile i is
        // offsets[i + 1] - offsets[i] bytes long.
        std::vector<std::uint32_t> offsets{Position()};
        // The hardware count may be reported as 0, so at least one lane is kept.
        const std::size_t lanes = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
        std::vector<std::future<QByteArray>> pending;
        std::size_t next = 0;
        const auto launch = [&] {
            const auto& [area, size] = tiles[next++];
            pending.push_back(
                std::async(std::launch::async, [this, tile = draw_(area, size)] { return EncodeTile(layout_, tile); }));
        };
        while (next < tiles.size() && pending.size() < lanes) launch();
        for (std::size_t done = 0; done < tiles.size(); ++done) {
            // Waiting in tile order keeps the file in order, whichever task ends first. One tile
            // is launched for each one collected: with 4 lanes, tile 4 is drawn once tile 0 is
            // coded. An exception from coding comes out here, and the remaining futures wait for
            // their tasks on destruction, so none outlives the layout.
            const QByteArray bytes = pending[done].get();
            if (next < tiles.size()) launch();
            Append(bytes);
            offsets.push_back(Position());
            if (written) written(static_cast<int>(done + 1));
        }
        return offsets;
    }

    void Append(const QByteArrayView bytes) {
        // Checked before writing, which is what makes the narrowing cast in Position lossless.
        if (out_.pos() + bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw ECx4(Translate("Export.FormatLimit", "The export would be larger than its format can hold (4 GB)."));
        }
        out_.write(bytes.data(), bytes.size());
    }

    std::uint32_t Position() const { return static_cast<std::uint32_t>(out_.pos()); }

private:
    QIODevice& out_;
    // Held by reference: the layout and the drawer must outlive the stream.
    const TCpb2Layout& layout_;
    const TCpb2Drawer& draw_;
};

QByteArray Header(const TCpb2Layout& layout, std::uint32_t content) {
    const QSize tiles = TilesFor(layout.ImageSize, layout.TileSize);
    ByteWriter header;
    header.Bytes(QByteArray(Cpb2Magic.data(), Cpb2Magic.size()))
        .I32(Version)
        .U32(content)
        .I32(Reserved)
        .I32(layout.ImageSize.width())
        .I32(layout.ImageSize.height())
        .I32(layout.TileSize.width())
        .I32(layout.TileSize.height())
        .I32(tiles.width())
        .I32(tiles.height())
        .I32(IsPaletted(layout) ? 8 : 24)
        .I32(static_cast<std::int32_t>(layout.Compression))
        .U32(IsPaletted(layout) ? PaletteFlag : 0);
    // The order of the polynomials is part of the format.
    for (const TCx4Polynomial* polynomial :
         {&layout.ToColumn, &layout.ToRow, &layout.ToLatitude, &layout.ToLongitude}) {
        for (const double term : polynomial->Terms) header.F64(term);
    }
    // A field added or widened above has to be matched in Cpb2HeaderSize.
    Q_ASSERT(header.Data().size() == Cpb2HeaderSize);
    return header.Data();
}

QByteArray PaletteBlock(const QList<QRgb>& palette) {
    QByteArray block(PaletteSize, '\0');
    // Each entry is red, green, blue and a zero byte, unlike the blue-green-red order of 24-bit
    // rows. Colours after the 256th are dropped and unused entries stay zero.
    for (int i = 0; i < std::min<int>(palette.size(), PaletteSize / 4); ++i) {
        block[4 * i] = static_cast<char>(qRed(palette[i]));
        block[4 * i + 1] = static_cast<char>(qGreen(palette[i]));
        block[4 * i + 2] = static_cast<char>(qBlue(palette[i]));
    }
    return block;
}

}  // namespace

bool HasQuarterTiles(const TCpb2Layout& layout) {
    // Both directions must reach the span; a long strip only one tile high gets no quarter tiles.
    const QSize tiles = TilesFor(layout.ImageSize, layout.TileSize);
    return tiles.width() >= QuarterSpan && tiles.height() >= QuarterSpan;
}

void WriteCpb2(QIODevice& out, const TCpb2Layout& layout, const TCpb2Drawer& draw,
               const std::function<void(int done, int total)>& progress) {
    // All limits are checked before the first byte is written.
    if (layout.ImageSize.isEmpty() || layout.TileSize.isEmpty() || layout.ImageSize.width() > LargestCpb2Side ||
        layout.ImageSize.height() > LargestCpb2Side) {
        throw ECx4(
            Translate("Export.SideLimit", "The area is too large for a Corvane export: at most %1 pixels a side.")
                .arg(LargestCpb2Side));
    }
    if (layout.Compression == TCx4Compression::Jpeg && IsPaletted(layout)) throw ECx4("JPEG tiles need 24 bits");

    // The order takes the low two bits, with an order of 5 cut to 3, and the flags are added to
    // it.
    std::uint32_t content = std::clamp(layout.PolynomialOrder, 0, 3);
    if (!layout.RecordText.isEmpty()) content |= Content::Record;
    if (!layout.Overview.isNull()) content |= Content::Overview;
    if (HasQuarterTiles(layout)) content |= Content::QuarterTiles;

    const QSize tiles = TilesFor(layout.ImageSize, layout.TileSize);
    const std::size_t tileCount = std::size_t(tiles.width()) * tiles.height();
    TTileStream stream(out, layout, draw);
    stream.Append(Header(layout, content));
    if (IsPaletted(layout)) stream.Append(PaletteBlock(layout.Palette));
    const qint64 tableAt = out.pos();
    // One entry more than there are tiles, for the end of the last one: 6 tiles reserve 28 bytes.
    stream.Append(QByteArray(qsizetype(tileCount + 1) * 4, '\0'));
    if (content & Content::Record) stream.Append(ByteWriter().I32(layout.RecordText.size()).Data() + layout.RecordText);
    if (content & Content::Overview) {
        const QByteArray packed = Deflate(BmpFileOf(layout.Overview), BestZlib);
        stream.Append(ByteWriter().I32(packed.size()).Data() + packed);
    }

    if (content & Content::QuarterTiles) {
        const QSize quarters = TilesFor(tiles, {QuarterSpan, QuarterSpan});
        const qint64 sectionAt = out.pos();
        const std::size_t quarterCount = std::size_t(quarters.width()) * quarters.height();
        // One word for the section's length, then one offset per quarter tile and the closing one.
        stream.Append(QByteArray(qsizetype(quarterCount + 2) * 4, '\0'));
        std::vector<std::pair<QRect, QSize>> areas;
        const QSize span = layout.TileSize * QuarterSpan;
        for (int row = 0; row < quarters.height(); ++row) {
            for (int column = 0; column < quarters.width(); ++column) {
                // The area covers QuarterSpan tiles each way but is drawn at the size of one. It
                // is not clipped to the image, so the drawer gets the full rectangle at the edges
                // too.
                areas.push_back({QRect(QPoint(column * span.width(), row * span.height()), span), layout.TileSize});
            }
        }
        // No callback is given, because progress counts the full tiles only.
        const std::vector<std::uint32_t> offsets = stream.Write(areas, {});
        const qint64 end = out.pos();
        ByteWriter section;
        // The length leaves out its own four bytes: a section from 1000 to 5000 stores 3996.
        section.I32(static_cast<std::int32_t>(end - sectionAt - 4));
        WriteTable(section, offsets);
        out.seek(sectionAt);
        out.write(section.Data());
        // Back to the end, or the full tiles would overwrite the section.
        out.seek(end);
    }

    std::vector<std::pair<QRect, QSize>> areas;
    for (int row = 0; row < tiles.height(); ++row) {
        for (int column = 0; column < tiles.width(); ++column) {
            const QPoint corner(column * layout.TileSize.width(), row * layout.TileSize.height());
            // Row by row, so the table entry of a tile is row * tiles.width() + column.
            areas.push_back({QRect(corner, layout.TileSize), layout.TileSize});
        }
    }
    const int total = static_cast<int>(tileCount);
    const std::vector<std::uint32_t> offsets = stream.Write(areas, [&](int done) {
        if (progress) progress(done, total);
    });
    const qint64 end = out.pos();
    ByteWriter table;
    WriteTable(table, offsets);
    // Until this point the table holds zeros, and it still does if an exception ended the export
    // early.
    out.seek(tableAt);
    out.write(table.Data());
    out.seek(end);
}
