#include "core/graphics/pictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <mutex>

#include "core/graphics/pcx.h"
#include "core/translate.h"
#include "platform/files.h"

namespace {

constexpr char ScrambleSeed = 0x5A;
/// Qt's own limit is too small for scanned maps.
constexpr int LargestPictureInMegabytes = 2048;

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
