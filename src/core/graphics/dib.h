#pragma once

#include <QImage>

#include <span>

#include "platform/errors.h"

class QPainter;

struct EDibError : ECorvane {
    using ECorvane::ECorvane;
};

enum class PixelFormat {
    /// One byte a pixel, whether the source had 1, 4 or 8 bits.
    Indexed,
    /// One opaque QRgb a pixel: what Qt draws fastest.
    Rgb,
    /// One QRgb a pixel, not premultiplied.
    Argb,
};

/// The program's pixel store: a QImage in one of three formats, with the exact copies that QPainter cannot make on
/// indexed pictures. Copies share their pixels until one is changed. Rows count from the top.
class TDib {
public:
    /// Indexed, 0 x 0.
    TDib() = default;
    /// Filled with index 0, black or transparency. Throws EDibError when the memory cannot be had.
    TDib(QSize size, PixelFormat format, const QList<QRgb>& colorTable = {});
    explicit TDib(const QImage& image) { AssignBitmap(image); }

    const QImage& Image() const { return image_; }
    /// For painting on it or transforming its colours; keep the format.
    QImage& Image() { return image_; }
    bool IsEmpty() const { return image_.isNull(); }
    int GetWidth() const { return image_.width(); }
    int GetHeight() const { return image_.height(); }
    PixelFormat GetPixelFormat() const;

    // These throw EDibError for a row outside the bitmap, and for the other kind of pixel.

    std::span<std::uint8_t> IndexRow(int row);
    std::span<const std::uint8_t> IndexRow(int row) const;
    std::span<QRgb> ColorRow(int row);
    std::span<const QRgb> ColorRow(int row) const;

    /// A pixel outside the bitmap is ignored.
    void SetColorIndex(int x, int y, std::uint8_t index);
    void SetColor(int x, int y, QRgb color);

    /// Always 256 entries for an indexed bitmap, so that no pixel lacks a colour.
    QList<QRgb> ColorTable() const { return image_.colorTable(); }
    /// Cut or filled with black to 256 entries.
    void SetColorTable(QList<QRgb> colors);

    /// Pictures of up to 8 bits keep their indexes and their colour table.
    void AssignBitmap(const QImage& image);
    /// Copies from `sourceOrigin` on into `target`, clipped to both bitmaps. Between indexed bitmaps the indexes are
    /// copied as they are; true colours become the nearest entries of this bitmap's table.
    void CopyRectTo(const QRect& target, const TDib& source, QPoint sourceOrigin = {});
    /// Draws the part `rect` at the same place.
    void Draw(QPainter& painter, const QRect& rect) const;

    /// Reads what `ReadPicture` reads.
    void LoadFromFile(const QString& path);
    /// PNG for the extension ".png", else BMP.
    void SaveToFile(const QString& path) const;

private:
    void CheckRow(int row) const;
    void CheckIndexed() const;
    void CheckTrueColor() const;

    QImage image_;
};
