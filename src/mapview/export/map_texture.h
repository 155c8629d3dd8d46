#pragma once

#include <QImage>

#include "geodesy/calibration/calibration.h"
#include "mapview/export/area_resample.h"

class TCvnMap;

/// A 24-bit picture of a map area with the calibration that places its pixels, for the 3D view and for pictures on
/// a grid of latitude and longitude of maps that cannot be read pixel by pixel. It is built once a map has drawn it.
class TCvn3DTexture {
public:
    QImage& Bitmap() { return bitmap_; }
    const QImage& Bitmap() const { return bitmap_; }
    TCalibration& Calibration() { return calibration_; }
    const TCalibration& Calibration() const { return calibration_; }
    bool IsBuilt() const { return built_; }
    void SetBuilt(bool built) { built_ = built; }

    int GetWidth() const { return size_.width(); }
    int GetHeight() const { return size_.height(); }
    /// A new size clears the picture and the built flag.
    void SetWidth(int width);
    void SetHeight(int height);

    /// Measured over ten pixels across the middle.
    double GetMetresPerPixel() const;

    // Through the calibration, which throws ECalibration before it has been computed.
    TDoublePoint LatLonToPixel(const TLatLong& position) const { return calibration_.LatLonToPixelF(position); }
    TLatLong PixelToLatLon(const QPoint& pixel) const { return calibration_.PixelToLatLon(pixel); }
    TLatLong XYToLatLon(double x, double y) const { return calibration_.PixelFToLatLon({x, y}); }

    /// The picture on a grid of latitude and longitude; `box` receives that grid's edges.
    QImage BuildLatLonBitmap(TLatLonBox& box) const;

private:
    void Resize(QSize size);

    QSize size_{0, 0};
    /// Null while either side is 0.
    QImage bitmap_;
    TCalibration calibration_;
    bool built_ = false;
};

/// The pixels of a texture, for resampling them onto another grid.
class TTexturePixels : public TResampleSource {
public:
    explicit TTexturePixels(const TCvn3DTexture& texture) : texture_(texture) {}

    QSize ImageSize() const override { return texture_.Bitmap().size(); }
    TDoublePoint ToPixel(const TLatLong& position) const override { return texture_.LatLonToPixel(position); }
    TLatLong ToLatLon(const TDoublePoint& pixel) const override { return texture_.XYToLatLon(pixel.X, pixel.Y); }
    QImage Draw(const QRect& rect) const override { return texture_.Bitmap().copy(rect); }

private:
    const TCvn3DTexture& texture_;
};

/// Lets a vector map draw its view into the texture, no larger than the view and centred on `centre` when that lies
/// more than ten pixels from the middle, and calibrates it. On any other map the texture is left unbuilt.
void DrawTexture(TCvnMap& view, TCvn3DTexture& texture, const TLatLong& centre);
