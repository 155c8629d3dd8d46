/*
 * Paints a collection's charts, either straight onto the painter or through an image that is kept
 * between renderings. The charts are drawn in the order given, so later ones cover earlier ones; a
 * closed chart is opened on the way if scale, size and time allow, and otherwise shown as an
 * outline. The kept image is reused while view, display settings and limits stay equal, and a
 * highlighted object is painted over the result without entering the image.
 */
#include "charts/engine/enc_renderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

#include "charts/engine/cell_opening.h"
#include "core/graphics/display_mode.h"
#include "core/ui/cursor_stack.h"
#include "platform/clock.h"
#include "platform/numbers.h"

namespace {

const QColor OutlineColour(128, 0, 0);
constexpr double OutlineWidth = 2;

// Accepts a decimal comma, so "1,5" gives 1.5. Text that is no number, zero and negative values
// give 1, which leaves the chart's own limit unchanged.
double ReadMultiplier(const QString& name) {
    const double value = ParseDouble(EncSettingsKey().ReadString(name).replace(',', '.')).value_or(1);
    return value > 0 ? value : 1;
}

QPolygonF ToDevice(const TEncView& view, const TLatLongArray& points) {
    QPolygonF polygon;
    for (const TLatLong& point : points) polygon += view.ToDevice(point);
    return polygon;
}

TLatLongArray CornersOf(const TLatLongBox& box) {
    return {{box.North, box.West}, {box.North, box.East}, {box.South, box.East}, {box.South, box.West}};
}

void DrawOutline(QPainter& painter, const TEncView& view, const TS57MapInfo& chart) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OutlineColour, OutlineWidth * view.Zoom));
    painter.setBrush(Qt::NoBrush);
    // Without coverage rings the extent's four corners stand in for the chart's shape.
    if (chart.Coverage.empty()) painter.drawPolygon(ToDevice(view, CornersOf(chart.Extent)));
    for (const TLatLongArray& ring : chart.Coverage) painter.drawPolygon(ToDevice(view, ring));
}

