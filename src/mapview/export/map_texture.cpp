/*
 * Draws a vector map's view into an off-screen picture and works out a calibration that ties its
 * pixels to positions. DrawTexture sets the size, shifts the view, paints it, samples positions
 * from the same projection and marks the texture built last. The scale measure and the resampling
 * onto latitude and longitude read that calibration, so they need a finished drawing.
 */
#include "mapview/export/map_texture.h"

#include <QPainter>

#include "core/geo/great_circle.h"
#include "geodesy/projections/projection.h"
#include "mapview/map_view.h"

namespace {

/// Reference points each way of a drawn texture.
constexpr int GridPoints = 10;
/// Pixels between the two ends of the measure of metres per pixel.
constexpr int MeasureSpan = 10;
/// A centre nearer than this to the middle is left where it is.
constexpr double CentreSlack = 10;

}  // namespace

void TCvn3DTexture::Resize(QSize size) {
    size = size.expandedTo({0, 0});
    // The same size keeps the picture, its calibration and the built flag.
    if (size == size_) return;
    size_ = size;
    bitmap_ = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, which is also the normal state of an empty
    // size, so the two are told apart here.
    if (!size.isEmpty() && bitmap_.isNull()) throw std::bad_alloc();
    bitmap_.fill(Qt::white);
    built_ = false;
}

void TCvn3DTexture::SetWidth(int width) {
    Resize({width, size_.height()});
}

void TCvn3DTexture::SetHeight(int height) {
    Resize({size_.width(), height});
}

double TCvn3DTexture::GetMetresPerPixel() const {
    const int x = GetWidth() / 2;
    const int y = GetHeight() / 2;
    // With a width of 200 this measures from x = 95 to x = 105; 50 metres between them give 5
    // metres per pixel.
    const TLatLong from = PixelToLatLon({x - MeasureSpan / 2, y});
    const TLatLong to = PixelToLatLon({x + MeasureSpan / 2, y});
    return SolveGeodesic(from, to).Distance / MeasureSpan;
}

QImage TCvn3DTexture::BuildLatLonBitmap(TLatLonBox& box) const {
    // The leading :: is needed because the member of the same name hides the free function.
    return ::BuildLatLonBitmap(TTexturePixels(*this), QRectF(QPointF(), QSizeF(bitmap_.size())), box);
}

void DrawTexture(TCvnMap& view, TCvn3DTexture& texture, const TLatLong& centre) {
    if (!view.HasMap() || view.Host().IsRaster()) {
        texture.SetBuilt(false);
        return;
    }
    const TMapProjection window = view.Projection();
    const QSize size = QSize(texture.GetWidth(), texture.GetHeight()).boundedTo(window.Viewport().size().toSize());
    texture.SetWidth(size.width());
    texture.SetHeight(size.height());
    if (size.isEmpty()) return;

    QPointF shift;
    if (const auto at = window.ToDevice(centre)) {
        // If the centre has no place in the window, the shift stays zero. Otherwise, in a 400 x
        // 300 texture with the centre at (230, 150), the offset is (-30, 0); its length of 30
        // exceeds the slack, so the part drawn starts at x = 30 and the centre lands at x = 200.
        const QPointF offset = QRectF(QPointF(), QSizeF(size)).center() - *at;
        if (std::hypot(offset.x(), offset.y()) > CentreSlack) shift = offset;
    }
    const TMapProjection drawn = window.Fitted(QRectF(-shift, QSizeF(size)), QRectF(QPointF(), QSizeF(size)));
    texture.Bitmap().fill(Qt::white);
    {
        QPainter painter(&texture.Bitmap());
        view.Render(painter, drawn.OnMedium(TMapMedium::Export));
    }

    TCalibration calibration;
    calibration.SetProjection(std::make_unique<TProjEquidistantCylindrical>().get());
    // Rounded up, so that ten steps span the side: 95 pixels give a step of 10 and columns 0 to
    // 90. Small sides run past the edge and are clamped: with 5 pixels the step is 1 and columns 5
    // to 9 become 4.
    const int stepX = (size.width() + GridPoints - 1) / GridPoints;
    const int stepY = (size.height() + GridPoints - 1) / GridPoints;
    for (int i = 0; i < GridPoints; ++i) {
        for (int j = 0; j < GridPoints; ++j) {
            const QPointF pixel(std::min(j * stepX, size.width() - 1), std::min(i * stepY, size.height() - 1));
            // Pixels for which the projection has no position give no reference point.
            if (const auto position = drawn.ToLatLon(pixel))
                calibration.AddRefPoint({*position, {pixel.x(), pixel.y()}});
        }
    }
    calibration.Calibrate();
    texture.Calibration() = std::move(calibration);
    texture.SetBuilt(true);
}
