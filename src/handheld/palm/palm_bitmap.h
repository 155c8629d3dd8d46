#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "handheld/palm/palm_records.h"

class QIODevice;

/// Pixel formats of the organiser's maps; only the low seven bits count.
namespace PalmPixelFormat {
inline constexpr std::uint8_t Grey2 = 0, Grey4 = 1, Grey16 = 2, Grey256 = 3, Colours256 = 4, Colour16Bit = 5,
                              Colour24Bit = 6, Colour32Bit = 7, Colours16 = 8;
}

/// Compression codes of the organiser's map rows.
namespace PalmCompression {
inline constexpr std::uint8_t None = 0, PackBits = 1, Zlib = 2;
}

QString PixelFormatName(std::uint8_t code);
QString CompressionName(std::uint8_t code);
/// 0 for an unknown code.
int BitsPerPixel(std::uint8_t code);
/// Whole bytes of a row of `width` pixels.
int RowBytes(int width, std::uint8_t code);

/// Pixel (x, y) to position: longitude = A x + B y + C, latitude = D x + E y + F; or the other way round.
struct TPalmTransform {
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;

    bool operator==(const TPalmTransform&) const = default;
};

/// What the header of a CPB file says, read without the picture.
struct TPalmBmpInfo {
    bool Valid = false;
    std::uint8_t Compression = 0;
    std::uint8_t PixelFormat = 0;
    std::vector<int> ZoomLevels;
    std::int32_t DatabaseSize = 0;
    bool SizeKnown = false;
    double Gamma = 1, Contrast = 1, Brightness = 0;
};

/// Fills `info` from the header of a CPB file of version 2 or 3; never throws.
TPalmBmpInfo ReadPalmBmpHeader(const QString& path);

/// A map prepared for the Palm organiser: the picture as the map view rendered it (Indexed8 with its palette, or
/// RGB32 for true colour), its georeference, its colour adjustment and the settings from which the organiser's map
/// database is built. It reads and writes the CPB file.
class TPalmBmp {
public:
    TPalmBmp();

    const QImage& Image() const { return image_; }
    /// A picture of another format becomes RGB32. Drops the database.
    void SetImage(QImage image);
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    const TPalmTransform& Forward() const { return forward_; }
    const TPalmTransform& Inverse() const { return inverse_; }
    /// Pixel (0, 0) lies at `first` and pixel (width - 1, height - 1) at `second`. Throws ECorvane for a picture
    /// less than two pixels wide or high.
    void SetBounds(const TLatLong& first, const TLatLong& second);
    TLatLong PixelToLatLon(double x, double y) const;

    double Gamma() const { return gamma_; }
    double Contrast() const { return contrast_; }
    double Brightness() const { return brightness_; }
    void SetGamma(double gamma);
    void SetContrast(double contrast);
    void SetBrightness(double brightness);
    /// Throws EPalmException outside 0 to 255.
    std::uint8_t GetAdjusted(int index) const;

    std::uint8_t Compression() const { return compression_; }
    std::uint8_t PixelFormat() const { return pixelFormat_; }
    void SetCompression(std::uint8_t code);
    void SetPixelFormat(std::uint8_t code);

    /// Ignores values below 1 and above 800 and those already there; the list stays in descending order.
    void AddZoomLevel(int percent);
    void SetZoomLevels(const std::vector<int>& percents);
    const std::vector<int>& ZoomLevels() const { return zoomLevels_; }
    /// At least 1: an empty list stands for 100.
    int GetZoomLevelCount() const;
    /// Throws ECorvane "Invalid index" outside the list, except for index 0 of an empty one.
    int GetZoomLevel(int index) const;

    /// Version 3. Throws EFileError.
    void SaveToFile(const QString& path);
    void SaveToStream(QIODevice& out);
    /// Versions 0 to 3. Throws ECorvane "Invalid Palm Bitmap" or "Short read", or EFileError.
    void LoadFromFile(const QString& path);
    void LoadFromBytes(const QByteArray& bytes);

    // The organiser's map database: a header, the palette, an index, and per zoom level a big-endian section
    // header followed by one record a pixel row.

    void BuildPdbRecords();
    int GetPdbRecordCount();
    /// Throws ECorvane outside the list.
    const QByteArray& GetPdbRecord(int index);
    std::int32_t GetPdbSize();
    /// The section as the organiser shows it, with its own gamma. Throws EPalmException.
    QImage GetZoomBitmap(int section, double palmGamma);
    /// The whole picture in at most sixteen colours, as Indexed8; null for an empty picture.
    QImage ReduceTo16Colours() const;

private:
    void DropRecords();
    void ComputeAdjustment();

    QImage image_;
    TPalmTransform forward_;
    TPalmTransform inverse_;
    std::uint8_t compression_ = PalmCompression::PackBits;
    std::uint8_t pixelFormat_ = PalmPixelFormat::Grey4;
    std::vector<int> zoomLevels_;
    std::vector<QByteArray> records_;
    double gamma_ = 1, contrast_ = 1, brightness_ = 0;
    std::array<std::uint8_t, 256> adjusted_{};
    std::int32_t databaseSize_ = 0;
    bool sizeKnown_ = false;
};
