/*
 * Turns a picture into a list of byte records and back. BuildPdbRecords lays down a header record,
 * a palette record, one index entry per zoom level and then, for each level, a 90-byte section
 * header followed by one record per row. Sixteen-colour sections go through ReduceTo16Colours and
 * NearestRows, the other formats through AveragedRows and ConvertCells. The records are built on
 * first demand and kept in `records_`, and GetZoomBitmap reads a section from those same records,
 * so field offsets, bit packing and the meaning of an empty row record must stay alike on both
 * sides.
 */
#include <cmath>

#include "core/graphics/palette.h"
#include "core/tools/packing.h"
#include "core/ui/cursor_stack.h"
#include "handheld/palm/palm_bitmap.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "raster/picture/pack_bits.h"

// The organiser's map database, built from the picture of a `TPalmBmp`. Integers in its records are big-endian.

namespace {

// Two bytes of section count, two of compression, four of version text and a closing zero.
// GetZoomBitmap compares sizes exactly, so a field added in BuildPdbRecords has to be counted here
// too.
constexpr std::size_t DatabaseHeaderSize = 9;
// A 16-bit zoom percentage and the 32-bit number of the section's header record.
constexpr std::size_t IndexEntrySize = 6;
// Four corner values (16 bytes) and twelve transform values (48 bytes) put the row count at offset
// 64; the width then lies at 80 and the bits per pixel at 86, the places GetZoomBitmap seeks.
constexpr std::size_t SectionHeaderSize = 90;
/// Fixed point of the box averaging: 12 fractional bits.
constexpr int FixedShift = 12;
constexpr double FixedOne = 1 << FixedShift;
constexpr std::uint32_t VersionZero = 0x30303030;  // "0000"
/// Limit of an inflated row: the widest row of the widest section.
constexpr qsizetype MostRowBytes = 65535 * 4;

/// The low 32 bits of the nearest integer of value x 10^7, without overflow on the way.
std::uint32_t Wrap32(double value) {
    const double scaled = std::nearbyint(value * 1e7);
    // Infinity and NaN have no defined conversion to an integer.
    if (!std::isfinite(scaled)) return 0;
    // fmod keeps the sign of its argument, so a negative rest is moved up by 2^32: -1 degree
    // scales to -10000000 and is returned as 4284967296, which AsSigned turns back into -10000000.
    constexpr double modulus = 4294967296.0;
    double rest = std::fmod(scaled, modulus);
    if (rest < 0) rest += modulus;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(rest));
}