/// By night and at dusk the shading, of points too, is an outline in the night inks over a faint fill, not a lit area.
void DrawHighlight(QPainter& painter, const TEncView& view, const TMetricsObject& object, DisplayMode mode) {
    TEncQueryShading shading = TEncQueryShading::Load();
    shading.Area = DrawnInk(shading.Area, TInkRole::Fill, mode);
    shading.Point = DrawnInk(shading.Point, TInkRole::Fill, mode);
    shading.Line = DrawnInk(shading.Line, TInkRole::Outline, mode);
    QPainterPath path;
    for (const TLatLongArray& part : object.Parts) {
        const QPolygonF points = ToDevice(view, part);
        // A part of one point has no line to draw, so it becomes a circle.
        if (points.size() == 1) {
            path.addEllipse(points.front(), shading.PointRadius * view.Zoom, shading.PointRadius * view.Zoom);
        } else {
            path.addPolygon(points);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (object.Primitive == S57Primitive::Point) painter.fillPath(path, shading.Point);
    // By day a point's own shading shows it; by night and at dusk its faint fill would not, so it is ringed too.
    if (object.Primitive == S57Primitive::Point && mode == DisplayMode::Day) return;
    // The path's default odd-even rule leaves the inner rings of an area unfilled. Lines get no
    // fill, just the stroke below.
    if (object.Primitive == S57Primitive::Area) painter.fillPath(path, shading.Area);
    painter.strokePath(path,
                       QPen(shading.Line, shading.LineWidth * view.Zoom, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

}  // namespace

TEncRenderLimits TEncRenderLimits::Load() {
    return {EncSettingsKey().ReadInt("Render Time Limit"), EncSettingsKey().ReadInt("Render Size Limit"),
            ReadMultiplier("Render Min Scale Multiplier"), ReadMultiplier("Render Max Scale Multiplier")};
}

// Scales are denominators, so a larger number is further out. With a DisplayScale of 50000 and a
// multiplier of 2, the chart is left out above 1:100000. A DisplayScale of 0 sets no limit.
bool TEncRenderLimits::IsZoomedOutOf(const TS57MapInfo& chart, double scale) const {
    return !chart.AlwaysDisplay && chart.DisplayScale > 0 && Round(scale) > chart.DisplayScale * MinScaleMultiplier;
}

// The opposite limit: with a MaxScale of 10000 and a multiplier of 0.5, the chart is left out
// below 1:5000.
bool TEncRenderLimits::IsZoomedInOf(const TS57MapInfo& chart, double scale) const {
    return !chart.AlwaysDisplay && chart.MaxScale > 0 && Round(scale) < chart.MaxScale * MaxScaleMultiplier;
}

void TEncRenderer::Render(QPainter& painter, const TCvnVectorMapping& mapping, const TJob& job) {
    // Working in the device's own pixels keeps symbols and texts sharp.
    const QTransform toDevice = painter.deviceTransform();
    // The length of the transformed horizontal unit, which a rotation does not alter: scaling by
    // 1.5 gives 1.5 at any angle.
    const double pixelRatio = std::hypot(toDevice.m11(), toDevice.m12());
    TFrame frame{TEncView(mapping, pixelRatio), TEncDisplaySettings::Load(), TEncRenderLimits::Load()};
    // Day colours replace only the tables from DayBlackback on; a table before it stays as set.
    if (job.DayColours && frame.Display.ColourTable >= EncColourTable::DayBlackback) {
        frame.Display.ColourTable = EncColourTable::DayBright;
    }
    // Also rejects NaN, which a plain test for zero or less would let through.
    if (frame.View.Rect.isEmpty() || !(frame.View.PixelsPerDegree > 0)) return;

    painter.save();
    const auto restore = qScopeGuard([&] { painter.restore(); });
    // Undoes the painter's own scaling, because the view already yields device pixels.
    painter.scale(1 / pixelRatio, 1 / pixelRatio);
    painter.setClipRect(frame.View.Rect.toAlignedRect(), Qt::IntersectClip);
    // A highlight always goes through the image, so that moving it does not redraw the charts.
    if (job.UseBackBuffer || job.Highlight) {
        UpdateBackBuffer(frame, job);
        painter.drawImage(frame.View.Rect.toAlignedRect().topLeft(), backBuffer_);
    } else {
        DrawCharts(painter, frame, job);
    }
    if (job.Highlight) {
        DrawHighlight(painter, frame.View, *job.Highlight, job.DayColours ? DisplayMode::Day : GetDisplayMode());
    }
}

void TEncRenderer::UpdateBackBuffer(const TFrame& frame, const TJob& job) {
    if (buffered_ == frame) return;
    // Dropped before painting, so that an exception midway cannot leave a half-drawn image marked
    // as current.
    buffered_.reset();
    const QRect rect = frame.View.Rect.toAlignedRect();
    if (backBuffer_.size() != rect.size()) backBuffer_ = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    backBuffer_.fill(Qt::transparent);
    QPainter painter(&backBuffer_);
    // Shifts the view's top left corner to the image's origin: with a view starting at x = 100,
    // that column lands in pixel 0.
    painter.translate(-rect.topLeft());
    // An incomplete picture is shown but not kept, so the next rendering tries again to open what
    // is missing.
    if (DrawCharts(painter, frame, job)) buffered_ = frame;
}

bool TEncRenderer::DrawCharts(QPainter& painter, const TFrame& frame, const TJob& job) {
    const auto& [view, display, limits] = frame;
    // The limit is tested only before a chart is opened; charts already open are still drawn after
    // it has passed.
    const auto deadline = Ticks() + std::chrono::seconds(limits.Seconds);
    const TLatLongBox viewBox = view.BoxOf(view.Rect);
    bool complete = true;
    for (TS57MapInfo& chart : job.Charts) {
        if (!LatLongBoxesIntersect(chart.Extent, viewBox)) continue;
        const bool inScale = !limits.IsZoomedOutOf(chart, view.Scale) && !limits.IsZoomedInOf(chart, view.Scale);
        // Without the zoom, so that the limit means the same on any screen: 60 device pixels at
        // zoom 2 count as 30.
        const QSizeF size = ToDevice(view, CornersOf(chart.Extent)).boundingRect().size() / view.Zoom;
        if (inScale && !chart.Chart && std::min(size.width(), size.height()) >= limits.Pixels) {
            if (limits.Seconds <= 0 || Ticks() <= deadline) {
                const THourglass hourglass;
                job.Open(chart);
            }
            // Only charts that ought to be open count here; one that is out of scale or too small
            // leaves the picture complete.
            complete = complete && chart.Chart;
        }
        if (inScale && chart.Chart) {
            chart.Chart->Draw(painter, view, display, sprites_, bands_);
        } else {
            DrawOutline(painter, view, chart);
        }
    }
    return complete;
}
