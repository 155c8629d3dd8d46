/*
 * Streams a picture to a device band by band, as a BMP or as a palette TIFF, without holding the
 * whole of it. Both constructors refuse an empty or too large picture before they write the
 * header, and each WriteBand checks the band against the rows still due. The BMP is complete with
 * its last band, since its header is computed from the size alone. The TIFF collects the offset
 * and length of each packed row as it goes, and Finish turns them into the directory, so it must
 * be called after the last band.
 */
#include "raster/band_writers.h"

#include <tiff.h>

#include "core/tools/packing.h"
#include "core/translate.h"
#include "platform/byte_stream.h"

namespace {

// The file header takes 14 bytes and the info header 40.
constexpr qint64 BmpHeadersSize = 14 + 40;
constexpr int ColourCount = 256;
constexpr qint64 Largest32 = std::numeric_limits<std::uint32_t>::max();
/// Pixels per metre in a BMP: 100 dpi.
constexpr std::uint32_t BmpResolution = 3937;
/// Pixels per centimetre in a TIFF.
constexpr std::uint32_t TiffResolution = 100;
constexpr int TiffHeaderSize = 8;
constexpr int DirectoryEntrySize = 12;
// Must equal the number of entries that Finish lists, because FileSize counts on it.
constexpr int TiffEntryCount = 14;
constexpr char TiffSoftware[] = "Corvane 3.0";
/// Where the header says the directory lies.
constexpr qint64 DirectoryOffsetAt = 4;
/// A PackBits literal of at most 128 bytes costs one byte more.
constexpr qint64 LongestLiteral = 128;
/// Levels of each primary in the colour cube, and the step between levels.
constexpr int CubeLevels = 6;
// 256 values in steps of 43 give levels 0 to 5: 42 is level 0, 43 is level 1 and 255 is level 5.
// Level 5 times 51 is 255 again, so black and white stay exact.
constexpr int CubeLevelWidth = 43;
constexpr int CubeLevelStep = 51;

// BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15 and take 16, and 5
// palette indexes take 8.
qint64 Stride(int width, bool paletted) {
    return (qint64{width} * (paletted ? 1 : 3) + 3) / 4 * 4;
}

ECorvane TooLarge(const QString& format) {
    return ECorvane(
        Translate("Export.TooLargeFor", "The picture is too large to be saved as %1 (at most 4 GB).").arg(format));
}

// The pixel bytes are written as indexes into the writer's palette. The band's own colour table is
// not consulted.
void RequirePaletted(const QImage& band) {
    if (band.format() != QImage::Format_Indexed8) throw ECorvane("A paletted picture needs paletted bands");
}

/// The rows of a band in a BMP's layout: palette indexes, or blue, green, red.
QImage InBmpFormat(const QImage& band, bool paletted) {
    if (!paletted) return band.convertToFormat(QImage::Format_BGR888);
    RequirePaletted(band);
    return band;
}

/// The level of a primary in the colour cube.
constexpr int CubeIndex(int value) {
    return value / CubeLevelWidth;
}

/// Red the slowest, blue the fastest: entry 36 r + 6 g + b.
QList<QRgb> ColourCube() {
    QList<QRgb> cube;
    for (int red = 0; red < CubeLevels; ++red) {
        for (int green = 0; green < CubeLevels; ++green) {
            for (int blue = 0; blue < CubeLevels; ++blue)
                cube << qRgb(red * CubeLevelStep, green * CubeLevelStep, blue * CubeLevelStep);
        }
    }
    return cube;
}

}  // namespace

// A paletted picture of 5 x 2 takes 54 + 1024 + 2 * 8 = 1094 bytes.
qint64 TBmpBandWriter::FileSize(QSize size, bool paletted) {
    return BmpHeadersSize + (paletted ? 4 * ColourCount : 0) + Stride(size.width(), paletted) * size.height();
}

TBmpBandWriter::TBmpBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette)
    : out_(out), size_(size), paletted_(!palette.isEmpty()), rowsLeft_(size.height()) {
    if (size.isEmpty()) throw ECorvane("An empty picture cannot be saved");
    if (FileSize(size, paletted_) > Largest32) throw TooLarge("BMP");
    const std::uint32_t colours = paletted_ ? ColourCount : 0;
    // The pixels begin at byte 54, or at 1078 after a palette.
    const std::uint32_t pixelsAt = BmpHeadersSize + 4 * colours;
    ByteWriter header;
    header.Bytes("BM").U32(FileSize(size, paletted_)).U16(0).U16(0).U32(pixelsAt);
    // A positive height tells readers that the rows go bottom-up, which WriteBand relies on.
    header.U32(40).I32(size.width()).I32(size.height()).U16(1).U16(paletted_ ? 8 : 24).U32(0);
    header.U32(Stride(size.width(), paletted_) * size.height()).U32(BmpResolution).U32(BmpResolution);
    header.U32(colours).U32(0);
    // All 256 entries are written, since the pixel offset counts on them. A shorter palette is
    // filled up with black, and entries past 256 are left out.
    for (std::uint32_t i = 0; i < colours; ++i) {
        const QRgb colour = palette.value(i);
        header.U8(qBlue(colour)).U8(qGreen(colour)).U8(qRed(colour)).U8(0);
    }
    out_.write(header.Data());
}