std::int32_t AsSigned(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

/// The six cube levels of each channel as the organiser's palette holds them, darkest first.
struct TColourTables {
    // Each table maps an 8-bit channel to its share of the palette index, and the three shares are
    // added. SystemPalette runs green fastest, then blue in steps of 6, then red in steps of 18,
    // with the darker half of the blues starting at 108.
    std::array<std::uint8_t, 256> Red{}, Green{}, Blue{};

    TColourTables() {
        const auto linear = BuildGammaTable(1 / 2.2);
        std::array<int, 6> levels{};
        for (int k = 0; k < 6; ++k) levels[k] = linear[51 * k];
        // Distances are taken between gamma table values, not raw ones; on a tie the lower level
        // wins.
        const auto nearest = [&](int v) {
            int best = 0;
            for (int k = 1; k < 6; ++k) {
                if (std::abs(levels[k] - linear[v]) < std::abs(levels[best] - linear[v])) best = k;
            }
            return best;
        };
        // The channel is inverted because the palette starts with its brightest entries: 255 gives
        // a share of 0 in all three tables, so white is index 0.
        for (int c = 0; c < 256; ++c) {
            Green[c] = static_cast<std::uint8_t>(nearest(255 - c));
            Red[c] = static_cast<std::uint8_t>(18 * nearest(255 - c));
        }
        // The upper half has to be filled first, since the lower half is derived from it: Blue[0]
        // is Blue[128] + 108.
        for (int c = 128; c < 256; ++c) Blue[c] = static_cast<std::uint8_t>(6 * nearest(255 - c));
        for (int c = 0; c < 128; ++c) Blue[c] = static_cast<std::uint8_t>(Blue[c + 128] + 108);
    }
};

const TColourTables& ColourTables() {
    static const TColourTables tables;
    return tables;
}

/// The organiser's own palette of 256 colours, for sections without one of their own.
QList<QRgb> SystemPalette() {
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    int index = 0;
    // Blues 5, 4 and 3 fill indices 0 to 107, and 2, 1 and 0 follow from 108. Red 4 with blue 5
    // and green 5 thus sits at 18, which is the red share for one level down.
    for (const int firstBlue : {5, 2}) {
        for (int red = 5; red >= 0; --red) {
            for (int blue = firstBlue; blue > firstBlue - 3; --blue) {
                for (int green = 5; green >= 0; --green) palette[index++] = qRgb(51 * red, 51 * green, 51 * blue);
            }
        }
    }
    const std::array<QRgb, 15> extras = {0x111111, 0x222222, 0x444444, 0x555555, 0x777777, 0x888888, 0xAAAAAA, 0xBBBBBB,
                                         0xDDDDDD, 0xEEEEEE, 0xCCCCCC, 0x880000, 0x880088, 0x008800, 0x008888};
    // The extras take indices 215 to 229, the first of them in place of the cube's black; 230 to
    // 255 keep the black of the initial fill. The OR makes the entries opaque, as qRgb does.
    for (std::size_t i = 0; i < extras.size(); ++i) palette[215 + i] = extras[i] | 0xFF000000;
    return palette;
}

// An unknown code leaves the row raw. GetZoomBitmap treats unknown codes the same way, so the two
// switches have to change together.
QByteArray Compress(const QByteArray& row, std::uint8_t compression) {
    switch (compression) {
        case PalmCompression::PackBits: return PackBitsEncode(row);
        case PalmCompression::Zlib: return Deflate(row, 9);
        default: return row;
    }
}

// Channel sums and pixel count of one target column. A 32-bit sum holds 16843009 pixels of value
// 255 before it wraps.
struct TCell {
    std::uint32_t Blue = 0, Green = 0, Red = 0, Count = 0;
};

/// Packs values of `bits` bits, leftmost in the highest bits of each byte.
void PutValue(QByteArray& row, int column, int bits, std::uint8_t value) {
    if (bits == 8) {
        row[column] = static_cast<char>(value);
        return;
    }
    // With 2 bits, column 5 goes to byte 1 with a shift of 8 - 2 * (1 + 1) = 4. The value is ORed
    // in unmasked, so the row must start zeroed, a column may be written once, and the value must
    // fit its bits.
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (column % perByte + 1);
    char& byte = row[column / perByte];
    byte = static_cast<char>(static_cast<std::uint8_t>(byte) | (value << shift));
}

/// One target row of averaged cells in the organiser's pixel format.
QByteArray ConvertCells(const std::vector<TCell>& cells, std::uint8_t format,
                        const std::array<std::uint8_t, 256>& adj) {
    const int width = static_cast<int>(cells.size());
    QByteArray row(RowBytes(width, format), '\0');
    const int bits = BitsPerPixel(format);
    const bool grey =
        format == PalmPixelFormat::Grey4 || format == PalmPixelFormat::Grey16 || format == PalmPixelFormat::Grey256;
    // A format that is neither grey nor 256-colour gets a row of zeros; BuildPdbRecords sends
    // sixteen-colour pictures to NearestRows instead.
    if (!grey && format != PalmPixelFormat::Colours256) return row;
    // Lives outside the loop so that a column into which no source pixel fell repeats the value to
    // its left. At zoom 200 the source pixels land in columns 0, 2, 4 and so on, and the odd
    // columns are filled this way.
    std::uint8_t value = format == PalmPixelFormat::Grey256 ? 255 : 0;
    for (int x = 0; x < width; ++x) {
        const TCell& cell = cells[x];
        if (cell.Count > 0) {
            if (grey) {
                // The weights add up to 2^20, so the shift by 20 gives a level of 0 to 255. The
                // sum needs 64 bits: 17 white pixels already pass the 32-bit range.
                const std::uint64_t sum = std::uint64_t{cell.Red} * 314573 + std::uint64_t{cell.Green} * 629146 +
                                          std::uint64_t{cell.Blue} * 104857;
                const std::uint8_t level = adj[static_cast<std::uint8_t>((sum / cell.Count) >> 20)];
                // Greys are stored inverted, with 0 as white. Level 100 becomes 6 ^ 15 = 9 in
                // sixteen greys, which GetZoomBitmap turns into 255 - 9 * 17 = 102 before gamma.
                value = format == PalmPixelFormat::Grey4    ? (level >> 6) ^ 3
                        : format == PalmPixelFormat::Grey16 ? (level >> 4) ^ 15
                                                            : 255 - level;
            } else {
                const TColourTables& t = ColourTables();
                value = static_cast<std::uint8_t>(t.Red[adj[cell.Red / cell.Count]] +
                                                  t.Green[adj[cell.Green / cell.Count]] +
                                                  t.Blue[adj[cell.Blue / cell.Count]]);
            }
        }
        PutValue(row, x, bits, value);
    }
    return row;
}

/// The rows of one section by box averaging of the picture, in 12-bit fixed point.
std::vector<QByteArray> AveragedRows(const QImage& image, int width, int rows, std::uint8_t format,
                                     std::uint8_t compression, const std::array<std::uint8_t, 256>& adj) {
    // A target row that no source row reaches, as happens when enlarging, keeps an empty record,
    // which GetZoomBitmap shows as a repeat of the row above.
    std::vector<QByteArray> records(rows);
    const int W = image.width(), H = image.height();
    // The steps are cut off, not rounded, which keeps the last pixel inside: 300 pixels to 100
    // columns give a step of 1365, and pixel 299 falls into column 299 * 1365 >> 12 = 99.
    const auto stepX = static_cast<std::uint32_t>(width / double(W) * FixedOne);
    const auto stepY = static_cast<std::uint32_t>(rows / double(H) * FixedOne);
    const QList<QRgb> palette = image.colorTable();
    // Any format other than Indexed8 is read below as 32-bit pixels, so the picture must come in
    // one of these two layouts.
    const bool indexed = image.format() == QImage::Format_Indexed8;
    std::vector<TCell> cells(width);
    const auto flush = [&](std::uint32_t target) {
        if (target < static_cast<std::uint32_t>(rows)) {
            records[target] = Compress(ConvertCells(cells, format, adj), compression);
        }
        std::ranges::fill(cells, TCell{});
    };
    std::uint64_t accY = 0;
    std::uint32_t previous = 0;
    for (int y = 0; y < H; ++y, accY += stepY) {
        const auto target = static_cast<std::uint32_t>(accY >> FixedShift);
        // Source rows are gathered until the target row changes; the group still open at the end
        // is written by the flush after the loop.
        if (y > 0 && target != previous) flush(previous);
        previous = target;
        const uchar* line = image.constScanLine(y);
        std::uint64_t accX = 0;
        for (int x = 0; x < W; ++x, accX += stepX) {
            const QRgb colour =
                indexed ? (line[x] < palette.size() ? palette[line[x]] : 0) : reinterpret_cast<const QRgb*>(line)[x];
            const auto column = static_cast<std::size_t>(accX >> FixedShift);
            if (column >= cells.size()) continue;
            TCell& cell = cells[column];
            cell.Blue += qBlue(colour);
            cell.Green += qGreen(colour);
            cell.Red += qRed(colour);
            ++cell.Count;
        }
    }
    flush(previous);
    return records;
}

/// The rows of one section of a sixteen-colour picture, by nearest neighbour.
std::vector<QByteArray> NearestRows(const QImage& reduced, int width, int rows, std::uint8_t compression) {
    std::vector<QByteArray> records;
    // The pixels are palette indices, whose average would name an unrelated colour, so single
    // pixels are picked. The picture must hold one byte a pixel.
    const int W = reduced.width(), H = reduced.height();
    for (int j = 0; j < rows; ++j) {
        // Rounding can reach past the end: with 10 source rows and 30 target rows, row 29 gives
        // 9.67, hence 10, and is held at 9.
        const int sourceRow = std::min(H - 1, static_cast<int>(std::nearbyint(double(j) / rows * H)));
        const uchar* line = reduced.constScanLine(sourceRow);
        // Two pixels share a byte; an odd width leaves the low half of the last byte zero.
        QByteArray row((width + 1) / 2, '\0');
        for (int i = 0; i < width; ++i) {
            const int column =
                width == W ? i : std::min(W - 1, static_cast<int>(std::nearbyint(double(i) / width * W)));
            PutValue(row, i, 4, line[column] & 0x0F);
        }
        records.push_back(Compress(row, compression));
    }
    return records;
}

// The corners are those of the whole picture whatever the zoom, while the transforms and the steps
// between pixels follow the scale.
QByteArray SectionHeader(const TPalmBmp& bmp, double scale, int width, int rows, std::uint8_t format) {
    const TPalmTransform& f = bmp.Forward();
    const TPalmTransform& i = bmp.Inverse();
    const TLatLong topLeft = bmp.PixelToLatLon(0, 0);
    const TLatLong bottomRight = bmp.PixelToLatLon(bmp.Width(), bmp.Height());
    const std::uint32_t lat1 = Wrap32(topLeft.Latitude), lon1 = Wrap32(topLeft.Longitude);
    const std::uint32_t lat2 = Wrap32(bottomRight.Latitude), lon2 = Wrap32(bottomRight.Longitude);
    const int bits = BitsPerPixel(format);
    const int perByte = bits > 0 && bits <= 8 ? 8 / bits : 0;
    // The side of a square tile of about 40000 bytes: 200 pixels at one a byte, 400 at four a
    // byte.
    const auto tile = static_cast<std::uint16_t>(std::sqrt(perByte * 40000.0));
    const auto step = [](std::uint32_t a, std::uint32_t b, int count) {
        // Taken in 64 bits, because longitudes of -180 and 180 degrees differ by 3600000000, more
        // than a signed 32-bit value holds.
        const std::int64_t difference = std::abs(std::int64_t{AsSigned(a)} - std::int64_t{AsSigned(b)});
        // The division by 1e7 undoes the scaling in Wrap32, so only its rounding counts: 1000000
        // over 101 rows gives 10000. A single row divides by 1.
        return AsSigned(Wrap32(static_cast<double>(difference) / std::max(count - 1, 1) / 1e7));
    };
    ByteWriter out(ByteOrder::Big);
    out.U32(lat1).U32(lon1).U32(lat2).U32(lon2);
    // At zoom 50 these six values are halved and the next six doubled. The order of the
    // coefficients is part of the record layout.
    for (const double v : {i.C, i.A, i.B, i.F, i.D, i.E}) out.U32(Wrap32(v * scale));
    for (const double v : {f.C, f.A, f.B, f.F, f.D, f.E}) out.U32(Wrap32(v / scale));
    out.I32(rows).I32(RowBytes(width, format));
    out.I32(step(lat1, lat2, rows)).I32(step(lon1, lon2, width));
    out.U16(static_cast<std::uint16_t>(width)).U16(tile).U16(tile);
    out.U8(static_cast<std::uint8_t>(bits)).U8(static_cast<std::uint8_t>(perByte));
    out.U8(format > PalmPixelFormat::Grey256 ? 255 : 0).U8(0);
    return out.Data();
}

}  // namespace

