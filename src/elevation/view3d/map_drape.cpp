#include "elevation/view3d/map_drape.h"

#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"

bool RenderMapDrape(TCvnMap& view, TDrapeTexture& texture, TLatLong centre) {
    if (!view.HasMap()) return false;
    if (std::abs(centre.Latitude) > 90 || std::abs(centre.Longitude) > 180) centre = view.GetCenter();
    const QSize size = texture.Image.size();
    if (size.isEmpty()) return false;
    if (auto* raster = view.HostAs<TMapScrollBox>()) {
        const TMapProjection native = raster->NativeProjection();
        const auto pixel = native.Plane()->ToPlane(centre);
        if (!pixel) return false;
        QRect rect(qRound(pixel->x() - size.width() / 2.0), qRound(pixel->y() - size.height() / 2.0), size.width(),
                   size.height());
        QImage picture = GetAreaBitmap(view, false, rect);
        if (picture.isNull()) return false;
        texture.Image = std::move(picture);
        texture.Projection = TMapProjection(native.Plane(), QTransform::fromTranslate(-rect.left(), -rect.top()),
                                            QRectF(QPointF(), rect.size()));
        return true;
    }
    const TMapProjection projection = view.Projection();
    const auto device = projection.ToDevice(centre);
    if (!device) return false;
    const QRectF source(*device - QPointF(size.width() / 2.0, size.height() / 2.0), QSizeF(size));
    const TMapProjection fitted = projection.Fitted(source, QRectF(QPointF(), QSizeF(size)));
    texture.Image.fill(Qt::white);
    {
        QPainter painter(&texture.Image);
        view.Render(painter, fitted.OnMedium(TMapMedium::Export));
    }
    texture.Projection = fitted;
    return true;
}
