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

/// The window's proportions are those of a sphere at its own centre. Paper gets the ellipsoid's at the area's centre,
/// so that a ruler reads true both ways.
TPrintArea VectorArea(const TMapProjection& window, const QPolygonF& degrees) {
    const QPointF centre = degrees.boundingRect().center();
    const double latitude = DegToRad(std::clamp(centre.y(), -HighestLatitude, HighestLatitude));
    const Wgs84::TRadii radii = Wgs84::RadiiAt(latitude);
    const QTransform toMetres =
        QTransform::fromTranslate(-centre.x(), -centre.y()) *
        QTransform::fromScale(DegToRad(radii.PrimeVertical) * std::cos(latitude), -DegToRad(radii.Meridian)) *
        QTransform().rotate(window.BearingToAngle({0, 0}, 0));
    return Checked({{window.Plane(), toMetres, toMetres.map(degrees).boundingRect(), window.Dpi()}, 1});
}

}  // namespace

TPrintPage TPrintPage::Of(const QPageLayout& layout, double dpi) {
    constexpr double PointsPerInch = 72;
    return {layout.paintRect(QPageLayout::Point).size() * dpi / PointsPerInch, dpi};
}

TPrintArea TPrintArea::Visible(const TCvnMap& view) {
    const TMapProjection window = view.Projection();
    if (!view.Host().PrintsAsImage())
        return VectorArea(window, window.DeviceToPlane().map(QPolygonF(window.Viewport())));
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