// Gives a picture with a palette of at most sixteen entries, or a null one when there is no
// picture. NearestRows stores its pixel values and BuildPdbRecords its colour table, so both must
// be taken from the same result.
QImage TPalmBmp::ReduceTo16Colours() const {
    if (image_.isNull()) return {};
    const QImage source = image_.convertToFormat(QImage::Format_RGB32);
    // Median cut over a histogram of 5 bits a channel.
    struct TBin {
        std::uint16_t Colour;
        std::uint32_t Count;
    };
    std::vector<std::uint32_t> histogram(1 << 15);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = line[x];
            // The top five bits of each channel form the bin number: (255, 128, 0) counts in bin
            // 31 * 1024 + 16 * 32 = 32256.
            ++histogram[(qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3];
        }
    }
    std::vector<TBin> bins;
    for (std::uint32_t i = 0; i < histogram.size(); ++i) {
        if (histogram[i]) bins.push_back({static_cast<std::uint16_t>(i), histogram[i]});
    }
    // Axis 0 is red, 1 green and 2 blue, each as a value of 0 to 31.
    const auto channel = [](std::uint16_t colour, int axis) { return (colour >> (10 - 5 * axis)) & 31; };
    struct TBox {
        std::size_t Begin, End;
    };
    std::vector<TBox> boxes{{0, bins.size()}};
    while (boxes.size() < 16) {
        // The box with the widest channel among those of more than one colour.
        int bestBox = -1, bestAxis = 0, bestRange = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].End - boxes[b].Begin < 2) continue;
            for (int axis = 0; axis < 3; ++axis) {
                const auto [low, high] =
                    std::ranges::minmax(std::span(bins).subspan(boxes[b].Begin, boxes[b].End - boxes[b].Begin), {},
                                        [&](const TBin& bin) { return channel(bin.Colour, axis); });
                const int range = channel(high.Colour, axis) - channel(low.Colour, axis);
                if (range > bestRange) bestBox = static_cast<int>(b), bestAxis = axis, bestRange = range;
            }
        }
        // Two different bins differ in at least one channel, so no range found means that no box
        // holds two colours. The palette then ends up shorter than sixteen.
        if (bestBox < 0) break;
        TBox& box = boxes[bestBox];
        const auto first = bins.begin() + box.Begin, last = bins.begin() + box.End;
        std::sort(first, last, [&](const TBin& a, const TBin& b) {
            return channel(a.Colour, bestAxis) < channel(b.Colour, bestAxis);
        });
        std::uint64_t total = 0;
        for (auto it = first; it != last; ++it) total += it->Count;
        std::uint64_t running = 0;
        std::size_t middle = box.Begin;
        while (middle + 1 < box.End && running + bins[middle].Count <= total / 2) running += bins[middle++].Count;
        // Keeps at least one colour on either side. With counts 10, 1, 1, 1 half the total is 6,
        // the loop stops at once, and the clamp moves the cut behind the first colour.
        middle = std::clamp(middle, box.Begin + 1, box.End - 1);
        boxes.push_back({middle, box.End});
        box.End = middle;
    }
    QList<QRgb> palette;
    for (const TBox& box : boxes) {
        std::array<std::uint64_t, 3> sums{};
        std::uint64_t count = 0;
        for (std::size_t i = box.Begin; i < box.End; ++i) {
            for (int axis = 0; axis < 3; ++axis)
                sums[axis] += static_cast<std::uint64_t>(channel(bins[i].Colour, axis)) * bins[i].Count;
            count += bins[i].Count;
        }
        if (count == 0) continue;
        // The weighted mean is in 5-bit units and is stretched to 8 bits: 31 becomes 255 and 16
        // becomes 132.
        const auto level = [&](int axis) { return static_cast<int>(std::nearbyint(sums[axis] * 255.0 / 31 / count)); };
        palette.append(qRgb(level(0), level(1), level(2)));
    }
    QImage reduced = MapToPalette(source, palette);
    reduced.setColorTable(palette);
    return reduced;
}