void TBmpBandWriter::WriteBand(const QImage& band) {
    if (band.width() != size_.width() || band.height() > rowsLeft_) throw ECorvane("The band does not fit the picture");
    const QImage rows = InBmpFormat(band, paletted_);
    const qint64 used = qint64{rows.width()} * (paletted_ ? 1 : 3);
    // Filled with zeros, so that the padding after each row is defined.
    QByteArray bytes(Stride(rows.width(), paletted_) * rows.height(), '\0');
    const qint64 stride = Stride(rows.width(), paletted_);
    for (int y = 0; y < rows.height(); ++y) {
        // The band itself is top-down, so its rows are turned over: of 3 rows, row 0 goes to 2 *
        // stride and row 2 to the start.
        std::memcpy(bytes.data() + stride * (rows.height() - 1 - y), rows.constScanLine(y), used);
    }
    out_.write(bytes);
    rowsLeft_ -= band.height();
}

qint64 TTiffBandWriter::FileSize(QSize size) {
    const qint64 rows = size.height();
    // At worst PackBits adds one byte for each 128 begun, and one more makes the strip even: a row
    // of 300 takes up to 300 + 3 + 1 = 304.
    const qint64 packedRow = size.width() + (size.width() + LongestLiteral - 1) / LongestLiteral + 1;
    const qint64 directory = 2 + DirectoryEntrySize * TiffEntryCount + 4;
    // Each row also needs 8 bytes for its offset and its length. The 16 are the two resolutions,
    // and the 6 for each colour are three 16-bit primaries.
    return TiffHeaderSize + sizeof(TiffSoftware) + 1 + rows * (packedRow + 8) + 16 + 6 * ColourCount + directory;
}

TTiffBandWriter::TTiffBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette, int bandRows)
    : out_(out),
      size_(size),
      palette_(palette.isEmpty() ? ColourCube() : palette),
      inCube_(palette.isEmpty()),
      bandRows_(std::max(bandRows, 1)),
      start_(out.pos()) {
    if (size.isEmpty()) throw ECorvane("An empty picture cannot be saved");
    if (FileSize(size) > Largest32) throw TooLarge("TIFF");
    // The directory's offset is put in by `Finish`.
    ByteWriter head;
    head.Bytes("II").U16(42).U32(0).Bytes(QByteArrayView(TiffSoftware, sizeof(TiffSoftware)));
    if (head.Size() % 2) head.U8(0);
    out_.write(head.Data());
    // Counts from the start of the TIFF, not of the device, as the offsets in the file do. It
    // stays even, because the header and each strip are padded.
    written_ = head.Size();
    offsets_.reserve(size.height());
    counts_.reserve(size.height());
}

void TTiffBandWriter::WriteBand(const QImage& band) {
    const int rowsLeft = size_.height() - rowsDone_;
    // Of 10 rows in bands of 4, only heights of 4, 4 and 2 are accepted.
    if (band.width() != size_.width() || band.height() > rowsLeft ||
        (band.height() != bandRows_ && band.height() != rowsLeft)) {
        throw ECorvane("The band does not fit the picture");
    }
    if (!inCube_) {
        RequirePaletted(band);
        // Only the width is passed on, without the padding that QImage puts at the end of a scan
        // line.
        for (int y = 0; y < band.height(); ++y)
            WriteRow({reinterpret_cast<const char*>(band.constScanLine(y)), band.width()});
    } else {
        const QImage rows = band.convertToFormat(QImage::Format_RGB32);
        QByteArray indexes(rows.width(), '\0');
        for (int y = 0; y < rows.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(rows.constScanLine(y));
            // The index follows the order of ColourCube: (255, 128, 0) has levels 5, 2 and 0, so 5
            // * 36 + 2 * 6 + 0 = 192, which is shown as (255, 102, 0).
            std::transform(pixels, pixels + rows.width(), indexes.begin(), [](QRgb pixel) {
                return static_cast<char>(CubeIndex(qRed(pixel)) * CubeLevels * CubeLevels +
                                         CubeIndex(qGreen(pixel)) * CubeLevels + CubeIndex(qBlue(pixel)));
            });
            WriteRow(indexes);
        }
    }
    rowsDone_ += band.height();
}

