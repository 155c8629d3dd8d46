#include "charts/ui/s57_map.h"

#include <QPointer>

#include "charts/engine/enc_record.h"
#include "charts/ui/gmf_chart.h"
#include "charts/ui/query_form.h"
#include "charts/ui/settings_dialog.h"
#include "core/geo/angles.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "geodesy/text/location_text.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_color.h"
#include "platform/stored_text.h"
#include "vector/vmi/vmi_globals.h"
#include "vector/world_outline.h"

namespace {

/// The views of this kind that are alive: one that replaces another opens before the other goes.
std::vector<const TCvnS57Map*>& LiveMaps() {
    static std::vector<const TCvnS57Map*> maps;
    return maps;
}

}  // namespace

TCvnS57Map::TCvnS57Map(QWidget* parent) : TNewVectorMap(parent) {
    LiveMaps().push_back(this);
    // Charts open while they are painted, which is no moment for the listeners to act.
    engine_.OnChartOpened = [this] { QMetaObject::invokeMethod(this, &TMapHost::OnInfoChange, Qt::QueuedConnection); };
}

TCvnS57Map::~TCvnS57Map() {
    KeepGmfView();
    std::erase(LiveMaps(), this);
}

void TCvnS57Map::Open(const TMapSource& source) {
    if (HasExtension(source.Path, ".gmf")) {
        OpenGmf(source);
        return;
    }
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

/// A map that does not open leaves the view as it was; the map view then keeps the map it showed.
void TCvnS57Map::OpenGmf(const TMapSource& source) {
    auto gmf = std::make_unique<TGmfChart>(source.Path);
    KeepGmfView();
    gmf_ = std::move(gmf);
    MapFileName = source.Path;
    const TVMI& engine = gmf_->Engine();
    Title = source.Record && !source.Record->Name.isEmpty() ? source.Record->Name
            : engine.Title().isEmpty()                      ? BaseNameOf(source.Path)
                                                            : engine.Title();
    InfoText = QStringList{engine.InfoTexts()[2], engine.InfoTexts()[3]}.join("\n").trimmed();
    CreditText = engine.InfoTexts()[0];
    Coverage = gmf_->Extent();
    if (ShowsCharts()) Coverage = UnionLatLongBoxes(Coverage, *engine_.Extent());
    // The map that this one replaces is still there, and keeps its view only when it goes: it keeps it now, so that
    // a map of the same data set starts where that one was left.
    for (const TCvnS57Map* other : LiveMaps()) {
        if (other != this) other->KeepGmfView();
    }
    const auto view = ShowsCharts() ? std::nullopt : ReadGmfView(engine.DataSet());
    ShowWholeMap();
    if (view) {
        SetCentre(view->Centre);
        SetScale(view->Scale);
    }
    if (source.Position && IsValidLatLong(*source.Position)) SetCentre(*source.Position);
    if (source.TargetScale > 0) SetScale(source.TargetScale);
    gmf_->OnChange = [this] { Redraw(); };
    Redraw();
}

void TCvnS57Map::KeepGmfView() const {
    if (!gmf_) return;
    WriteGmfView(gmf_->Engine().DataSet(), {GetScale(), GetCentre()});
}

TMapProjection TCvnS57Map::Projection() const {
    return TNewVectorMap::Projection().RoundTheGlobe();
}

void TCvnS57Map::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    const double centre = GetCentre().Longitude;
    const auto onTurn = [centre](TLatLong corner) {
        corner.Longitude = centre + NormalizeDegrees180(corner.Longitude - centre);
        return corner;
    };
    TNewVectorMap::ZoomToArea(onTurn(corner1), onTurn(corner2));
}

void TCvnS57Map::PaintMap(QPainter& painter, const TMapProjection& projection) {
    const double scale = projection.Scale();
    // Under a GMF map at its own scales the outline would only show through its gaps, but the sea stays.
    if (!gmf_ || scale > TGmfChart::OutlineScale) {
        DrawWorld(painter, projection);
    } else {
        painter.fillRect(projection.Viewport(), WorldSeaColour(projection));
    }
    if (ShowsCharts()) {
        for (const TCvnVectorMapping& mapping : MappingsOf(projection)) {
            engine_.Render(painter, mapping, false, projection.Medium() != TMapMedium::Screen);
        }
    }
    if (gmf_) gmf_->Paint(painter, projection, scale);
}

bool TCvnS57Map::IsOnMap(const TLatLong& position) const {
    if (gmf_) {
        const TLatLongBox box = gmf_->Extent();
        const bool inside = position.Latitude >= box.South && position.Latitude <= box.North &&
                            position.Longitude >= box.West && position.Longitude <= box.East;
        return inside || (ShowsCharts() && engine_.IsCovered(position));
    }
    return ShowsCharts() ? engine_.IsCovered(position) : IsValidLatLong(position) && std::abs(position.Latitude) < 90;
}

QString TCvnS57Map::GetMapInfoText() const {
    if (gmf_ && !ShowsCharts()) return InfoText;
    if (ShowsCharts()) return engine_.CollectionDescription();
    return Translate("Map.WorldInfo", "Outline of the world, from Natural Earth. Too coarse for navigation.");
}

double TCvnS57Map::GetDepthAt(const TLatLong& position) const {
    const auto range = engine_.DepthAt(position);
    return range ? range->Shallowest : NoDepth;
}

void TCvnS57Map::QueryFeaturesAt(const TLatLong& position) {
    // A view without charts, the world map or a GMF map alone, still tells where the click was.
    if (!IsValidLatLong(position)) return;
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

void TCvnS57Map::HoverElapsed(const QPoint& point) {
    if (!gmf_ || !gmf_->QueriesOnRest() || !rect().contains(point)) return;
    if (const auto position = Projection().ToLatLon(point)) QueryFeaturesAt(*position);
}

void TCvnS57Map::Highlight(std::shared_ptr<const TMetricsObject> object) {
    if (object == engine_.HighlightedObject) return;
    engine_.HighlightedObject = std::move(object);
    Redraw();
}

void TCvnS57Map::ShowMapSettings() {
    // Another map may take this one's place while the dialog is up: the dialog belongs to the main window, and this
    // map is touched afterwards only while it is still there.
    const QPointer<TCvnS57Map> self(this);
    if (gmf_) {
        gmf_->ShowSettings(window(), *this);
        if (self) Redraw();
        return;
    }
    if (!GetAppProfile().HasFeature(Feature::EncMenu)) return;
    const auto redraw = [self] {
        if (self) self->Redraw();
    };
    if (TS57SettingsDlg(window(), redraw).Execute()) redraw();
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
    // On the plane from 0 to 360 the centre may lie beyond 180 degrees, which the mapping counts a turn back.
    return mapping.OnTurn(Round((centre.x() - mapping.Centre().Longitude) / 360));
}

/// Cells hold longitudes from -180 to 180, which the engine places as they are. On the plane from 0 to 360 those west
/// of Greenwich lie a turn east, so they are drawn with the mapping of the turn before.
std::vector<TCvnVectorMapping> TCvnS57Map::MappingsOf(const TMapProjection& projection) const {
    const TCvnVectorMapping mapping = MappingOf(projection);
    const TMapPlane& plane = *projection.Plane();
    if (!plane.IsGeographic() || plane.WestEdge() == -180) return {mapping};
    return {mapping, mapping.OnTurn(-1)};
}
