#include "core/graphics/pictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <mutex>
#include <optional>

#include "core/graphics/bmp_rle.h"
#include "core/graphics/pcx.h"
#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

constexpr char ScrambleSeed = 0x5A;
/// Qt's own limit is too small for scanned maps.
constexpr int LargestPictureInMegabytes = 2048;
/// Bytes that a decoded picture may take whatever its file: 4096 x 4096 pixels of 32 bits.
constexpr qint64 SmallPictureBytes = qint64{64} << 20;
/// A deflated, run-length or JPEG picture of real content decodes to far less than this for each byte of its file.
/// Only a picture of one colour comes near it, and a header that declares a huge size over a few bytes of data is
/// such a picture, or a damaged one: it is refused before it is allocated.
constexpr qint64 PictureBytesPerFileByte = 256;

QString Megabytes(double bytes) {
    return QString::number(bytes / (1 << 20), 'f', 1);
}

/// What a header says of the picture that it stands for.
struct TDeclaredSize {
    qint64 Width = 0;
    qint64 Height = 0;
    /// Kept at a byte a pixel, any other at 32 bits.
    bool HasPalette = false;
};

/// Width and height as a BMP's header gives them. Qt's reader calls the size of a picture whose rows run top-down,
/// a negative height, invalid, and yet decodes it.
std::optional<TDeclaredSize> BmpHeaderSize(const QByteArray& bytes) {
    if (!bytes.startsWith("BM") || bytes.size() < 30) return std::nullopt;
    ByteReader in(bytes);
    constexpr std::uint32_t CoreHeaderSize = 12;
    constexpr int PaletteBits = 8;
    if (in.Seek(14).U32() == CoreHeaderSize) {
        const qint64 width = in.U16();
        const qint64 height = in.U16();
        return TDeclaredSize{width, height, in.Skip(2).U16() <= PaletteBits};
    }
    const qint64 width = in.I32();
    const qint64 height = in.I32();
    return TDeclaredSize{std::abs(width), std::abs(height), in.Skip(2).U16() <= PaletteBits};
}

/// The window of a PCX header: its first and last column and row, counted from 0.
TDeclaredSize PcxHeaderSize(const QByteArray& bytes) {
    ByteReader in(bytes);
    const int bits = in.Seek(3).U8();
    const qint64 left = in.U16(), top = in.U16(), right = in.U16(), bottom = in.U16();
    const int planes = in.Seek(65).U8();
    return {std::max<qint64>(0, right - left + 1), std::max<qint64>(0, bottom - top + 1), bits * planes <= 8};
}

/// Throws EPictureTooLarge for a size that the file's bytes cannot hold as a real picture.
void RequirePlausibleSize(const TDeclaredSize& declared, qint64 fileBytes) {
    // In double: two sides of 2^31 pixels at four bytes overflow 64 bits.
    const double pictureBytes =
        static_cast<double>(declared.Width) * static_cast<double>(declared.Height) * (declared.HasPalette ? 1 : 4);
    const qint64 allowed = std::min(qint64{LargestPictureInMegabytes} << 20,
                                    std::max(SmallPictureBytes, fileBytes * PictureBytesPerFileByte));
    if (pictureBytes <= static_cast<double>(allowed)) return;
    throw EPictureTooLarge(Format(Translate("Picture.TooLarge",
                                            "The picture declares %d x %d pixels (%s MB) in a file of %d bytes; it "
                                            "is damaged or too large, and was not opened."),
                                  declared.Width, declared.Height, Megabytes(pictureBytes), fileBytes));
}

/// As the reader or, where it cannot tell, the header gives it. Throws EPictureDamaged for a header that gives none.
TDeclaredSize DeclaredSize(const QByteArray& bytes, const QImageReader& reader) {
    const QSize size = reader.size();
    if (size.isValid()) {
        const QImage::Format format = reader.imageFormat();
        return {size.width(), size.height(),
                format != QImage::Format_Invalid && QImage::toPixelFormat(format).bitsPerPixel() <= 8};
    }
    if (const auto header = BmpHeaderSize(bytes)) return *header;
    throw EPictureDamaged(Translate("Picture.NoSize", "The picture's header gives no size; it is damaged."));
}

/// Empty for other contents, so that no decoder but these sees outside bytes.
QByteArray QtFormatOf(const QByteArray& bytes) {
    static const std::pair<QByteArray, QByteArray> Signatures[] = {
        {"BM", "bmp"},      {"GIF8", "gif"}, {"\xFF\xD8\xFF", "jpeg"},
        {"\x89PNG", "png"}, {"II*", "tiff"}, {QByteArray("MM\0*", 4), "tiff"}};
    for (const auto& [signature, format] : Signatures) {
        if (bytes.startsWith(signature)) return format;
    }
    return {};
}

QByteArray Unscramble(QByteArray bytes) {
    char key = ScrambleSeed;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) key = *byte ^= key;
    return bytes;
}

QImage DecodeFile(const QString& path, const QByteArray& bytes) {
    try {
        return DecodePicture(bytes);
    } catch (const EPictureTooLarge& error) {
        throw EPictureTooLarge(path + ": " + error.Message());
    } catch (const EPictureDamaged& error) {
        throw EPictureDamaged(path + ": " + error.Message());
    } catch (const EBadData& error) {
        throw EBadData(path + ": " + error.Message());
    }
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes) {
    const QString damaged = Translate("Picture.Damaged", "The picture is damaged or incomplete, and was not opened.");
    if (IsPcx(bytes)) {
        RequirePlausibleSize(PcxHeaderSize(bytes), bytes.size());
        try {
            return DecodePcx(bytes);
        } catch (const EBadData&) {
            throw EPictureDamaged(damaged);
        }
    }
    // Qt's reader fills the pixels that a delta code skips with whatever its memory held, and cuts a run that passes
    // the end of its row without a word.
    if (IsRunLengthBmp(bytes)) {
        RequirePlausibleSize(*BmpHeaderSize(bytes), bytes.size());
        try {
            return DecodeRunLengthBmp(bytes);
        } catch (const EPictureDamaged&) {
            throw;
        } catch (const EBadData&) {
            throw EPictureDamaged(damaged);
        }
    }
    const QByteArray format = QtFormatOf(bytes);
    if (format.isEmpty()) throw EBadData(Translate("Picture.UnknownFormat", "This is not a known kind of picture."));
    static std::once_flag limitSet;
    std::call_once(limitSet, QImageReader::setAllocationLimit, LargestPictureInMegabytes);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    RequirePlausibleSize(DeclaredSize(bytes, reader), bytes.size());
    QImage image = reader.read();
    if (image.isNull()) throw EPictureDamaged(damaged);
    return image;
}

void RequirePlausiblePicture(const QByteArray& bytes) {
    if (IsPcx(bytes)) return RequirePlausibleSize(PcxHeaderSize(bytes), bytes.size());
    const QByteArray format = QtFormatOf(bytes);
    if (format.isEmpty()) throw EBadData(Translate("Picture.UnknownFormat", "This is not a known kind of picture."));
    QBuffer buffer;
    buffer.setData(bytes);
    const QImageReader reader(&buffer, format);
    RequirePlausibleSize(DeclaredSize(bytes, reader), bytes.size());
}

QImage ReadPicture(const QString& path) {
    return DecodeFile(path, ReadWholeFile(path));
}

QImage LoadGraphicFile(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    const QByteArray bytes = ReadWholeFile(path);
    const bool isPlain = IsPcx(bytes) || !QtFormatOf(bytes).isEmpty();
    return DecodeFile(path, isPlain ? bytes : Unscramble(bytes));
}
