/*
 * Opens a tiled map file in either of two formats and unpacks its tiles on demand. The constructor
 * tells the formats apart by their first eight bytes, checks the geometry and walks the sections
 * in file order, with position_ as the cursor that each step must leave at the start of the next
 * section. Overview, auxiliary and elevation sections are only noted by offset and size, and
 * unpacked when asked for. After construction position_ plays no part: tile reads are const and
 * find their bytes through the offset tables.
 */
#include "raster/cx4/cx4_container.h"

#include <QBuffer>
#include <QImageReader>

#include "core/crypto/crc.h"
#include "core/tools/packing.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/stored_text.h"
#include "raster/cx4/cx4_layout.h"

namespace {

using namespace Cx4Layout;

// The fields that ReadCx4 takes end here: 40 bytes up to the map number, 36 of geometry, 24
// skipped, 320 of polynomials and 8 for the border.
constexpr int Cx4HeaderSize = 428;
/// The header's CRC covers it from here on, twice over.
constexpr int CheckedFrom = 12;
constexpr std::uint32_t VersionBefore = 0x20000;
constexpr std::uint32_t ReaderVersion = 0x20008;

namespace Texts {
constexpr std::uint32_t Program = 0x01;
constexpr std::uint32_t SecondReserved = 0x02;
constexpr std::uint32_t Copyright = 0x04;
constexpr std::uint32_t FirstReserved = 0x08;
constexpr std::uint32_t Description = 0x10;
constexpr std::uint32_t Menu = 0x20;
}  // namespace Texts

constexpr int LargestTileSide = 4096;
// In bytes. Bounds both a tile as stored and an overview or auxiliary picture once unpacked.
constexpr qsizetype LargestPicture = 64 << 20;

bool Within(QSize size, int largestSide) {
    return !size.isEmpty() && size.width() <= largestSide && size.height() <= largestSide;
}

/// Unlike in TIFF, the control byte -128 repeats too.
QByteArray UnpackRuns(const QByteArray& stored, qsizetype limit) {
    ByteReader in(stored);
    QByteArray pixels;
    // A run needs its control byte and at least one more, so a lone last byte is ignored. The
    // limit is tested between runs, so the result can pass it by up to 128 bytes.
    while (in.Remaining() > 1 && pixels.size() < limit) {
        const int control = in.I8();
        if (control < 0) {
            // A control of -3 gives four copies of the next byte, while 3 takes the next four
            // bytes as they are.
            pixels.append(1 - control, in.I8());
        } else {
            pixels.append(in.View(std::min<std::size_t>(control + 1, in.Remaining())));
        }
    }
    return pixels;
}

QImage DecodeJpeg(QByteArray stored, QSize tile) {
    QBuffer buffer(&stored);
    QImageReader reader(&buffer, "JPEG");
    // The size comes from the picture's header, so an oversized one is refused before its pixels
    // are decoded.
    const QImage picture = Within(reader.size(), LargestTileSide) ? reader.read() : QImage();
    if (picture.isNull()) throw EBadData("The picture is damaged");
    // A picture smaller than the tile is padded with black and a larger one is cut, so the result
    // has exactly the tile's size.
    return picture.convertToFormat(QImage::Format_RGB32).copy({{}, tile});
}

}  // namespace

double TCx4Polynomial::operator()(double u, double v) const {
    const auto& c = Terms;
    // Nested to save multiplications. With terms 0, 1, 2 and 4 set to 5, 2, 3 and 1 and the rest
    // zero, u = 2 and v = 10 give 5 + 10 * 3 + 2 * (2 + 10 * 1) = 59.
    return c[0] + v * (c[2] + v * (c[5] + v * c[9])) +
           u * (c[1] + v * (c[4] + v * c[8]) + u * (c[3] + v * c[7] + u * c[6]));
}