void TPalmBmp::BuildPdbRecords() {
    const THourglass hourglass;
    const bool sixteen = pixelFormat_ == PalmPixelFormat::Colours16;
    const QImage reduced = sixteen ? ReduceTo16Colours() : QImage();
    // Emptied before the picture is checked, so a build without a picture leaves no records and
    // GetPdbRecordCount tries again.
    records_.clear();
    if (image_.isNull()) throw EPalmException("Could not create PDB information");
    const std::vector<int> zooms = zoomLevels_.empty() ? std::vector<int>{100} : zoomLevels_;
    const int n = static_cast<int>(zooms.size());

    std::vector<QByteArray> sections;
    std::vector<std::uint32_t> headerRecords;
    // Record numbers are fixed before the list is put together: header, palette and n index
    // entries come first. With two zooms the first section header is record 4; if it has 200 rows,
    // the second is record 205.
    std::uint32_t next = n + 2;
    for (const int zoom : zooms) {
        const double scale = zoom / 100.0;
        const int width = std::max(1, static_cast<int>(std::nearbyint(Width() * scale)));
        const int rows = std::max(1, static_cast<int>(std::nearbyint(Height() * scale)));
        headerRecords.push_back(next);
        sections.push_back(SectionHeader(*this, scale, width, rows, pixelFormat_));
        std::vector<QByteArray> rowRecords =
            sixteen ? NearestRows(reduced, width, rows, compression_)
                    : AveragedRows(image_, width, rows, pixelFormat_, compression_, adjusted_);
        next += static_cast<std::uint32_t>(rowRecords.size()) + 1;
        for (QByteArray& row : rowRecords) sections.push_back(std::move(row));
    }

    ByteWriter header(ByteOrder::Big);
    header.U16(static_cast<std::uint16_t>(n)).U16(compression_).Bytes("0102").U8(0);
    records_.push_back(header.Data());
    // Stays empty for the other formats but is still written, because the index entries are
    // expected to start at record 2.
    ByteWriter palette;
    if (sixteen) {
        for (const QRgb colour : reduced.colorTable())
            palette.U8(qBlue(colour)).U8(qGreen(colour)).U8(qRed(colour)).U8(0);
    }
    records_.push_back(palette.Data());
    for (int s = 0; s < n; ++s) {
        ByteWriter entry(ByteOrder::Big);
        entry.U16(static_cast<std::uint16_t>(zooms[s])).U32(headerRecords[s]);
        records_.push_back(entry.Data());
    }
    for (QByteArray& record : sections) records_.push_back(std::move(record));
    std::int64_t total = 0;
    for (const QByteArray& record : records_) total += record.size();
    // The sum of the record contents, held at the 32-bit maximum instead of wrapping.
    databaseSize_ = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
    sizeKnown_ = true;
}