void TTiffBandWriter::WriteRow(QByteArrayView indexes) {
    QByteArray strip = PackBitsEncode(indexes);
    // The length is noted before the padding: a strip of 7 bytes at offset 20 is counted as 7,
    // takes 8, and the next one starts at 28.
    offsets_.push_back(static_cast<std::uint32_t>(written_));
    counts_.push_back(static_cast<std::uint32_t>(strip.size()));
    // Every strip starts on a word.
    if (strip.size() % 2) strip.append('\0');
    out_.write(strip);
    written_ += strip.size();
}

void TTiffBandWriter::Finish() {
    if (rowsDone_ != size_.height()) throw ECorvane("The picture was not written whole");

    struct TEntry {
        std::uint16_t Tag;
        std::uint16_t Type;
        std::uint32_t Count;
        QByteArray Values;
    };
    // The width of the stored value has to match the type: 2 bytes for a SHORT, 4 for a LONG.
    const auto number = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        return TEntry{tag, type, 1,
                      type == TIFF_SHORT ? ByteWriter().U16(value).Data() : ByteWriter().U32(value).Data()};
    };
    const auto longs = [](std::uint16_t tag, const std::vector<std::uint32_t>& numbers) {
        ByteWriter values;
        for (const std::uint32_t value : numbers) values.U32(value);
        return TEntry{tag, TIFF_LONG, std::uint32_t(numbers.size()), values.Data()};
    };
    const QByteArray resolution = ByteWriter().U32(TiffResolution).U32(1).Data();
    ByteWriter colourMap;
    // The map holds all reds, then all greens, then all blues. Multiplying by 257 spreads 8 bits
    // over 16, so 255 becomes 65535. Entries that the palette lacks, such as those from 216 on in
    // the cube, become black.
    for (const int shift : {16, 8, 0}) {
        for (int i = 0; i < ColourCount; ++i) colourMap.U16((palette_.value(i) >> shift & 0xFF) * 257);
    }
    const bool shortLength = size_.height() <= std::numeric_limits<std::uint16_t>::max();
    // TIFF wants the entries in ascending order of tag, so a new one has to go in its place.
    const std::vector<TEntry> entries{
        number(TIFFTAG_SUBFILETYPE, TIFF_LONG, 0),
        number(TIFFTAG_IMAGEWIDTH, TIFF_LONG, size_.width()),
        number(TIFFTAG_IMAGELENGTH, shortLength ? TIFF_SHORT : TIFF_LONG, size_.height()),
        number(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8),
        number(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_PACKBITS),
        number(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_PALETTE),
        longs(TIFFTAG_STRIPOFFSETS, offsets_),
        number(TIFFTAG_ROWSPERSTRIP, TIFF_SHORT, 1),
        longs(TIFFTAG_STRIPBYTECOUNTS, counts_),
        {TIFFTAG_XRESOLUTION, TIFF_RATIONAL, 1, resolution},
        {TIFFTAG_YRESOLUTION, TIFF_RATIONAL, 1, resolution},
        number(TIFFTAG_RESOLUTIONUNIT, TIFF_SHORT, RESUNIT_CENTIMETER),
        // The text itself lies just after the header.
        {TIFFTAG_SOFTWARE, TIFF_ASCII, sizeof(TiffSoftware), ByteWriter().U32(TiffHeaderSize).Data()},
        {TIFFTAG_COLORMAP, TIFF_SHORT, 3 * ColourCount, colourMap.Data()},
    };

    // The values that do not fit their entries go first, then the directory.
    ByteWriter values;
    ByteWriter directory;
    directory.U16(entries.size());
    for (const TEntry& entry : entries) {
        directory.U16(entry.Tag).U16(entry.Type).U32(entry.Count);
        // Up to 4 bytes lie in the entry itself, padded at the end. That holds for the strip lists
        // of a picture of one row, and for the software entry, whose 4 bytes are already an
        // offset.
        if (entry.Values.size() <= 4) {
            directory.Bytes(entry.Values).Fill(4 - entry.Values.size());
        } else {
            // `values` is written right after the last strip, so this is where the bytes will
            // land. It must be taken before they are appended.
            directory.U32(static_cast<std::uint32_t>(written_ + values.Size()));
            values.Bytes(entry.Values);
        }
    }
    // No further directory follows.
    directory.U32(0);
    const qint64 directoryAt = written_ + values.Size();
    out_.write(values.Data());
    out_.write(directory.Data());
    // The device is left at the end of the TIFF, not in its header.
    const qint64 end = out_.pos();
    if (!out_.seek(start_ + DirectoryOffsetAt)) throw ECorvane("The TIFF header cannot be completed");
    out_.write(ByteWriter().U32(static_cast<std::uint32_t>(directoryAt)).Data());
    out_.seek(end);
}
