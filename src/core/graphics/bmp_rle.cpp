#include "core/graphics/bmp_rle.h"

#include <limits>

#include "core/graphics/pictures.h"
#include "core/translate.h"
#include "platform/byte_stream.h"

namespace {

// BMP's compression codes and the escapes that follow a zero count.
enum class RleCoding : std::uint32_t { Rle8 = 1, Rle4 = 2 };
constexpr int EndOfLine = 0;
constexpr int EndOfBitmap = 1;
constexpr int Delta = 2;

constexpr std::size_t InfoHeaderAt = 14;
constexpr std::uint32_t InfoHeaderSize = 40;

/// How many code bytes hold `pixels` pixels.
std::size_t CodeBytes(RleCoding coding, std::size_t pixels) {
    return coding == RleCoding::Rle8 ? pixels : (pixels + 1) / 2;
}

/// The byte of a run's code bytes that holds its pixel `i`.
std::size_t ByteOfPixel(RleCoding coding, std::size_t i) {
    return coding == RleCoding::Rle8 ? i : i / 2;
}

/// Pixel `i` of a run: a byte each, or in RLE4 the high and the low nibble by turns.
std::uint8_t PixelOf(RleCoding coding, std::uint8_t byte, std::size_t i) {
    if (coding == RleCoding::Rle8) return byte;
    return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void RequireRoom(std::size_t written, std::size_t count, std::size_t width) {
    if (written + count <= width) return;
    throw EPictureDamaged(Translate("Picture.RleRun",
                                    "RLE Error: a run of pixels passes the end of its row; the picture is damaged, "
                                    "and was not opened."));
}

/// Codes are two bytes each and start at even positions, so an absolute run of an odd length is padded.
void DecodeRow(ByteReader& codes, std::span<std::uint8_t> row, RleCoding coding) {
    std::size_t written = 0;
    while (written < row.size()) {
        if (codes.Position() % 2 != 0) codes.Skip(1);
        const std::uint8_t count = codes.U8();
        const std::uint8_t value = codes.U8();
        if (count > 0) {
            RequireRoom(written, count, row.size());
            for (std::size_t i = 0; i < count; ++i) row[written + i] = PixelOf(coding, value, i);
            written += count;
        } else if (value == EndOfLine || value == EndOfBitmap) {
            return;
        } else if (value == Delta) {
            throw EPictureDamaged(Translate("Picture.RleDelta",
                                            "Unsupported BMP file: the picture skips pixels with delta codes, which "
                                            "are not read; it was not opened."));
        } else {
            RequireRoom(written, value, row.size());
            const QByteArrayView data = codes.View(CodeBytes(coding, value));
            for (std::size_t i = 0; i < value; ++i) {
                row[written + i] = PixelOf(coding, data[ByteOfPixel(coding, i)], i);
            }
            written += value;
        }
    }
}

/// Where each row's codes start, bottom row first: after each end of line, until the end of the bitmap. Throws
/// EBadData where the codes end before it and before the last row.
std::vector<std::size_t> RowStarts(ByteReader codes, RleCoding coding, std::size_t height) {
    std::vector<std::size_t> starts{0};
    while (starts.size() <= height) {
        if (codes.Position() % 2 != 0 && !codes.AtEnd()) codes.Skip(1);
        if (codes.AtEnd() && starts.size() == height) break;
        const std::uint8_t count = codes.U8();
        const std::uint8_t value = codes.U8();
        if (count > 0 || value == Delta) continue;
        if (value == EndOfBitmap) break;
        if (value == EndOfLine) {
            starts.push_back(codes.Position());
        } else {
            codes.Skip(CodeBytes(coding, value));
        }
    }
    starts.resize(std::min(starts.size(), height));
    return starts;
}

/// The colour table, grown to every index that the coding can give, so that no pixel is left without a colour.
QList<QRgb> ColourTable(ByteReader& in, std::uint32_t headerSize, int bits, std::uint32_t used) {
    const std::size_t possible = std::size_t{1} << bits;
    const std::size_t count = used == 0 ? possible : std::min<std::size_t>(used, possible);
    in.Seek(InfoHeaderAt + headerSize);
    in.CheckCount(count, 4);
    QList<QRgb> colours(possible, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t blue = in.U8(), green = in.U8(), red = in.U8();
        in.Skip(1);
        colours[i] = qRgb(red, green, blue);
    }
    return colours;
}

}  // namespace

void Rle8DecodeRow(ByteReader& codes, std::span<std::uint8_t> row) {
    DecodeRow(codes, row, RleCoding::Rle8);
}

void Rle4DecodeRow(ByteReader& codes, std::span<std::uint8_t> row) {
    DecodeRow(codes, row, RleCoding::Rle4);
}

bool IsRunLengthBmp(const QByteArray& bytes) {
    if (!bytes.startsWith("BM") || bytes.size() < 34) return false;
    ByteReader in(bytes);
    if (in.Seek(InfoHeaderAt).U32() < InfoHeaderSize) return false;
    const std::uint32_t compression = in.Seek(30).U32();
    return compression == std::uint32_t(RleCoding::Rle8) || compression == std::uint32_t(RleCoding::Rle4);
}

QImage DecodeRunLengthBmp(const QByteArray& bytes) {
    ByteReader in(bytes);
    const std::uint32_t pixelsAt = in.Seek(10).U32();
    const std::uint32_t headerSize = in.U32();
    const std::int32_t width = in.I32();
    const std::int32_t height = in.I32();
    const int bits = in.Skip(2).U16();
    const auto coding = static_cast<RleCoding>(in.U32());
    const std::uint32_t used = in.Skip(12).U32();
    const bool topDown = height < 0;
    const std::size_t rows = std::abs(std::int64_t{height});
    const bool fits = width > 0 && rows > 0 && rows <= std::numeric_limits<int>::max() &&
                      pixelsAt <= static_cast<std::size_t>(bytes.size());
    if (!fits || bits != (coding == RleCoding::Rle8 ? 8 : 4)) {
        throw EBadData("Not a run-length coded picture");
    }
    QImage image(width, static_cast<int>(rows), QImage::Format_Indexed8);
    if (image.isNull()) throw EBadData("No memory for the picture");
    image.setColorTable(ColourTable(in, headerSize, bits, used));
    image.fill(0);
    ByteReader codes(bytes.mid(pixelsAt));
    const std::vector<std::size_t> starts = RowStarts(codes, coding, rows);
    for (std::size_t row = 0; row < starts.size(); ++row) {
        const int line = static_cast<int>(topDown ? row : rows - 1 - row);
        codes.Seek(starts[row]);
        DecodeRow(codes, {image.scanLine(line), static_cast<std::size_t>(width)}, coding);
    }
    return image;
}
