#include "raster/picture/bitmap_map.h"

#include <QImageReader>

#include "core/graphics/pictures.h"
#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "raster/map_files.h"
#include "raster/tiff/tiff_file.h"
#include "raster/tiff/tiff_handle.h"

namespace {

bool IsTiffName(const QString& path) {
    return HasExtension(path, ".tif") || HasExtension(path, ".tiff");
}

/// The largest picture that Qt's readers are allowed to make, in bytes.
constexpr std::uint64_t LargestPicture = std::uint64_t{2048} << 20;

/// libtiff reserves a whole strip or tile, as the header sizes it, before Qt's reader decodes a row of it, so that a
/// few bytes of header (thousands of samples a pixel) can ask for many gigabytes. Such a file is no picture.
void RequireTiffPiecesOfPictureSize(const QString& path) {
    std::uint64_t piece = 0;
    try {
        const TTiffHandle tiff(std::make_shared<const TInputFile>(path));
        piece = TIFFIsTiled(tiff.Get()) ? TIFFTileSize64(tiff.Get()) : TIFFStripSize64(tiff.Get());
    } catch (const TiffError&) {
        // Qt's reader, which also goes through libtiff, could not open it either.
    }
    if (piece == 0) {
        throw ECvnMapError(path + ": " +
                           Translate("Picture.Damaged", "The picture is damaged or incomplete, and was not opened."));
    }
    if (piece > LargestPicture) {
        throw ECvnMapError(path + ": " +
                           Format(Translate("Tiff.PieceTooLarge",
                                            "The picture declares strips or tiles of %s MB "
                                            "each; it is damaged or too large, and was not "
                                            "opened."),
                                  QString::number(static_cast<double>(piece) / (1 << 20), 'f', 1)));
    }
}

/// Pictures that decode to more than this are read band by band where their kind allows.
constexpr qint64 LargestWholePicture = qint64{64} << 20;

/// A PNG that would decode to more than `LargestWholePicture`, read as bands; none for other pictures.
std::optional<TPngBands> LargePng(const QByteArray& bytes) {
    constexpr qsizetype SizeAt = 16, ColourAt = 25;
    constexpr int PaletteColour = 3;
    if (!bytes.startsWith("\x89PNG") || bytes.size() <= ColourAt) return std::nullopt;
    ByteReader header(bytes, ByteOrder::Big);
    const qint64 width = header.Seek(SizeAt).U32(), height = header.U32();
    const int pixelBytes = std::uint8_t(bytes[ColourAt]) == PaletteColour ? 1 : 4;
    // Each side may be up to 2^32 - 1, so the product is taken where it cannot overflow.
    if (static_cast<double>(width) * static_cast<double>(height) * pixelBytes <= LargestWholePicture)
        return std::nullopt;
    RequirePlausiblePicture(bytes);
    return TPngBands::Open(bytes);
}

/// Either the picture whole or its bands.
struct TMapPicture {
    QImage Whole;
    std::optional<TPngBands> Bands;
};

TMapPicture DecodeMapPicture(const QString& path, const QString& typeExtension) {
    // Qt's TIFF reader would have libtiff print a line for each GeoTIFF tag.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    QByteArray bytes = ReadWholeFile(path);
    // Classic TIFF and BigTIFF, in either byte order.
    const bool tiff = bytes.startsWith("II*") || bytes.startsWith("II+") || bytes.startsWith(QByteArray("MM\0*", 4)) ||
                      bytes.startsWith(QByteArray("MM\0+", 4));
    if (tiff) RequireTiffPiecesOfPictureSize(path);
    try {
        // PCX has its palette at its end, so the trailer of an export must go. The last four bytes say where it starts.
        if (typeExtension.toLower() == ".pcx" && !HasExtension(path, ".pcx")) {
            bytes.truncate(ByteReader(bytes.right(4)).U32());
        }
        if (auto bands = LargePng(bytes)) return {{}, std::move(bands)};
        return {DecodePicture(bytes), {}};
    } catch (const EPictureTooLarge& error) {
        throw ECvnMapError(path + ": " + error.Message());
    } catch (const EPictureDamaged& error) {
        throw ECvnMapError(path + ": " + error.Message());
    } catch (const EBadData&) {
        throw UnrecognizedMapFile(path);
    }
}

/// A map has no transparency.
QImage InMapFormat(QImage picture) {
    if (picture.depth() > 8) {
        const bool isPremultiplied = picture.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
        if (isPremultiplied) picture.convertTo(QImage::Format_ARGB32);
        return std::move(picture).convertToFormat(QImage::Format_RGB32);
    }
    picture.convertTo(QImage::Format_Indexed8);
    for (int i = 0; i < picture.colorCount(); ++i) picture.setColor(i, QColor(picture.color(i)).rgb());
    return picture;
}

}  // namespace

TRasterLayout TBitmapMap::OpenFile(const QString& fileName) {
    const QString path = RequireMapFile(fileName);
    TMapPicture decoded = DecodeMapPicture(path, TypeExtension);
    bands_ = std::move(decoded.Bands);
    picture_ = bands_ ? QImage() : InMapFormat(std::move(decoded.Whole));
    if (!bands_ && picture_.depth() == 8 && picture_.colorCount() == 0) throw UnrecognizedMapFile(path);
    const QSize size = bands_ ? bands_->Size() : picture_.size();
    TakeOwnRecord(
        *this, [&] { return IsTiffName(path) ? LoadTiffRecord(path) : LoadJprRecord(path, [size] { return size; }); });
    if (bands_) return {.Size = size, .Palette = bands_->Palette(), .Concurrent = true};
    return {.Size = size, .Palette = picture_.depth() == 8 ? picture_.colorTable() : QList<QRgb>(), .Concurrent = true};
}

void TBitmapMap::DecodeRect(const QRect& rect, QImage& target) {
    if (bands_) return bands_->Decode(rect, target);
    const qsizetype pixelSize = picture_.depth() / 8;
    for (int y = 0; y < rect.height(); ++y) {
        std::copy_n(picture_.constScanLine(rect.top() + y) + rect.left() * pixelSize, rect.width() * pixelSize,
                    target.scanLine(y));
    }
}

QSize GetImageFileInfo(const QString& path) {
    try {
        if (IsTiffName(path)) return TTiffFile(path, TiffMode::HeaderOnly).Size();
        const QString file = RequireMapFile(path);
        const QByteArrayList Formats{"bmp", "gif", "jpeg", "png"};
        QImageReader reader(file);
        return Formats.contains(reader.format()) ? reader.size() : ReadPicture(file).size();
    } catch (const ECorvane&) {
        return {};
    }
}

std::optional<TCvnMapInfo> LoadPictureRecord(const QString& path) {
    return LoadJprRecord(path, [&path] { return GetImageFileInfo(path); });
}
