#pragma once

#include <QImage>

#include "core/types.h"

class TCvnBaseMap;
class TCvnMap;
class TProjection;

/// A picture that can be read in pixel rectangles and whose pixels have positions: a raster map or a map texture.
class TResampleSource {
public:
    virtual ~TResampleSource() = default;

    virtual QSize ImageSize() const = 0;
    /// Either may throw where there is no answer.
    virtual TDoublePoint ToPixel(const TLatLong& position) const = 0;
    virtual TLatLong ToLatLon(const TDoublePoint& pixel) const = 0;
    /// The exact pixels of a rectangle inside the image: Indexed8 with `Palette`, or RGB32.
    virtual QImage Draw(const QRect& rect) const = 0;
    /// Empty for true colour.
    virtual QList<QRgb> Palette() const { return {}; }
};

/// The pixels of an open raster map.
class TRasterResampleSource : public TResampleSource {
public:
    explicit TRasterResampleSource(TCvnBaseMap& reader) : reader_(reader) {}

    QSize ImageSize() const override;
    TDoublePoint ToPixel(const TLatLong& position) const override;
    TLatLong ToLatLon(const TDoublePoint& pixel) const override;
    QImage Draw(const QRect& rect) const override;
    QList<QRgb> Palette() const override;

private:
    TCvnBaseMap& reader_;
};

/// A part of a target picture, and where its corners lie in the source.
struct TResampleBlock {
    /// Target columns X0 to X1 - 1 and rows Y0 to Y1 - 1.
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    /// Source pixels of the target pixels (X0, Y0), (X1 - 1, Y0), (X0, Y1 - 1) and (X1 - 1, Y1 - 1).
    TDoublePoint TL, TR, BL, BR;
    /// The grid coordinates of row Y0, column X0, row Y1 - 1 and column X1 - 1: latitude and longitude, or the
    /// projection's Y and X.
    double Top = 0, Left = 0, Bottom = 0, Right = 0;
};

/// A block larger than this is always divided.
inline constexpr qint64 LargestResampleBlock = 1 << 20;

/// Fills the block of `target` (Indexed8 with the source's palette, or RGB32) from the source, dividing it until the
/// corners' interpolation lies within half a source pixel of the exact mapping. Target pixels that fall beside the
/// source are left as they are.
void ResampleArea(const TResampleSource& source, QImage& target, const TResampleBlock& block,
                  const TProjection* projection = nullptr);

/// North, west, south and east in degrees.
struct TLatLonBox {
    double North = 0, West = 0, South = 0, East = 0;
};

/// The pixel rectangle of the source on a grid of latitude and longitude whose pixels are about square on the ground
/// and about as many as the rectangle's. Throws ECorvane with the text for too large an area.
QImage BuildLatLonBitmap(const TResampleSource& source, const QRectF& pixels, TLatLonBox& box);

/// The source inside the box, on its grid of latitude and longitude, with pixels about square on the ground and about
/// as many as the source gives the box. The box is the picture's outer edge.
QImage LatLonBitmapOf(const TResampleSource& source, const TLatLonBox& box);
/// The same with `size` pixels. Throws ECorvane with the text for too large an area.
QImage LatLonBitmapOf(const TResampleSource& source, const TLatLonBox& box, QSize size);

/// The raster map's selection, or the part of its image in the window, from its own pixels on a grid of latitude and
/// longitude, for the globe, which lays a picture into the box of its edges; `box` is that box. Null with no raster
/// map or nothing of it in the window.
QImage RenderSelectionToBitmap(const TCvnMap& view, TLatLonBox& box);
