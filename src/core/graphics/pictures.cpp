#include "core/graphics/pictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <mutex>

#include "core/graphics/pcx.h"
#include "core/translate.h"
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

QString Megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 1);
}

/// Throws EPictureTooLarge for a size that the file's bytes cannot hold as a real picture.
void RequirePlausibleSize(const QSize& size, QImage::Format format, qint64 fileBytes) {
    if (!size.isValid()) return;
    // A map keeps a picture of a palette at a byte a pixel, any other at 32 bits.
    const bool hasPalette = format != QImage::Format_Invalid && QImage::toPixelFormat(format).bitsPerPixel() <= 8;
    const qint64 pictureBytes = qint64{size.width()} * size.height() * (hasPalette ? 1 : 4);
    const qint64 allowed = std::min(qint64{LargestPictureInMegabytes} << 20,
                                    std::max(SmallPictureBytes, fileBytes * PictureBytesPerFileByte));
    if (pictureBytes <= allowed) return;
    throw EPictureTooLarge(Format(Translate("Picture.TooLarge",
                                            "The picture declares %d x %d pixels (%s MB) in a file of %d bytes; it "
                                            "is damaged or too large, and was not opened."),
                                  size.width(), size.height(), Megabytes(pictureBytes), fileBytes));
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
    } catch (const EBadData& error) {
        throw EBadData(path + ": " + error.Message());
    }
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes) {
    if (IsPcx(bytes)) return DecodePcx(bytes);
    const QByteArray format = QtFormatOf(bytes);
    if (format.isEmpty()) throw EBadData(Translate("Picture.UnknownFormat", "This is not a known kind of picture."));
    static std::once_flag limitSet;
    std::call_once(limitSet, QImageReader::setAllocationLimit, LargestPictureInMegabytes);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    RequirePlausibleSize(reader.size(), reader.imageFormat(), bytes.size());
    QImage image = reader.read();
    if (image.isNull()) throw EBadData(reader.errorString());
    return image;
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
