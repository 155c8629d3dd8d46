#include "raster/band_writers.h"

#include <tiff.h>

#include "core/translate.h"
#include "platform/byte_stream.h"

namespace {

constexpr qint64 BmpHeadersSize = 14 + 40;
constexpr int ColourCount = 256;
constexpr qint64 Largest32 = std::numeric_limits<std::uint32_t>::max();
/// Pixels per metre in a BMP, and pixels per inch in a TIFF: 100 dpi.
constexpr std::uint32_t BmpResolution = 3937;
constexpr std::uint32_t TiffDpi = 100;
constexpr int TiffHeaderSize = 8;
constexpr int DirectoryEntrySize = 12;

qint64 Stride(int width, bool paletted) {
    return (qint64{width} * (paletted ? 1 : 3) + 3) / 4 * 4;
}

ECorvane TooLarge(const QString& format) {
    return ECorvane(
        Translate("Export.TooLargeFor", "The picture is too large to be saved as %1 (at most 4 GB).").arg(format));
}

/// The rows of a band in the file's layout: palette indexes, or blue, green, red.
QImage InFileFormat(const QImage& band, bool paletted, bool blueFirst) {
    if (paletted) {
        if (band.format() != QImage::Format_Indexed8) throw ECorvane("A paletted picture needs paletted bands");
        return band;
    }
    return band.convertToFormat(blueFirst ? QImage::Format_BGR888 : QImage::Format_RGB888);
}

}  // namespace

qint64 TBmpBandWriter::FileSize(QSize size, bool paletted) {
    return BmpHeadersSize + (paletted ? 4 * ColourCount : 0) + Stride(size.width(), paletted) * size.height();
}

TBmpBandWriter::TBmpBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette)
    : out_(out), size_(size), paletted_(!palette.isEmpty()), rowsLeft_(size.height()) {
    if (size.isEmpty()) throw ECorvane("An empty picture cannot be saved");
    if (FileSize(size, paletted_) > Largest32) throw TooLarge("BMP");
    const std::uint32_t colours = paletted_ ? ColourCount : 0;
    const std::uint32_t pixelsAt = BmpHeadersSize + 4 * colours;
    ByteWriter header;
    header.Bytes("BM").U32(FileSize(size, paletted_)).U16(0).U16(0).U32(pixelsAt);
    header.U32(40).I32(size.width()).I32(size.height()).U16(1).U16(paletted_ ? 8 : 24).U32(0);
    header.U32(Stride(size.width(), paletted_) * size.height()).U32(BmpResolution).U32(BmpResolution);
    header.U32(colours).U32(0);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const QRgb colour = palette.value(i);
        header.U8(qBlue(colour)).U8(qGreen(colour)).U8(qRed(colour)).U8(0);
    }
    out_.write(header.Data());
}

void TBmpBandWriter::WriteBand(const QImage& band) {
    if (band.width() != size_.width() || band.height() > rowsLeft_) throw ECorvane("The band does not fit the picture");
    const QImage rows = InFileFormat(band, paletted_, true);
    const qint64 used = qint64{rows.width()} * (paletted_ ? 1 : 3);
    QByteArray bytes(Stride(rows.width(), paletted_) * rows.height(), '\0');
    const qint64 stride = Stride(rows.width(), paletted_);
    for (int y = 0; y < rows.height(); ++y) {
        std::memcpy(bytes.data() + stride * (rows.height() - 1 - y), rows.constScanLine(y), used);
    }
    out_.write(bytes);
    rowsLeft_ -= band.height();
}

qint64 TTiffBandWriter::FileSize(QSize size, bool paletted, int bandRows) {
    const qint64 strips = (size.height() + bandRows - 1) / bandRows;
    const qint64 pixels = qint64{size.width()} * size.height() * (paletted ? 1 : 3);
    return TiffHeaderSize + pixels + 8 * strips + 6 * ColourCount + 512;
}

TTiffBandWriter::TTiffBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette, int bandRows)
    : out_(out), size_(size), palette_(palette), bandRows_(std::max(bandRows, 1)) {
    if (size.isEmpty()) throw ECorvane("An empty picture cannot be saved");
    if (FileSize(size, !palette.isEmpty(), bandRows_) > Largest32) throw TooLarge("TIFF");
    // The directory follows the strips, so that the file is written straight through.
    const qint64 pixels = qint64{size.width()} * size.height() * (palette.isEmpty() ? 3 : 1);
    directoryAt_ = TiffHeaderSize + pixels + pixels % 2;
    out_.write(ByteWriter().Bytes("II").U16(42).U32(static_cast<std::uint32_t>(directoryAt_)).Data());
}

