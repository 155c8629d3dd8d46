#include "elevation/view3d/map_drape.h"

#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"
#include "raster/cx4/cx4_container.h"

namespace {

/// A window of a raster map's own pixels around `centre`, at most the texture's size, that stays inside the map: a
/// smaller map is taken whole, at its size. `cut` draws the window's rectangle of the map.
bool CutRasterDrape(TMapScrollBox& raster, TDrapeTexture& texture, const TLatLong& centre,
                    const std::function<QImage(QRect& rect)>& cut) {
    const TMapProjection native = raster.NativeProjection();
    const auto pixel = native.Plane()->ToPlane(centre);
    if (!pixel) return false;
    const QSize map = raster.Reader().ImageSize();
    const QSize detail = texture.Image.size().boundedTo(map);
    if (detail.isEmpty()) return false;
    const QPoint corner(std::clamp(qRound(pixel->x() - detail.width() / 2.0), 0, map.width() - detail.width()),
                        std::clamp(qRound(pixel->y() - detail.height() / 2.0), 0, map.height() - detail.height()));
    QRect rect(corner, detail);
    QImage picture = cut(rect);
    if (picture.isNull()) return false;
    texture.Image = std::move(picture);
    texture.Projection = TMapProjection(native.Plane(), QTransform::fromTranslate(-rect.left(), -rect.top()),
                                        QRectF(QPointF(), rect.size()));
    texture.MapEdges = {};
    if (rect.left() == 0) texture.MapEdges |= Qt::LeftEdge;
    if (rect.top() == 0) texture.MapEdges |= Qt::TopEdge;
    if (rect.right() == map.width() - 1) texture.MapEdges |= Qt::RightEdge;
    if (rect.bottom() == map.height() - 1) texture.MapEdges |= Qt::BottomEdge;
    return true;
}

/// A centre outside +-90 / +-180 stands for the view's own centre.
TLatLong DrapeCentre(const TCvnMap& view, const TLatLong& centre) {
    return std::abs(centre.Latitude) > 90 || std::abs(centre.Longitude) > 180 ? view.GetCenter() : centre;
}

}  // namespace

bool RenderRasterDrape(TCvnMap& map, TDrapeTexture& texture, TLatLong centre) {
    auto* raster = map.HostAs<TMapScrollBox>();
    if (!raster || texture.Image.size().isEmpty()) return false;
    return CutRasterDrape(*raster, texture, DrapeCentre(map, centre), [raster](QRect& rect) {
        QImage picture(rect.size(), QImage::Format_RGB32);
        if (picture.isNull()) return picture;
        picture.fill(Qt::white);
        QPainter painter(&picture);
        raster->PaintMap(painter, TMapProjection(raster->NativeProjection().Plane(),
                                                 QTransform::fromTranslate(-rect.left(), -rect.top()),
                                                 QRectF(QPointF(), rect.size()))
                                      .OnMedium(TMapMedium::Export));
        return picture;
    });
}

bool RenderMapDrape(TCvnMap& view, TDrapeTexture& texture, TLatLong centre) {
    if (!view.HasMap()) return false;
    centre = DrapeCentre(view, centre);
    const QSize size = texture.Image.size();
    if (size.isEmpty()) return false;
    if (auto* raster = view.HostAs<TMapScrollBox>()) {
        // The area bitmap carries the view's objects and tracks.
        return CutRasterDrape(*raster, texture, centre,
                              [&view](QRect& rect) { return GetAreaBitmap(view, false, rect); });
    }
    const TMapProjection projection = view.Projection();
    const auto device = projection.ToDevice(centre);
    if (!device) return false;
    // A kind may be draped at a scale of its own, whatever the view shows.
    const std::optional<double> scale = view.Host().TextureScale();
    const double zoom = scale && *scale > 0 && projection.Scale() > 0 ? *scale / projection.Scale() : 1;
    const QSizeF seen = QSizeF(size) * zoom;
    const QRectF source(*device - QPointF(seen.width() / 2, seen.height() / 2), seen);
    const TMapProjection fitted = projection.Fitted(source, QRectF(QPointF(), QSizeF(size)));
    texture.Image.fill(Qt::white);
    {
        QPainter painter(&texture.Image);
        view.Render(painter, fitted.OnMedium(TMapMedium::Export));
    }
    texture.Projection = fitted;
    return true;
}

std::optional<TMapProjection> RenderVectorArea(TCvnMap& map, QImage& picture, const TLatLong& centre, double scale,
                                               bool draw) {
    if (map.MapKind() != TMapKind::Vector || picture.isNull() || scale <= 0) return std::nullopt;
    if (std::abs(map.GetVectorScale() - scale) >= 1) map.SetVectorScale(scale);
    const TMapProjection projection = map.Projection();
    const auto device = projection.ToDevice(centre);
    if (!device || projection.Scale() <= 0) return std::nullopt;
    // A kind that keeps to steps of its own is drawn at the asked scale all the same.
    const QSizeF seen = QSizeF(picture.size()) * (scale / projection.Scale());
    const QRectF source(*device - QPointF(seen.width() / 2, seen.height() / 2), seen);
    const TMapProjection fitted = projection.Fitted(source, QRectF(QPointF(), QSizeF(picture.size())));
    if (draw) {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setClipRect(fitted.Viewport());
        map.Host().PaintMap(painter, fitted.OnMedium(TMapMedium::Export));
    }
    return fitted;
}

namespace {

/// The heights of the map's own CX4 file, by pixel of the laid-out image.
std::function<std::optional<double>(const QPoint&)> Cx4Heights(const TCvnBaseMap& reader) {
    if (reader.GetMapType() != TRasterMapType::Cx4 || !HasExtension(reader.FileName(), ".CX4")) return {};
    std::optional<TCx4OverviewElevation> grid;
    try {
        grid = TCx4Map(reader.FileName()).ReadOverviewElevation();
    } catch (const ECorvane&) {
        // A file whose heights cannot be read shows the elevation library's instead.
    }
    if (!grid) return {};
    const QPoint origin = reader.PixelOffset();
    return [grid = std::move(*grid), origin](const QPoint& pixel) -> std::optional<double> {
        // The neighbouring sheets of a seamless display have heights of their own in the library.
        const QPoint at = pixel - origin;
        if (at.x() < 0 || at.y() < 0 || at.x() > grid.Size().width() || at.y() > grid.Size().height())
            return std::nullopt;
        const std::int16_t metres = grid.GetElevation(at.x(), at.y());
        // A cell without a height counts as sea level.
        return metres > -9998 ? double(metres) : 0.0;
    };
}

}  // namespace

std::optional<TLandscapeSource> MapOverviewOf(TCvnMap& view) {
    auto* raster = view.HostAs<TMapScrollBox>();
    if (!raster) return std::nullopt;
    TCvnBaseMap& reader = raster->Reader();
    TLandscapeSource overview;
    overview.Picture = reader.GetBitmap();
    overview.MapSize = reader.ImageSize();
    if (overview.Picture.isNull() || overview.MapSize.isEmpty()) return std::nullopt;
    overview.ToLatLon = [plane = raster->NativeProjection().Plane()](const QPointF& pixel) {
        return plane->ToLatLon(pixel);
    };
    overview.EmbeddedHeight = Cx4Heights(reader);
    return overview;
}
