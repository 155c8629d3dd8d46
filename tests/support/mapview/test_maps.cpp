#include "support/mapview/test_maps.h"

#include <QPainter>

namespace {

constexpr QRectF SheetRect{0, 0, 1000, 1000};
constexpr QRectF SheetBorder{10, 10, 980, 980};

class TSheetPlane : public TMapPlane {
public:
    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        return QPointF(position.Longitude - 8, 48 - position.Latitude) * 1000;
    }
    std::optional<TLatLong> ToLatLon(const QPointF& pixel) const override { return TTestSheet::PositionOf(pixel); }
    bool Contains(const QPointF& pixel) const override { return SheetBorder.contains(pixel); }
    bool IsPicture() const override { return true; }
    QPainterPath Border() const override {
        QPainterPath border;
        border.addRect(SheetBorder);
        return border;
    }
};

}  // namespace

void TTestMap::Open(const TMapSource& source) {
    if (source.Path.contains("broken")) throw EBadData(source.Path + " is damaged");
    MapFileName = source.Path;
    Title = "Test Island";
    InfoText = "Name:      Test Island\nFile Name: " + source.Path;
    SetCentre(source.Position.value_or(Island));
    SetScale(FirstScale);
}

void TTestMap::PaintMap(QPainter& painter, const TMapProjection& projection) {
    ++Renders;
    if (OnRender) OnRender();
    painter.fillRect(projection.Viewport(), QColor(SeaColor));
    const QRectF island(Island.Longitude - IslandRadius, Island.Latitude - IslandRadius, 2 * IslandRadius,
                        2 * IslandRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(LandColor));
    painter.drawPolygon(projection.PlaneToDevice().map(QPolygonF(island)));
}

TTestSheet::TTestSheet() : plane_(std::make_shared<TSheetPlane>()) {}

TMapProjection TTestSheet::Projection() const {
    const QPointF corner = QRectF(rect()).center() - centre_ * zoom_;
    return {plane_, QTransform(zoom_, 0, 0, zoom_, corner.x(), corner.y()), rect()};
}

TMapProjection TTestSheet::NativeProjection() const {
    return {plane_, QTransform(), SheetRect};
}

void TTestSheet::PaintMap(QPainter& painter, const TMapProjection& projection) {
    painter.fillRect(projection.PlaneToDevice().mapRect(SheetRect), Qt::white);
}

void TTestSheet::PanBy(const QPointF& pixels) {
    centre_ += pixels / zoom_;
    ViewChanged();
}

void TTestSheet::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    const QRectF area = QRectF(*plane_->ToPlane(corner1), *plane_->ToPlane(corner2)).normalized();
    centre_ = area.center();
    SetZoom(std::min(width() / area.width(), height() / area.height()));
}

void TTestSheet::ShowWholeMap() {
    ZoomToArea(PositionOf(SheetRect.topLeft()), PositionOf(SheetRect.bottomRight()));
}

void TTestSheet::SetZoom(double factor) {
    zoom_ = factor;
    ViewChanged();
    emit OnZoom();
}

void AddTestKinds(TMapKinds& kinds) {
    kinds.AddPseudoPath(TTestMap::Path, MakeHost<TTestMap>);
    kinds.AddPseudoPath(TTestSheet::Path, MakeHost<TTestSheet>);
    kinds.Add({".tst"}, MakeHost<TTestMap>, "Test maps");
}

QImage SolidIcon(const QColor& color, int side) {
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(color);
    return icon;
}
