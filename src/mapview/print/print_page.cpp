#include "mapview/print/print_page.h"

#include <QPageLayout>

#include "core/geo/angles.h"
#include "core/geo/wgs84.h"
#include "core/translate.h"
#include "mapview/map_view.h"

namespace {

/// Nearer to a pole, a degree of longitude has no width to speak of.
constexpr double HighestLatitude = 89;

TPrintArea Checked(TPrintArea area) {
    if (area.Source.Viewport().isEmpty()) {
        throw ECorvane(Translate("Map.EmptySelection", "The selected area holds no part of the map."));
    }
    return area;
}

TPrintArea RasterArea(const TMapHost& host, const QRectF& pixels) {
    const TMapProjection image = host.NativeProjection();
    const TMapProjection source = image.WithViewport(pixels & image.Viewport());
    return Checked({source, source.MetresPerPixel()});
}

/// The affine map that takes three points of the plane where three longitude (x) and latitude (y) points lie.
std::optional<QTransform> PlaneToDegrees(const TMapPlane& plane, const QPointF& origin, const QPointF& east,
                                         const QPointF& south) {
    const auto o = plane.ToPlane({origin.y(), origin.x()});
    const auto e = plane.ToPlane({east.y(), east.x()});
    const auto s = plane.ToPlane({south.y(), south.x()});
    if (!o || !e || !s) return std::nullopt;
    // Degrees to plane, from the three pairs; its inverse is the map wanted.
    const QPointF ue = east - origin, us = south - origin, pe = *e - *o, ps = *s - *o;
    const double det = ue.x() * us.y() - us.x() * ue.y();
    if (det == 0) return std::nullopt;
    const double a = (pe.x() * us.y() - ps.x() * ue.y()) / det, b = (ps.x() * ue.x() - pe.x() * us.x()) / det;
    const double c = (pe.y() * us.y() - ps.y() * ue.y()) / det, d = (ps.y() * ue.x() - pe.y() * us.x()) / det;
    const QTransform toPlane = QTransform::fromTranslate(-origin.x(), -origin.y()) * QTransform(a, c, b, d, 0, 0) *
                               QTransform::fromTranslate(o->x(), o->y());
    bool invertible = false;
    const QTransform inverse = toPlane.inverted(&invertible);
    if (!invertible) return std::nullopt;
    return inverse;
}

/// The window's proportions are those of a sphere at its own centre. Paper gets the ellipsoid's at the area's centre,
/// so that a ruler reads true both ways. A plane of the map's own, such as a chart library's pixels, is taken to
/// degrees by the affine map that holds at the area's corners.
TPrintArea VectorArea(const TMapProjection& window, const QPolygonF& degrees) {
    const QRectF bounds = degrees.boundingRect();
    const QPointF centre = bounds.center();
    const double latitude = DegToRad(std::clamp(centre.y(), -HighestLatitude, HighestLatitude));
    const Wgs84::TRadii radii = Wgs84::RadiiAt(latitude);
    const QTransform toMetres =
        QTransform::fromTranslate(-centre.x(), -centre.y()) *
        QTransform::fromScale(DegToRad(radii.PrimeVertical) * std::cos(latitude), -DegToRad(radii.Meridian)) *
        QTransform().rotate(window.BearingToAngle({centre.y(), centre.x()}, 0));
    QTransform planeToMetres = toMetres;
    if (!window.Plane()->IsGeographic()) {
        const auto toDegrees =
            PlaneToDegrees(*window.Plane(), bounds.topLeft(), bounds.topRight(), bounds.bottomLeft());
        if (!toDegrees) throw ECorvane(Translate("Map.EmptySelection", "The selected area holds no part of the map."));
        planeToMetres = *toDegrees * toMetres;
    }
    return Checked({{window.Plane(), planeToMetres, toMetres.map(degrees).boundingRect(), window.Dpi()}, 1});
}

/// The longitudes (x) and latitudes (y) of the corners of the window's device rectangle.
QPolygonF DegreesOf(const TMapProjection& window, const QRectF& device) {
    if (window.Plane()->IsGeographic()) return window.DeviceToPlane().map(QPolygonF(device));
    QPolygonF degrees;
    for (const QPointF& corner : {device.topLeft(), device.topRight(), device.bottomRight(), device.bottomLeft()}) {
        if (const auto position = window.ToLatLon(corner)) degrees << QPointF(position->Longitude, position->Latitude);
    }
    return degrees;
}

}  // namespace

TPrintPage TPrintPage::Of(const QPageLayout& layout, double dpi) {
    constexpr double PointsPerInch = 72;
    return {layout.paintRect(QPageLayout::Point).size() * dpi / PointsPerInch, dpi};
}

TPrintArea TPrintArea::Visible(const TCvnMap& view) {
    const TMapProjection window = view.Projection();
    if (!view.Host().PrintsAsImage()) return VectorArea(window, DegreesOf(window, window.Viewport()));
    const QTransform toImage = window.DeviceToPlane() * view.Host().NativeProjection().PlaneToDevice();
    return RasterArea(view.Host(), toImage.mapRect(window.Viewport()));
}

TPrintArea TPrintArea::Selected(const TCvnMap& view) {
    const TMapHost& host = view.Host();
    if (host.PrintsAsImage()) {
        return RasterArea(host, view.HasSelection() ? QRectF(view.SelectionRect().value_or(QRect()))
                                                    : host.NativeProjection().Viewport());
    }
    if (!view.HasSelection()) return Visible(view);
    const TLatLong first = view.GetSelectionCorner(0);
    const TLatLong second = view.GetSelectionCorner(1);
    return VectorArea(view.Projection(),
                      QRectF(QPointF(first.Longitude, first.Latitude), QPointF(second.Longitude, second.Latitude)));
}

double TPrintArea::Magnification(const TPrintPage& page, const QRectF& room, std::optional<int> scale) const {
    if (scale > 0 && MetresPerUnit > 0) return page.Units(MetresPerUnit / *scale);
    return std::min(room.width() / Source.Viewport().width(), room.height() / Source.Viewport().height());
}