int TPalmBmp::GetPdbRecordCount() {
    if (records_.empty()) BuildPdbRecords();
    return static_cast<int>(records_.size());
}

const QByteArray& TPalmBmp::GetPdbRecord(int index) {
    // The call to GetPdbRecordCount builds the records when there are none. The returned reference
    // lasts until the next build clears the list.
    if (index < 0 || index >= GetPdbRecordCount()) throw ECorvane("Invalid Pdb Record Index");
    return records_[index];
}

std::int32_t TPalmBmp::GetPdbSize() {
    if (!sizeKnown_) BuildPdbRecords();
    return databaseSize_;
}

QImage TPalmBmp::GetZoomBitmap(int section, double palmGamma) {
    if (records_.empty()) BuildPdbRecords();
    if (records_.empty()) throw EPalmException("Could not create PDB information");
    const auto invalid = [] { return EPalmException("Invalid PDB information"); };
    if (records_[0].size() != static_cast<qsizetype>(DatabaseHeaderSize)) throw invalid();
    ByteReader head(records_[0], ByteOrder::Big);
    const std::uint16_t sectionCount = head.U16();
    const std::uint16_t compression = head.U16();
    const std::uint32_t version = head.U32();
    // Versions up to "0011" have no palette record. "0102" lies 65538 above "0000" and has one;
    // the second test excludes versions below "0000", whose unsigned difference wraps to a large
    // number.
    const bool hasPalette = version - VersionZero > 257 && version > VersionZero;
    const int indexStart = hasPalette ? 2 : 1;
    const QByteArray paletteRecord = hasPalette ? records_[1] : QByteArray();
    if (section < 0 || section >= sectionCount || indexStart + section >= static_cast<int>(records_.size())) {
        throw EPalmException("Invalid PDB zoom level");
    }
    const QByteArray& entry = records_[indexStart + section];
    if (entry.size() != static_cast<qsizetype>(IndexEntrySize)) throw invalid();
    ByteReader index(entry, ByteOrder::Big);
    index.U16();
    const std::uint32_t headerRecord = index.U32();
    if (headerRecord >= records_.size() || records_[headerRecord].size() != static_cast<qsizetype>(SectionHeaderSize)) {
        throw invalid();
    }
    ByteReader header(records_[headerRecord], ByteOrder::Big);
    header.Seek(64);
    const std::int32_t rows = header.I32();
    const std::int32_t rowBytes = header.I32();
    header.Seek(80);
    const int width = header.U16();
    header.Seek(86);
    const int bits = header.U8();
    header.U8();
    const bool colour = header.U8() != 0;
    if (rows < 0 || rowBytes < 0 || rowBytes > MostRowBytes || (bits != 1 && bits != 2 && bits != 4 && bits != 8)) {
        throw EPalmException("Invalid PDB Section Header");
    }

    const auto gamma = BuildGammaTable(palmGamma);
    // Applied to the built-in palettes; colours from the palette record are taken as stored.
    const auto adjust = [&](QList<QRgb> palette) {
        for (QRgb& c : palette) c = qRgb(gamma[qRed(c)], gamma[qGreen(c)], gamma[qBlue(c)]);
        return palette;
    };
    QList<QRgb> palette;
    // Tested first, so four-grey sections get these fixed shades even when a palette record
    // exists. The third is 0x88, not the 0x55 that even steps would give.
    if (bits == 2) {
        palette = adjust({qRgb(255, 255, 255), qRgb(0xAA, 0xAA, 0xAA), qRgb(0x88, 0x88, 0x88), qRgb(0, 0, 0)});
    } else if (!paletteRecord.isEmpty()) {
        ByteReader in(paletteRecord);
        while (in.Remaining() >= 4) {
            const std::uint8_t b = in.U8(), g = in.U8(), r = in.U8();
            in.U8();
            palette.append(qRgb(r, g, b));
        }
    } else if (colour) {
        if (bits != 4 && bits != 8) throw EPalmException("Invalid PDB Section Header");
        palette = adjust(SystemPalette());
    } else {
        const int levels = 1 << bits;
        const int step = 255 / (levels - 1);
        for (int i = 0; i < levels; ++i) palette.append(qRgb(255 - i * step, 255 - i * step, 255 - i * step));
        palette = adjust(palette);
    }
    while (palette.size() < (1 << bits)) palette.append(qRgb(0, 0, 0));

    QImage bitmap(width, rows, QImage::Format_Indexed8);
    bitmap.setColorTable(palette);
    bitmap.fill(0);
    // The longer of the stored row length and what the width needs, so a header with too small a
    // row length yields zeros at the right.
    QByteArray buffer(std::max(rowBytes, RowBytes(width, bits == 1 ? 0 : bits == 2 ? 1 : bits == 4 ? 2 : 3)), '\0');
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < rows; ++y) {
        const std::size_t recordIndex = headerRecord + 1 + y;
        if (recordIndex >= records_.size()) break;
        const QByteArray& record = records_[recordIndex];
        // An empty record leaves the buffer alone, so the previous row is drawn again, the
        // counterpart of the rows that AveragedRows skips.
        if (!record.isEmpty()) {
            QByteArray row;
            switch (compression) {
                case PalmCompression::PackBits: row = UnpackBitsRows(record, buffer.size(), 1); break;
                case PalmCompression::Zlib: row = Inflate(record, MostRowBytes); break;
                default: row = record; break;
            }
            buffer.fill('\0');
            std::memcpy(buffer.data(), row.constData(), std::min(row.size(), buffer.size()));
        }
        uchar* line = bitmap.scanLine(y);
        for (int x = 0; x < width && x / perByte < buffer.size(); ++x) {
            const int shift = 8 - bits * (x % perByte + 1);
            line[x] = (static_cast<std::uint8_t>(buffer[x / perByte]) >> shift) & mask;
        }
    }
    return bitmap;
}