TCx4Map::TCx4Map(const QString& path) : file_(path) {
    const QByteArray magic = file_.ReadUpTo(0, Cx4Magic.size());
    if (magic.size() < Cx4Magic.size()) throw ECx4("Error reading CX4 file information");
    if (magic != Cx4Magic && magic != Cpb2Magic) throw ECx4("Unrecognized CX4 file");
    magic == Cx4Magic ? ReadCx4() : ReadCpb2();
}

void TCx4Map::ReadCx4() {
    ByteReader start(file_.ReadUpTo(Cx4Magic.size(), 8).leftJustified(8, '\0'));
    const std::uint32_t storedCrc = start.U32();
    position_ = start.U32();
    const QByteArray bytes = file_.ReadUpTo(0, std::min<qint64>(position_, 1 << 20));
    // The order of the tests matters: sliced() needs more than CheckedFrom bytes, which the first
    // two ensure. A file cut short inside these fields reads as a header length of zero and fails
    // here, as does a header longer than 1 MiB.
    if (bytes.size() != position_ || position_ <= CheckedFrom ||
        Crc32(bytes.sliced(CheckedFrom).repeated(2)) != storedCrc) {
        throw ECx4("Error reading CX4 header");
    }
    // A header shorter than the full set of fields is valid; those it lacks read as zero, which
    // for the border means none.
    ByteReader header(bytes.leftJustified(Cx4HeaderSize, '\0'));
    const std::uint32_t version = header.Seek(16).U32();
    if (version <= VersionBefore || header.U32() > ReaderVersion) throw ECx4("Unsupported CX4 Version");
    const std::uint32_t content = header.U32();
    const std::uint32_t texts = header.U32();
    PublisherId = header.I32();
    MapId = header.I32();
    ReadGeometry(header);
    // The polynomials start at byte 100 and leave the reader at 420, where the border fields are
    // taken at the end.
    ReadPolynomials(header.Skip(24));

    // From here the calls must follow the order of the sections in the file. Leaving one out, or
    // asking for one whose flag is clear, would make every later section start at the wrong place.
    Name = NextText();
    ReadPaletteAndTiles();
    if (content & Content::Record) ReadRecord();
    if (content & Content::QuarterTiles) ReadQuarterTiles();
    if (content & Content::Overview) overview_ = NextSection();
    if (content & Content::FirstAuxiliary) auxiliary_[0] = NextSection();
    if (content & Content::SecondAuxiliary) auxiliary_[1] = NextSection();
    ReadTexts(texts);
    if (content & Content::Elevation) elevation_ = NextSection();

    const std::uint32_t borderOffset = header.U32();
    if (const qint64 corners = header.I32(); corners > 0) {
        ByteReader border(file_.ReadAt(borderOffset, corners * sizeof(TLatLong)));
        while (!border.AtEnd()) BorderPolygon.push_back({border.F64(), border.F64()});
    }
}

void TCx4Map::ReadCpb2() {
    // The assignment leaves position_ just past the header, where the palette or else the tile
    // table starts.
    ByteReader header(file_.ReadAt(0, position_ = Cpb2HeaderSize));
    const std::uint32_t content = header.Seek(12).U32();
    ReadGeometry(header.Skip(4));
    ReadPolynomials(header);
    ReadPaletteAndTiles();
    if (content & Content::Record) ReadRecord();
    // The overview precedes the quarter tiles here, the reverse of CX4.
    if (content & Content::Overview) overview_ = NextSection();
    if (content & Content::QuarterTiles) ReadQuarterTiles();
    if (!Record) return;
    Name = Record->Name;
    Description = Record->InfoText;
    Copyright = Record->RightsNotice;
}