void TTiffBandWriter::WriteBand(const QImage& band) {
    const int rowsLeft = size_.height() - rowsDone_;
    if (band.width() != size_.width() || band.height() > rowsLeft ||
        (band.height() != bandRows_ && band.height() != rowsLeft)) {
        throw ECorvane("The band does not fit the picture");
    }
    const bool paletted = !palette_.isEmpty();
    const QImage rows = InFileFormat(band, paletted, false);
    const qint64 used = qint64{rows.width()} * (paletted ? 1 : 3);
    offsets_.push_back(static_cast<std::uint32_t>(written_));
    written_ += used * rows.height();
    counts_.push_back(static_cast<std::uint32_t>(used * rows.height()));
    for (int y = 0; y < rows.height(); ++y) out_.write(reinterpret_cast<const char*>(rows.constScanLine(y)), used);
    rowsDone_ += band.height();
}

void TTiffBandWriter::Finish() {
    if (rowsDone_ != size_.height()) throw ECorvane("The picture was not written whole");
    const bool paletted = !palette_.isEmpty();
    if (written_ % 2) out_.write("\0", 1);

    struct TEntry {
        std::uint16_t Tag;
        std::uint16_t Type;
        std::vector<std::uint32_t> Values;
    };
    const std::uint32_t samples = paletted ? 1 : 3;
    std::vector<std::uint32_t> colourMap;
    for (const int shift : {16, 8, 0}) {
        for (int i = 0; i < ColourCount; ++i) colourMap.push_back((palette_.value(i) >> shift & 0xFF) * 257);
    }
    std::vector<TEntry> entries{
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, {std::uint32_t(size_.width())}},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, {std::uint32_t(size_.height())}},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, std::vector<std::uint32_t>(samples, 8)},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, {COMPRESSION_NONE}},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, {std::uint32_t(paletted ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB)}},
        {TIFFTAG_STRIPOFFSETS, TIFF_LONG, offsets_},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, {samples}},
        {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, {std::uint32_t(bandRows_)}},
        {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, counts_},
        {TIFFTAG_XRESOLUTION, TIFF_RATIONAL, {TiffDpi, 1}},
        {TIFFTAG_YRESOLUTION, TIFF_RATIONAL, {TiffDpi, 1}},
        {TIFFTAG_PLANARCONFIG, TIFF_SHORT, {PLANARCONFIG_CONTIG}},
        {TIFFTAG_RESOLUTIONUNIT, TIFF_SHORT, {RESUNIT_INCH}},
    };
    if (paletted) entries.push_back({TIFFTAG_COLORMAP, TIFF_SHORT, colourMap});

    const auto sizeOf = [](const TEntry& entry) {
        const std::size_t unit = entry.Type == TIFF_SHORT ? 2 : 4;
        return entry.Type == TIFF_RATIONAL ? 8 : unit * entry.Values.size();
    };
    const qint64 directoryAt = directoryAt_;
    qint64 spillAt = directoryAt + 2 + DirectoryEntrySize * qint64(entries.size()) + 4;
    ByteWriter directory;
    ByteWriter spill;
    directory.U16(entries.size());
    for (const TEntry& entry : entries) {
        const bool rational = entry.Type == TIFF_RATIONAL;
        const std::uint32_t count = rational ? 1 : entry.Values.size();
        directory.U16(entry.Tag).U16(entry.Type).U32(count);
        ByteWriter values;
        for (const std::uint32_t value : entry.Values) {
            entry.Type == TIFF_SHORT ? values.U16(value) : values.U32(value);
        }
        if (sizeOf(entry) <= 4) {
            directory.Bytes(values.Data()).Fill(4 - values.Data().size());
        } else {
            directory.U32(static_cast<std::uint32_t>(spillAt + spill.Data().size()));
            spill.Bytes(values.Data());
        }
    }
    directory.U32(0);
    if (directoryAt + directory.Data().size() + spill.Data().size() > Largest32) throw TooLarge("TIFF");
    out_.write(directory.Data());
    out_.write(spill.Data());
}
