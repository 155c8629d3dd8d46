#include "charts/ui/s57_map.h"

#include "charts/engine/enc_record.h"
#include "charts/ui/query_form.h"
#include "charts/ui/settings_dialog.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "geodesy/text/location_text.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "vector/world_outline.h"

TCvnS57Map::TCvnS57Map(QWidget* parent) : TNewVectorMap(parent) {
    // Charts open while they are painted, which is no moment for the listeners to act.
    engine_.OnChartOpened = [this] { QMetaObject::invokeMethod(this, &TMapHost::OnInfoChange, Qt::QueuedConnection); };
}

TCvnS57Map::~TCvnS57Map() = default;

void TCvnS57Map::Open(const TMapSource& source) {
    MapFileName = source.Path;
    if (source.Path.compare(WorldMapPath, Qt::CaseInsensitive) == 0) {
        Title = Translate("Map.World", "World Map");
    } else {
        OpenCharts(source);
    }
    ShowWholeMap();
    if (record_ && record_->SavedView && record_->SavedView->Scale > 0) {
        SetCentre(record_->SavedView->Centre);
        SetScale(record_->SavedView->Scale);
    }
    if (source.Position && IsValidLatLong(*source.Position)) SetCentre(*source.Position);
    if (source.TargetScale > 0) SetScale(source.TargetScale);
}

void TCvnS57Map::OpenCharts(const TMapSource& source) {
    if (source.Record) {
        record_ = *source.Record;
        LoadEncCollection(engine_, *record_);
    } else if (source.Collection.isEmpty()) {
        engine_.AddChartFile(source.Path, true);
    } else {
        engine_.CollectionFromString(ToAnsi(source.Collection));
    }
    if (!ShowsCharts())
        throw ECvnVectorMap(Format(Translate("Enc.NoChart", "%s holds no chart that can be shown."), source.Path));
    if (!source.Collection.isEmpty() || (record_ && record_->IsEncCellMap())) engine_.AssignDefaultDisplayScales();
    Title = record_ ? record_->Name : BaseNameOf(source.Path);
    Coverage = *engine_.Extent();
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

void TCvnS57Map::QueryFeaturesAt(const TLatLong& position) {
    if (!ShowsCharts() || !IsValidLatLong(position)) return;
    if (!queryForm_) {
        queryForm_ = std::make_unique<TS57QueryForm>(this);
        queryForm_->OnObjectSelected = [this](auto object) { Highlight(std::move(object)); };
        connect(queryForm_.get(), &TToolWindow::VisibilityChanged, this, [this](bool visible) {
            if (!visible) Highlight(nullptr);
        });
    }
    if (!queryForm_->isVisible()) {
        queryForm_->ShowBeside(mapToGlobal(Projection().ToDevice(position).value_or(QPointF()).toPoint()));
    }
    Highlight(nullptr);
    queryForm_->SetLocationText(FormatLocation(position));
    queryForm_->SetObjects(engine_.QueryObjectsAt(Mapping(), position));
}

void TCvnS57Map::Highlight(std::shared_ptr<const TMetricsObject> object) {
    if (object == engine_.HighlightedObject) return;
    engine_.HighlightedObject = std::move(object);
    Redraw();
}

void TCvnS57Map::ShowMapSettings() {
    if (!GetAppProfile().HasFeature(Feature::EncMenu)) return;
    if (TS57SettingsDlg(this, [this] { Redraw(); }).Execute()) Redraw();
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
