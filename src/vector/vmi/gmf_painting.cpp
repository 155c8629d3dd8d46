/*
 * Draws a map of the VMI engine through a QPainter by way of an intermediate picture. PaintGmf
 * sizes a transparent canvas, points the engine's coordinate conversions at the projection, lets
 * the engine render, and stretches the result over the viewport. It returns the engine's scale, or
 * 0 for an empty viewport.
 */
#include "vector/vmi/gmf_painting.h"

#include <QPainter>

#include "core/graphics/display_mode.h"
#include "platform/numbers.h"
#include "vector/vmi/vmi_engine.h"

namespace {

/// Beyond this the engine would draw more than a page of paper at printer resolution needs.
constexpr qint64 MaxCanvasPixels = qint64{80} << 20;

/// Sets the engine's conversions for one drawing and puts back the previous ones afterwards.
class TProjectedConversions {
public:
    TProjectedConversions(TVMI& engine, const TMapProjection& projection, const QPointF& origin, double factor)
        : engine_(engine), worldToScreen_(engine.OnWorldToScreen), screenToWorld_(engine.OnScreenToWorld) {
        // Maps device points to canvas pixels. With origin (10, 20) and factor 0.5, device point
        // (110, 220) becomes pixel (50, 100), and the other conversion undoes this. A position
        // that cannot be projected lands far outside the canvas.
        engine.OnWorldToScreen = [projection, origin, factor](const TLatLong& position) {
            const auto point = projection.ToDevice(position);
            return point ? ((*point - origin) * factor).toPoint() : QPoint(-1000000, -1000000);
        };
        engine.OnScreenToWorld = [projection, origin, factor](const QPoint& pixel) {
            return projection.ToLatLon(QPointF(pixel) / factor + origin).value_or(InvalidLatLong);
        };
    }
    // Being a destructor, it also restores the conversions when rendering throws.
    ~TProjectedConversions() {
        engine_.OnWorldToScreen = worldToScreen_;
        engine_.OnScreenToWorld = screenToWorld_;
    }
    TProjectedConversions(const TProjectedConversions&) = delete;
    TProjectedConversions& operator=(const TProjectedConversions&) = delete;

private:
    TVMI& engine_;
    decltype(TVMI::OnWorldToScreen) worldToScreen_;
    decltype(TVMI::OnScreenToWorld) screenToWorld_;
};

}  // namespace

VmiWorldRect VmiRectOf(const TLatLongBox& box) {
    // The order is west, north, south, east, so north comes before south.
    return {box.West, box.North, box.South, box.East};
}

int PaintGmf(TVMI& engine, QPainter& painter, const TMapProjection& projection, const TGmfPaintOptions& options) {
    const QRectF viewport = projection.Viewport();
    double factor = 1;
    QSize size(std::ceil(viewport.width()), std::ceil(viewport.height()));
    if (size.isEmpty()) return 0;
    if (qint64{size.width()} * size.height() > MaxCanvasPixels) {
        // The square root shares the reduction between both sides and keeps the proportions. A
        // page of 20480 by 16384 pixels is four times the limit, so the factor is 0.5 and the
        // canvas 10240 by 8192.
        factor = std::sqrt(double(MaxCanvasPixels) / (double(size.width()) * size.height()));
        size = QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
    }
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // Qt wants dots per metre, so 300 dpi gives 11811. The factor lowers it along with the canvas,
    // which keeps the physical size the same.
    canvas.setDotsPerMeterX(Round(projection.Dpi() * factor / 0.0254));
    canvas.setDotsPerMeterY(canvas.dotsPerMeterX());
    // Must stay alive until the rendering below is done.
    const TProjectedConversions conversions(engine, projection, viewport.topLeft(), factor);
    const VmiWorldRect area = VmiRectOf(projection.VisibleBoxOnOneSide());
    const int scale = options.Overlay
                          ? engine.RenderOverlay(canvas, area, options.DetailSize, options.DetailFactor, canvas.rect())
                          : engine.Render(canvas, area, options.GivenScale, 0, options.DetailSize, options.DetailFactor,
                                          canvas.rect());
    // The chart view adapts the engine's colours layer by layer; an overlay's picture is adapted as a whole.
    if (options.Overlay && projection.Medium() == TMapMedium::Screen) ApplyColorLookupTable(canvas);
    // Drawing into the viewport rectangle scales a reduced canvas back up to full size.
    painter.drawImage(viewport, canvas);
    return scale;
}
