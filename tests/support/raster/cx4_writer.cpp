/*
 * Builds the bytes of a raster map file from a fixture, in one of two layouts chosen by Cpb2. The
 * parts are written in file order, with room left for figures not yet known, such as tile offsets
 * and section lengths, which are patched in later. The checksum of the CX4 layout comes last,
 * because it covers a field that is itself patched.
 */
#include "support/raster/cx4_writer.h"

#include <QBuffer>

#include "core/crypto/crc.h"
#include "core/tools/packing.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"

namespace {

QByteArray Encoded(const QImage& picture, const char* format) {
    QBuffer buffer;
    picture.save(&buffer, format, 100);
    return buffer.data();
}

// Apart from JPEG, a tile is stored bottom row first, as palette indices or as blue, green, red.
// The raw bytes include QImage's padding of each row to a multiple of 4, so 5 pixels of 24 bits
// take 16 bytes.
QByteArray StoredTile(const QImage& tile, int compression) {
    if (compression == 3) return Encoded(tile, "JPEG");
    const QImage rows = (tile.depth() == 8 ? tile : tile.convertToFormat(QImage::Format_BGR888)).mirrored();
    const QByteArray raw(reinterpret_cast<const char*>(rows.constBits()), rows.sizeInBytes());
    return compression == 1   ? PackBitsEncode(raw)
           : compression == 2 ? Deflate(raw)
           : compression == 4 ? Bzip2Pack(raw)
                              : raw;
}

}  // namespace

// The text is scrambled both before and after it is compressed.
QByteArray PackText(const QByteArray& text) {
    return ScrambleTextBytes(Deflate(ScrambleTextBytes(text), 9));
}

namespace {

// Rounds up, so that a partly filled tile counts: 300 pixels at a side of 128 need 3 tiles.
int TilesAlong(int pixels, int side) {
    return (pixels + side - 1) / side;
}

/// Gives where the table lies.
std::size_t ReserveTable(ByteWriter& out, const QImage& picture, int side) {
    const std::size_t table = out.Size();
    // There is one entry more than there are tiles, for the end of the last one: 3 by 2 tiles take
    // 7 entries, 28 bytes.
    out.Fill((TilesAlong(picture.width(), side) * TilesAlong(picture.height(), side) + 1) * 4);
    return table;
}

void WriteTiles(ByteWriter& out, std::size_t table, const QImage& picture, const TCx4Fixture& file) {
    for (int y = 0; y < picture.height(); y += file.TileSide) {
        for (int x = 0; x < picture.width(); x += file.TileSide, table += 4) {
            out.PatchU32(table, out.Size());
            // At the right and lower edges the copy reaches past the picture; QImage fills that
            // part with zeros, so each tile has the full side.
            out.Bytes(StoredTile(picture.copy(x, y, file.TileSide, file.TileSide), file.Compression));
        }
    }
    out.PatchU32(table, out.Size());
}

void WriteSection(ByteWriter& out, const QByteArray& bytes) {
    out.U32(bytes.size()).Bytes(bytes);
}

void WriteQuarters(ByteWriter& out, const TCx4Fixture& file) {
    const std::size_t start = out.U32(0).Size();
    WriteTiles(out, ReserveTable(out, file.Quarter, file.TileSide), file.Quarter, file);
    // The length lies in the 4 bytes before the start and does not count itself.
    out.PatchU32(start - 4, out.Size() - start);
}

void WriteHeader(ByteWriter& out, const TCx4Fixture& file) {
    const std::uint32_t content = file.Quarter.isNull() ? 0x10 : 0x20070;
    if (file.Cpb2) {
        out.Bytes("CPB2\n\n\r\r").U32(0x10000).U32(content & 0xFF).U32(40);
    } else {
        out.Bytes("CX4").U8(0).Bytes("\n\n\r\r").U32(0).U32(428).U32(0x20008).U32(file.LowestReader);
        out.U32(content | 0x200000).U32(0x3C).U32(0).U32(0);
    }
    const QImage& picture = file.Picture;
    const bool indexed = picture.depth() == 8;
    out.U32(picture.width()).U32(picture.height()).U32(file.TileSide).U32(file.TileSide);
    out.U32(TilesAlong(picture.width(), file.TileSide)).U32(TilesAlong(picture.height(), file.TileSide));
    out.U32(indexed ? 8 : 24).U32(file.Compression).U32(indexed ? 0x10 : 0).Fill(file.Cpb2 ? 0 : 24);
    // Term t of polynomial p is 10p + t.
    for (int term = 0; term < 40; ++term) out.F64(term);
    // The header is now 428 bytes long, and the first of these fields, at 420, waits for the
    // offset of the border.
    if (!file.Cpb2) out.U32(0).U32(file.Border.size());
}

void WriteTextsAndHeights(ByteWriter& out) {
    for (const QByteArray text : {"(c) Survey", "A test sheet", "reserved"}) WriteSection(out, PackText(text));
    WriteSection(out, PackText(QByteArray("a\0b\0c\0d\0", 8)));
    const QByteArray heights = Bzip2Pack(ByteWriter().I16(1).I16(2).I16(3).I16(-4).Data());
    ByteWriter block;
    block.Bytes("Elev").U32(0).U32(5).U32(2).U32(2).U32(10).U32(10).U32(0).U32(heights.size()).Bytes(heights);
    WriteSection(out, block.Data());
}

}  // namespace

QByteArray TCx4Fixture::Bytes() const {
    ByteWriter out;
    WriteHeader(out, *this);
    const QString name = !HeaderName.isEmpty() ? HeaderName : !Record.Name.isEmpty() ? Record.Name : "Sheet";
    if (!Cpb2) WriteSection(out, PackText(name.toLatin1()));
    // An indexed picture always gets 256 palette entries; those past the end of its colour table
    // are black.
    for (int index = 0; Picture.depth() == 8 && index < 256; ++index) {
        const QRgb colour = Picture.colorTable().value(index);
        out.U8(qRed(colour)).U8(qGreen(colour)).U8(qBlue(colour)).U8(0);
    }
    // The table lies here, but its tiles come after the other sections, so its place is kept until
    // then.
    const std::size_t table = ReserveTable(out, Picture, TileSide);
    WriteSection(out, Record.WriteRecord());
    if (!Quarter.isNull()) {
        const QImage& overview = Overview.isNull() ? Quarter : Overview;
        if (Cpb2) WriteSection(out, Deflate(Encoded(overview, "BMP")));
        WriteQuarters(out, *this);
        if (!Cpb2) {
            WriteSection(out, Deflate(Encoded(overview, "BMP")));
            WriteSection(out, Deflate(Encoded(Quarter, "BMP")));
        }
    }
    if (!Cpb2) WriteTextsAndHeights(out);
    WriteTiles(out, table, Picture, *this);
    if (Cpb2) return out.Data();

    out.PatchU32(420, out.Size());
    for (const TLatLong& corner : Border) out.F64(corner.Latitude).F64(corner.Longitude);
    // The checksum at 8 covers bytes 12 to 427, taken twice in a row. That range includes the
    // border offset, which must be patched first.
    out.PatchU32(8, Crc32(out.Data().sliced(12, 416).repeated(2)));
    return out.Data();
}
