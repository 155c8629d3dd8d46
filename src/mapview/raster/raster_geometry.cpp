/*
 * Converts between four spaces: image pixels, the turned image in its bounding box, that box
 * zoomed, and the window. The scroll position is a point in zoomed space and is clamped when read,
 * so it stays valid when the window, zoom or rotation changes. Changes of zoom and rotation note
 * the image point at the centre first and scroll back to it afterwards.
 */
#include "mapview/raster/raster_geometry.h"

#include "platform/numbers.h"
#include "raster/base_map.h"

namespace {

/// Below 100 % a doubled or halved factor snaps to the step on its side of a bound.
struct TZoomStep {
    double Bound;
    double Factor;
};

// Bounds rise here and fall in StepsOut, so the first match is the nearest step. Zooming in from
// 0.12 doubles to 0.24, which is below 0.375 and becomes 0.25.
constexpr TZoomStep StepsIn[] = {{0.015, 0.01}, {0.045, 0.03}, {0.09, 0.06}, {0.195, 0.12}, {0.375, 0.25}, {0.75, 0.5}};
constexpr TZoomStep StepsOut[] = {{0.75, 1}, {0.375, 0.5}, {0.185, 0.25}, {0.09, 0.12}, {0.045, 0.06}, {0.02, 0.03}};

QPointF CornerOf(const QSizeF& size) {
    return {size.width(), size.height()};
}

}  // namespace

double NextZoomIn(double factor) {
    const double doubled = factor * 2;
    const auto* step = std::ranges::find_if(StepsIn, [&](const TZoomStep& s) { return doubled < s.Bound; });
    return step == std::end(StepsIn) ? doubled : step->Factor;
}

double NextZoomOut(double factor) {
    const double halved = factor / 2;
    if (halved >= 1) return halved;
    const auto* step = std::ranges::find_if(StepsOut, [&](const TZoomStep& s) { return halved > s.Bound; });
    // From 0.03 the half is 0.015, past the last bound, so the result is 0.01, the lowest step.
    return step == std::end(StepsOut) ? StepsIn[0].Factor : step->Factor;
}

void TRasterGeometry::SetRotation(double degrees) {
    // Taken before the rotation changes, because the conversion depends on it.
    const QPointF centre = ImagePointAtCentre();
    rotation_ = degrees;
    CenterOnImagePoint(centre);
}

void TRasterGeometry::SetZoom(double factor) {
    const QPointF centre = ImagePointAtCentre();
    zoom_ = factor;
    CenterOnImagePoint(centre);
}

QSize TRasterGeometry::TurnedSize() const {
    // An image of 4000 x 3000 turned by 45 degrees needs a box of 4950 x 4950.
    const QSizeF box = QTransform().rotate(rotation_).mapRect(QRectF({}, ImageSize)).size();
    return {Round(box.width()), Round(box.height())};
}

QSizeF TRasterGeometry::ZoomedSize() const {
    const QPointF corner = TurnedToZoomed().map(CornerOf(TurnedSize()));
    return {std::floor(corner.x()), std::floor(corner.y())};
}

QPointF TRasterGeometry::ZoomedScroll() const {
    // Whole pixels for drawing; ImagePointAtCentre uses the unrounded position, so that repeated
    // zooming does not add up rounding errors.
    const QPointF exact = Clamped(scroll_);
    return {std::round(exact.x()), std::round(exact.y())};
}

QPointF TRasterGeometry::ZoomedScrollLimit() const {
    return CornerOf((ZoomedSize() - WindowSize).expandedTo({0, 0}));
}

QPointF TRasterGeometry::Clamped(const QPointF& zoomedScroll) const {
    const QSizeF zoomed = ZoomedSize();
    const auto along = [](double scroll, double image, double window) {
        // An image 600 long in a window of 1000 gets -200, which centres it with 200 pixels free
        // on either side. One 1500 long scrolls from 0 to 500.
        return image < window ? (image - window) / 2 : std::clamp(scroll, 0.0, image - window);
    };
    return {along(zoomedScroll.x(), zoomed.width(), WindowSize.width()),
            along(zoomedScroll.y(), zoomed.height(), WindowSize.height())};
}

void TRasterGeometry::CenterOnImagePoint(const QPointF& point) {
    ScrollToZoomed((ImageToTurned() * TurnedToZoomed()).map(point) - CornerOf(WindowSize) / 2);
}

/// Along a side on which the window is the longer, the image's own middle.
QPointF TRasterGeometry::ImagePointAtCentre() const {
    const QPointF zoomedCentre = Clamped(scroll_) + CornerOf(WindowSize) / 2;
    return (ImageToTurned() * TurnedToZoomed()).inverted().map(zoomedCentre);
}

QTransform TRasterGeometry::ImageToTurned() const {
    const QPointF from = CornerOf(ImageSize) / 2;
    const QPointF to = CornerOf(TurnedSize()) / 2;
    // QTransform applies the last call first: the image's middle moves to the origin, is turned
    // there, and then moves to the middle of the box.
    return QTransform::fromTranslate(to.x(), to.y()).rotate(rotation_).translate(-from.x(), -from.y());
}

/// In the steps of a reader's zoom scale.
QTransform TRasterGeometry::TurnedToZoomed() const {
    // At least one step, so the scale cannot be 0 and the transform can be inverted.
    const double scale = static_cast<double>(std::max(Round(zoom_ * ZoomUnit), 1)) / ZoomUnit;
    return QTransform::fromScale(scale, scale);
}

QTransform TRasterGeometry::ZoomedToWindow() const {
    const QPointF scroll = ZoomedScroll();
    return QTransform::fromTranslate(-scroll.x(), -scroll.y());
}

QRectF TRasterGeometry::VisibleTurnedRect() const {
    // Reaches beyond the map where the window is larger than it.
    return TurnedToWindow().inverted().mapRect(QRectF({}, WindowSize));
}
