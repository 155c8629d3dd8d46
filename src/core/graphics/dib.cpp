/*
 * Keeps a QImage in one of three pixel formats and guards raw access to its rows. Pictures from
 * outside are converted on assignment, so the row and copy code meets only one byte or four bytes
 * a pixel. Copying between bitmaps clips first, then converts the part if the formats differ, and
 * last moves bytes row by row.
 */
#include "core/graphics/dib.h"

#include <QImageWriter>
#include <QPainter>

#include "core/graphics/palette.h"
#include "core/graphics/pictures.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int ColorTableSize = 256;
constexpr QRgb Opaque = 0xFF000000;

QImage::Format ImageFormatOf(PixelFormat format) {
    if (format == PixelFormat::Indexed) return QImage::Format_Indexed8;
    return format == PixelFormat::Rgb ? QImage::Format_RGB32 : QImage::Format_ARGB32;
}

PixelFormat PixelFormatFor(const QImage& image) {
    // A null image has depth 0, so an empty bitmap counts as indexed.
    if (image.depth() <= 8) return PixelFormat::Indexed;
    return image.hasAlphaChannel() ? PixelFormat::Argb : PixelFormat::Rgb;
}

}  // namespace

TDib::TDib(QSize size, PixelFormat format, const QList<QRgb>& colorTable) : image_(size, ImageFormatOf(format)) {
    // An empty size leaves the image null without an error, so a null image after this line means
    // that the allocation failed.
    if (size.isEmpty()) return;
    if (image_.isNull()) {
        throw EDibError(QString("Not enough memory for %1 x %2 pixels").arg(size.width()).arg(size.height()));
    }
    image_.fill(format == PixelFormat::Rgb ? Opaque : 0U);
    if (format == PixelFormat::Indexed) SetColorTable(colorTable);
}

PixelFormat TDib::GetPixelFormat() const {
    return PixelFormatFor(image_);
}

void TDib::CheckRow(int row) const {
    if (row < 0 || row >= GetHeight()) throw EDibError("Invalid Scan Line");
}

void TDib::CheckIndexed() const {
    if (image_.depth() > 8) throw EDibError("SetColorIndex is only valid for 8 bit bitmaps");
}

void TDib::CheckTrueColor() const {
    if (image_.depth() != 32) throw EDibError("SetColor is only valid for 32 bit bitmaps");
}

std::span<std::uint8_t> TDib::IndexRow(int row) {
    // The const overload makes the checks; without `as_const` this would call itself for ever.
    // Only then does `scanLine` detach shared pixels, so that writing leaves other copies alone.
    const std::size_t width = std::as_const(*this).IndexRow(row).size();
    return {image_.scanLine(row), width};
}

std::span<const std::uint8_t> TDib::IndexRow(int row) const {
    CheckRow(row);
    CheckIndexed();
    return {image_.constScanLine(row), static_cast<std::size_t>(GetWidth())};
}

std::span<QRgb> TDib::ColorRow(int row) {
    const std::size_t width = std::as_const(*this).ColorRow(row).size();
    return {reinterpret_cast<QRgb*>(image_.scanLine(row)), width};
}

std::span<const QRgb> TDib::ColorRow(int row) const {
    CheckRow(row);
    CheckTrueColor();
    return {reinterpret_cast<const QRgb*>(image_.constScanLine(row)), static_cast<std::size_t>(GetWidth())};
}

void TDib::SetColorIndex(int x, int y, std::uint8_t index) {
    // Checked before the bounds, so the wrong kind of bitmap throws even for a pixel outside it.
    CheckIndexed();
    if (image_.valid(x, y)) image_.scanLine(y)[x] = index;
}

void TDib::SetColor(int x, int y, QRgb color) {
    CheckTrueColor();
    if (image_.valid(x, y)) image_.setPixel(x, y, color);
}

void TDib::SetColorTable(QList<QRgb> colors) {
    CheckIndexed();
    // A table of 16 colours gains 240 entries of opaque black.
    colors.resize(ColorTableSize, Opaque);
    image_.setColorTable(colors);
}

void TDib::AssignBitmap(const QImage& image) {
    const PixelFormat format = PixelFormatFor(image);
    image_ = image.convertToFormat(ImageFormatOf(format));
    if (format == PixelFormat::Indexed && image_.colorCount() != ColorTableSize) SetColorTable(image_.colorTable());
}

void TDib::CopyRectTo(const QRect& target, const TDib& source, QPoint sourceOrigin) {
    // Added to a source point, this gives its target point. With the target at (10, 10), the
    // origin (5, 0) and a source of 8 x 8, the shift is (5, 10), and source columns 5 to 7 land on
    // 10 to 12.
    const QPoint shift = target.topLeft() - sourceOrigin;
    const QRect area = target & image_.rect() & source.image_.rect().translated(shift);
    // Intersecting turns a rectangle of negative size into an ordinary one, so the target itself
    // is tested too.
    if (target.isEmpty() || area.isEmpty()) return;

    // A second owner of the pixels, so that a bitmap can be copied onto itself.
    QImage from = source.image_;
    QRect part = area.translated(-shift);
    if (from.format() != image_.format()) {
        from = GetPixelFormat() == PixelFormat::Indexed ? MapToPalette(from.copy(part), ColorTable())
                                                        : from.copy(part).convertToFormat(image_.format());
        // The converted image holds just the part, so its pixels now start at the origin.
        part.moveTo(0, 0);
    }
    const qsizetype pixelSize = image_.depth() / 8;
    for (int row = 0; row < area.height(); ++row) {
        // Rows go one at a time because scan lines may be padded; offsets and counts are in bytes.
        std::copy_n(from.constScanLine(part.top() + row) + part.left() * pixelSize, area.width() * pixelSize,
                    image_.scanLine(area.top() + row) + area.left() * pixelSize);
    }
}

void TDib::Draw(QPainter& painter, const QRect& rect) const {
    const QRect area = rect & image_.rect();
    if (!area.isEmpty()) painter.drawImage(area.topLeft(), image_, area);
}

void TDib::LoadFromFile(const QString& path) {
    // The picture is read in full first, so an exception from the reading leaves this bitmap as it
    // was.
    AssignBitmap(ReadPicture(path));
}

void TDib::SaveToFile(const QString& path) const {
    SaveFile(path, [&](QIODevice& file) {
        // The writer gets a device and no file name, so the format must be named.
        QImageWriter writer(&file, HasExtension(path, ".png") ? "png" : "bmp");
        if (!writer.write(image_)) throw EFileError(QString("%1: %2").arg(path, writer.errorString()));
    });
}
