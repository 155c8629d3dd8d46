#include "charts/ui/s57_map.h"

#include "core/translate.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "vector/world_outline.h"

TCvnS57Map::TCvnS57Map(QWidget* parent) : TNewVectorMap(parent) {
    // Charts open while they are painted, which is no moment for the listeners to act.
    engine_.OnChartOpened = [this] { QMetaObject::invokeMethod(this, &TMapHost::OnInfoChange, Qt::QueuedConnection); };
}

void TCvnS57Map::Open(const TMapSource& source) {
    MapFileName = source.Path;
    if (source.Path.compare(WorldMapPath, Qt::CaseInsensitive) == 0) {
        Title = Translate("Map.World", "World Map");
    } else {
        if (source.Collection.isEmpty()) {
            engine_.AddChartFile(source.Path, true);
        } else {
            engine_.CollectionFromString(ToAnsi(source.Collection));
            engine_.AssignDefaultDisplayScales();
        }
        if (!ShowsCharts())
            throw ECvnVectorMap(Format(Translate("Enc.NoChart", "%s holds no chart that can be shown."), source.Path));
        Title = BaseNameOf(source.Path);
        Coverage = *engine_.Extent();
    }
    ShowWholeMap();
    if (source.Position && IsValidLatLong(*source.Position)) SetCentre(*source.Position);
    if (source.TargetScale > 0) SetScale(source.TargetScale);
}

void TCvnS57Map::OpenChartFile(const QString& fileName) {
    if (!engine_.AddChartFile(fileName, true)) return;
    Coverage = *engine_.Extent();
    Redraw();
}

void TCvnS57Map::PaintMap(QPainter& painter, const TMapProjection& projection) {
    DrawWorld(painter, projection);
    if (ShowsCharts()) engine_.Render(painter, MappingOf(projection), false, projection.Medium() != TMapMedium::Screen);
}

bool TCvnS57Map::IsOnMap(const TLatLong& position) const {
    return ShowsCharts() ? engine_.IsCovered(position) : IsValidLatLong(position) && std::abs(position.Latitude) < 90;
}

QString TCvnS57Map::GetMapInfoText() const {
    if (ShowsCharts()) return engine_.CollectionDescription();
    return Translate("Map.WorldInfo", "Outline of the world, from Natural Earth. Too coarse for navigation.");
}

double TCvnS57Map::GetDepthAt(const TLatLong& position) const {
    const auto range = engine_.DepthAt(position);
    return range ? range->Shallowest : NoDepth;
}

void TCvnS57Map::Redraw() {
    engine_.InvalidateBackBuffer();
    TNewVectorMap::Redraw();
}

/// The engine's terms for the window's projection, or for one that was derived from it for a page or a picture.
TCvnVectorMapping TCvnS57Map::MappingOf(const TMapProjection& projection) const {
    TCvnVectorMapping mapping = Mapping();
    const QTransform& toDevice = projection.PlaneToDevice();
    const double perLatitude = std::hypot(toDevice.m21(), toDevice.m22());
    const QRect viewport = projection.Viewport().toRect();
    mapping.OnScaleChange = {};
    mapping.SetMinScale(0);
    mapping.SetMaxScale(0);
    mapping.SetScreenDpi(Round(projection.Dpi()));
    mapping.SetScale(mapping.Scale() * mapping.PixelsPerDegree() / perLatitude);
    mapping.SetFixedAspect(true);
    mapping.SetAspectFactor(std::hypot(toDevice.m11(), toDevice.m12()) / perLatitude);
    mapping.SetWidth(viewport.width());
    mapping.SetHeight(viewport.height());
    mapping.SetOriginX(viewport.x());
    mapping.SetOriginY(viewport.y());
    const QPointF centre = projection.DeviceToPlane().map(ToQPointF(mapping.LatLonToScreen(mapping.Centre())));
    mapping.SetCentre({centre.y(), centre.x()});
    return mapping;
}
