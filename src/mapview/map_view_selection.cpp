/*
 * Keeps the selected area as two geographic corners and renders the map with its layers for
 * copying. Setting a selection reduces points and corners to one box, measured in image pixels on
 * a raster map and in degrees on a vector map. Reading it as a rectangle converts the stored
 * corners again through the open map, so nothing in pixels is kept. A copy of a raster map is
 * cropped to that rectangle before it goes to the clipboard.
 */
#include "mapview/map_view.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/translate.h"
#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"

namespace {

/// Image pixels left round the points of a selection on a raster map.
constexpr double SelectionMargin = 20;
// At four bytes to an RGB32 pixel this is 1.6 GB.
constexpr qint64 MostCopiedPixels = 400'000'000;

using TCorners = std::array<TLatLong, 2>;

/// Top-left and bottom-right in the image; nothing when they cannot be converted.
std::optional<TCorners> ImageBoxAround(const TMapProjection& image, std::span<const TLatLong> points,
                                       const TCorners& corners, bool withCorners) {
    QPolygonF pixels;
    for (const TLatLong& point : points) {
        if (const auto onPlane = image.Plane()->ToPlaneOnMap(point)) pixels << image.PlaneToDevice().map(*onPlane);
    }
    QPolygonF spanned;
    // Points that could not be placed on the map do not count. In an image of 1000 by 500, points
    // at 5,30 and 100,80 give 0,10 to 120,100: the margin stops at the image's edge.
    if (pixels.size() >= 2) {
        spanned = pixels.boundingRect().adjusted(-SelectionMargin, -SelectionMargin, SelectionMargin, SelectionMargin) &
                  image.Viewport().adjusted(0, 0, -1, -1);
    }
    // With fewer than two placed points the corners are used even when not asked for. One corner
    // without a pixel fails the whole box.
    if (withCorners || spanned.isEmpty()) {
        for (const TLatLong& corner : corners) {
            const auto pixel = image.ToDevice(corner);
            if (!pixel) return {};
            spanned << *pixel;
        }
    }
    const auto topLeft = image.ToLatLon(spanned.boundingRect().topLeft());
    const auto bottomRight = image.ToLatLon(spanned.boundingRect().bottomRight());
    if (!topLeft || !bottomRight) return {};
    return TCorners{*topLeft, *bottomRight};
}

/// South-west and north-east.
TCorners GeographicBoxAround(std::span<const TLatLong> points, const TCorners& corners, bool withCorners) {
    // Read unchecked at the end, so a position must have gone in: the caller comes here only with
    // corners or at least two points.
    std::optional<TLatLongBox> box;
    for (const TLatLong& point : points) ExtendLatLongBox(box, point);
    if (withCorners) {
        for (const TLatLong& corner : corners) ExtendLatLongBox(box, corner);
    }
    return {TLatLong{box->South, box->West}, TLatLong{box->North, box->East}};
}

}  // namespace

TLatLong TCvnMap::GetSelectionCorner(int index) const {
    if (index != 0 && index != 1) throw ECorvane("Selection index out of range");
    return selection_.Corners()[index];
}

// The corners may be given in any order and are read back rearranged: top-left first on a raster
// map, south-west first on a vector map.
void TCvnMap::SetSelection(const TLatLong& corner1, const TLatLong& corner2) {
    SetSelectionAround({}, corner1, corner2, true);
}

void TCvnMap::SetSelectionAround(std::span<const TLatLong> points, const TLatLong& corner1, const TLatLong& corner2,
                                 bool withCorners) {
    const TCorners given{corner1, corner2};
    // Too few points or a failed conversion leave two equal corners, which clear the selection.
    TCorners corners{};
    if (withCorners || points.size() >= 2) {
        corners = host_->IsRaster()
                      ? ImageBoxAround(host_->NativeProjection(), points, given, withCorners).value_or(TCorners{})
                      : GeographicBoxAround(points, given, withCorners);
    }
    selection_.SetCorners(corners[0], corners[1]);
}

std::optional<QRect> TCvnMap::SelectionRect() const {
    const auto first = LatLonToMapXY(GetSelectionCorner(0));
    const auto second = LatLonToMapXY(GetSelectionCorner(1));
    if (!HasMap() || !HasSelection() || !first || !second) return {};
    // Beyond this the width of the rectangle would not fit its type.
    constexpr double Farthest = 1e9;
    // South-west may come first, hence `normalized`. The width is at most 2,000,000,000, and an
    // int ends at 2,147,483,647.
    const QRectF box = QRectF(*first, *second).normalized() & QRectF(-Farthest, -Farthest, 2 * Farthest, 2 * Farthest);
    // `QRect` includes its last pixel, hence the -1: edges at 10.2 and 50.6 give 10 to 50, a width
    // of 41.
    const QRect rect(QPoint(Round(box.left()), Round(box.top())),
                     QPoint(Round(box.right()) - 1, Round(box.bottom()) - 1));
    return rect.isEmpty() ? std::nullopt : std::optional(rect);
}

void TCvnMap::ZoomToSelection() {
    if (HasSelection()) ZoomToArea(GetSelectionCorner(0), GetSelectionCorner(1));
}

void TCvnMap::Render(QPainter& painter, const TMapProjection& projection) {
    {
        // Scoped to the map alone, so that the clip does not carry over to the layers.
        const TPainterState state(painter);
        painter.setClipRect(projection.Viewport(), Qt::IntersectClip);
        host_->PaintMap(painter, projection);
    }
    layers_.Paint(painter, projection);
}

QImage TCvnMap::RenderForCopy() {
    if (!HasMap()) return {};
    const TMapProjection native = host_->NativeProjection();
    QRect area = native.Viewport().toRect();
    // A selection without a rectangle empties the area and so ends in the error below, not in a
    // copy of the whole map.
    if (host_->IsRaster() && HasSelection()) area &= SelectionRect().value_or(QRect());
    if (area.isEmpty()) throw ECorvane(Translate("Map.EmptySelection", "The selected area holds no part of the map."));

    QImage picture;
    // Multiplied in 64 bits, as 50,000 by 50,000 overflows an int. A picture that cannot be
    // allocated is null too and gets the same message.
    if (qint64{area.width()} * area.height() <= MostCopiedPixels) picture = QImage(area.size(), QImage::Format_RGB32);
    if (picture.isNull()) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    // A new `QImage` holds arbitrary memory; what the map leaves unpainted comes out white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    Render(painter, native.Fitted(area, picture.rect()).OnMedium(TMapMedium::Export));
    painter.end();
    return picture;
}

void TCvnMap::CopyToClipboard() {
    if (HasMap()) QGuiApplication::clipboard()->setImage(RenderForCopy());
}