void TCx4Map::ReadGeometry(ByteReader& header) {
    // Braces make the two reads run left to right; with parentheses width and height could be
    // swapped.
    imageSize_ = QSize{header.I32(), header.I32()};
    tileSize_ = QSize{header.I32(), header.I32()};
    full_.Tiles = QSize{header.I32(), header.I32()};
    bitsPerPixel_ = header.I32();
    compression_ = static_cast<TCx4Compression>(header.I32());
    hasPalette_ = header.U32() & PaletteFlag;
    // The sizes are checked first because TilesFor divides by the tile's sides. An image of 1000
    // by 600 in tiles of 512 must state 2 by 2 tiles.
    if (!Within(imageSize_, LargestSide) || !Within(tileSize_, LargestTileSide) ||
        full_.Tiles != TilesFor(imageSize_, tileSize_) || bitsPerPixel_ != (hasPalette_ ? 8 : 24)) {
        throw ECx4("Error reading CX4 header");
    }
    if (compression_ < TCx4Compression::None || compression_ > TCx4Compression::Bzip2 ||
        (compression_ == TCx4Compression::Jpeg && hasPalette_)) {
        throw ECx4("Unrecognized Compression Format");
    }
}

void TCx4Map::ReadPolynomials(ByteReader& header) {
    for (TCx4Polynomial* polynomial : {&toX_, &toY_, &toLatitude_, &toLongitude_}) {
        std::ranges::generate(polynomial->Terms, [&] { return header.F64(); });
    }
}

void TCx4Map::ReadPaletteAndTiles() {
    if (hasPalette_) {
        // 256 entries of four bytes: red, green, blue and one that is dropped. The bytes 12 34 56
        // 00 become 0xFF123456.
        ByteReader entries(file_.ReadAt(position_, 4 << bitsPerPixel_), ByteOrder::Big);
        while (!entries.AtEnd()) palette_ << (0xFF000000 | entries.U32() >> 8);
        position_ += entries.Size();
    }
    full_ = ReadTileTable(full_.Tiles, position_);
    position_ += full_.Offsets.size() * 4;
}

void TCx4Map::ReadRecord() {
    // Outside the try on purpose: a section that runs past the end of the file fails the whole
    // opening, while a record with bad contents is merely left out.
    const TSection section = NextSection();
    try {
        TCvnMapInfo record;
        record.ReadRecord(file_.ReadAt(section.Offset, section.Size));
        record.FileName = file_.Path();
        Record = std::move(record);
    } catch (const std::exception&) {
        // The map still shows, without positions.
    }
}

void TCx4Map::ReadQuarterTiles() {
    // The table's length follows from the full grid, not from the section's size: 10 by 7 tiles
    // give 3 by 2 quarter tiles and so 7 offsets.
    quarter_ = ReadTileTable(TilesFor(full_.Tiles, {QuarterSpan, QuarterSpan}), NextSection().Offset);
}

void TCx4Map::ReadTexts(std::uint32_t flags) {
    if (flags & Texts::Copyright) Copyright = NextText();
    if (flags & Texts::Description) Description = NextText();
    // Nothing is kept of the reserved sections, but position_ has to move past them to reach the
    // program's text.
    if (flags & Texts::FirstReserved) NextSection();
    if (flags & Texts::SecondReserved) NextSection();
    if (flags & Texts::Program) ProgramText = NextText();
    if (!(flags & Texts::Menu)) return;
    const QStringList ended = NextText().split(QChar(0));
    // Each item ends in a NUL, so the piece after the last one is dropped. Three ended items split
    // into four pieces and fill three entries; two ended items split into three pieces and are
    // ignored.
    for (int index = 0; ended.size() > 3 && index < std::min<int>(ended.size() - 1, 4); ++index)
        MenuInfo[index] = ended[index];
}

TCx4Map::TTileTable TCx4Map::ReadTileTable(QSize tiles, qint64 offset) const {
    // Counted in 64 bits, as one-pixel tiles on the largest image would make 2^40 of them.
    ByteReader in(file_.ReadAt(offset, (qint64{tiles.width()} * tiles.height() + 1) * 4));
    TTileTable table{tiles, std::vector<std::uint32_t>(in.Size() / 4)};
    std::ranges::generate(table.Offsets, [&] { return in.U32(); });
    return table;
}

TCx4Map::TSection TCx4Map::NextSection() {
    // A length of 50 at position 1000 gives a section at 1004 and moves position_ to 1054.
    const TSection section{position_ + 4, ByteReader(file_.ReadAt(position_, 4)).U32()};
    position_ = section.Offset + section.Size;
    if (position_ > file_.Size()) throw ECx4("Error reading CX4 file");
    return section;
}

QString TCx4Map::NextText() {
    const TSection section = NextSection();
    return section.Size == 0 ? QString() : DecodeStoredText(UnpackText(file_.ReadAt(section.Offset, section.Size)));
}

QImage TCx4Map::ReadPicture(const TSection& section) const {
    if (section.Size == 0) return {};
    try {
        return QImage::fromData(Inflate(file_.ReadAt(section.Offset, section.Size), LargestPicture), "BMP");
    } catch (const ECorvane&) {
        return {};
    }
}

std::optional<TCx4OverviewElevation> TCx4Map::ReadOverviewElevation() const {
    if (elevation_.Size == 0) return std::nullopt;
    return TCx4OverviewElevation(file_.ReadAt(elevation_.Offset, elevation_.Size));
}

QImage TCx4Map::GetTile(int column, int row, TCx4Level level) const {
    const TTileTable& table = level == TCx4Level::Full ? full_ : quarter_;
    if (table.Offsets.empty() || !QRect({}, table.Tiles).contains(column, row)) throw ECx4("Invalid Tile");
    const std::size_t index = static_cast<std::size_t>(row) * table.Tiles.width() + column;
    const qint64 start = table.Offsets[index];
    // The extra last offset makes index + 1 valid for the last tile too.
    const qint64 end = table.Offsets[index + 1];
    if (end < start || end > file_.Size() || end - start > LargestPicture) throw ECx4("Error reading CX4 file");
    try {
        return Decompress(file_.ReadAt(start, end - start));
    } catch (const EBadData&) {
        // Compose in the map class skips only ECx4, so without this change of type one damaged
        // tile would stop the drawing.
        throw ECx4(QString("GetTile (%1, %2) - Error decompressing tile").arg(column).arg(row));
    }
}

QImage TCx4Map::Decompress(const QByteArray& stored) const {
    if (compression_ == TCx4Compression::Jpeg) return DecodeJpeg(stored, tileSize_);
    // Rows are padded to a multiple of four bytes: 510 pixels of 24 bits take 1530 bytes, stored
    // as 1532.
    const qsizetype stride = (tileSize_.width() * bitsPerPixel_ / 8 + 3) / 4 * 4;
    const qsizetype size = stride * tileSize_.height();
    QByteArray rows = stored;
    if (compression_ == TCx4Compression::PackBits) rows = UnpackRuns(stored, size);
    if (compression_ == TCx4Compression::Zlib) rows = Inflate(stored, 2 * size);
    if (compression_ == TCx4Compression::Bzip2) rows = Bzip2Unpack(stored, 2 * size);
    // Missing data becomes index 0 or black. As rows are stored bottom-up, the gap shows at the
    // top of the tile.
    rows = rows.leftJustified(size, '\0');

    const QImage bottomUp(reinterpret_cast<const uchar*>(rows.constData()), tileSize_.width(), tileSize_.height(),
                          stride, hasPalette_ ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    // The copy owns its pixels even where mirroring has nothing to do.
    QImage tile = bottomUp.copy().mirrored();
    if (!hasPalette_) return tile.convertToFormat(QImage::Format_RGB32);
    tile.setColorTable(palette_);
    return tile;
}

TLatLong TCx4Map::PixelToLatLon(const TDoublePoint& pixel, bool useMapRecord) const {
    if (useMapRecord && Record) return Record->FloatPixelToLatLon(pixel);
    return {toLatitude_(pixel.X, pixel.Y), toLongitude_(pixel.X, pixel.Y)};
}

TDoublePoint TCx4Map::LatLonToPixel(const TLatLong& location, bool useMapRecord) const {
    if (useMapRecord && Record) return Record->LatLonToPixel(location);
    return {toX_(location.Longitude, location.Latitude), toY_(location.Longitude, location.Latitude)};
}
