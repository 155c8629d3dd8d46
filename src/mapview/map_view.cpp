/*
 * Keeps one host that shows the map and passes its signals on, while the layers, tool and
 * orientation held here outlast each change of map. OpenMap gets a host from the registry,
 * OpenHost prepares and opens it, and Replace swaps it in and tells the listeners. An empty host
 * stands in while no map is open, so the methods use the host without a null check. Changes of the
 * host's view come back through HostViewChanged, which also has the pointer reported again, since
 * other ground may now lie under it.
 */
#include "mapview/map_view.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include "core/geo/map_scale.h"
#include "core/profile/app_profile.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "maprecord/map_info.h"
#include "mapview/display_settings.h"
#include "mapview/map_kinds.h"
#include "mapview/ui/dashboard_frame.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace {

// Lies outside the range of real latitudes and longitudes, so it cannot be mistaken for the centre
// of a map.
constexpr TLatLong NoCentre{-181, -181};

/// Stands in while no map is open.
class TEmptyHost : public TMapHost {
public:
    void Open(const TMapSource&) override {}
    // The plane must be usable even here: Replace hands it to the objects, and TellsPositions
    // reads its border before it asks whether a map is open.
    TMapProjection Projection() const override { return {GeographicPlane(), QTransform(), QRectF()}; }
    void PaintMap(QPainter&, const TMapProjection&) override {}
    bool IsOnMap(const TLatLong&) const override { return false; }
    TLatLongBox GetMapBounds() const override { return {}; }
    void PanBy(const QPointF&) override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void ZoomToArea(const TLatLong&, const TLatLong&) override {}
    void ShowWholeMap() override {}
    double GetMetresPerPixel() const override { return 0; }
    double GetCompassRotation() const override { return 0; }
    QString GetMapFileName() const override { return {}; }

protected:
    // There are no positions to report.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
};

}  // namespace

TCvnMap::TCvnMap(const TMapKinds& kinds, QWidget* parent) : QWidget(parent), kinds_(kinds) {
    setObjectName("MapView");
    for (TMapLayer* layer : std::initializer_list<TMapLayer*>{&paths_, &tracks_, &course_, &selection_, &objects_}) {
        layers_.Add(*layer);
    }
    // Reads the host at the time of the call, so the function stays good after the host is
    // replaced.
    objects_.ShowsObjectAt = [this](const TLatLong& position) { return host_->ShowsObjectAt(position); };
    // An icon dragged past the edge of a raster window scrolls the chart after it.
    objects_.ScrollIntoView = [this](const QRectF& icon) {
        if (!host_->IsRaster()) return;
        const QRectF window = rect();
        const auto beyond = [](double low, double high, double windowLow, double windowHigh) {
            // The result is signed: against a window from 0 to 800, an icon from -12 to 20 gives
            // -12, one from 790 to 815 gives 15, and one inside gives 0.
            return low < windowLow ? low - windowLow : high > windowHigh ? high - windowHigh : 0.0;
        };
        const QPointF overshoot(beyond(icon.left(), icon.right(), window.left(), window.right()),
                                beyond(icon.top(), icon.bottom(), window.top(), window.bottom()));
        if (!overshoot.isNull()) host_->PanBy(overshoot);
    };
    // Install copes with there being no earlier host; Replace does not, as it asks the old one for
    // its type.
    Install(std::make_unique<TEmptyHost>());
}

// Left to the base class, the hosts would be deleted only after this class's members, the layers
// they point to among them.
TCvnMap::~TCvnMap() {
    // Hosts go before the layers, and those that are waiting to be deleted too.
    qDeleteAll(findChildren<TMapHost*>(Qt::FindDirectChildrenOnly));
}

void TCvnMap::OpenMap(const TMapSource& source) {
    // A folder leaves the open map as it is. A source with a record is not put to this check.
    if (!source.Record && QFileInfo(source.Path).isDir()) return;
    OpenHost(kinds_.CreateHost(source), source);
}

void TCvnMap::OpenMapRecord(const TCvnMapInfo& record) {
    const TCvnMapInfo* open = GetMapRecord();
    // Records are compared in their written form, so asking for the map that is already open does
    // nothing and keeps its view.
    if (open && open->WriteRecord().compare(record.WriteRecord(), Qt::CaseInsensitive) == 0) return;
    OpenMap({.Path = record.FileName, .Record = &record, .FirstFrame = true});
}

// Unlike OpenMapRecord, this opens the map anew even when the same record is open. An invalid
// position is passed on as none, and a negative scale as 0.
void TCvnMap::OpenMapRecordAt(const TCvnMapInfo& record, const TLatLong& position, double targetScale) {
    OpenMap({.Path = record.FileName,
             .Record = &record,
             .Position = IsValidLatLong(position) ? std::optional(position) : std::nullopt,
             .TargetScale = std::max(targetScale, 0.0)});
}

// The size, scaling and direction are set first so that they are in place when the map opens. The
// old host stays until Open has returned: if that throws, the new host is freed and the old map
// remains.
void TCvnMap::OpenHost(std::unique_ptr<TMapHost> host, const TMapSource& source) {
    host->resize(size());
    host->SetAutoScale(autoScale_);
    host->SetUpDirection(BearingAtTop());
    {
        // The block ends the hourglass before Replace runs the listeners.
        const THourglass hourglass;
        host->Open(source);
    }
    Replace(std::move(host));
}

void TCvnMap::RefreshMap() {
    if (!host_->IsRaster()) return Invalidate();
    // Both values must be read before the map is opened again, as the new host starts with a view
    // of its own. The centre is put back last, so that the change of zoom cannot shift it.
    const TLatLong centre = GetCenter();
    const double zoom = GetZoom();
    OpenMap({.Path = GetMapFileName(), .Record = GetMapRecord()});
    SetZoom(zoom);
    CenterOn(centre);
}

void TCvnMap::CloseMap() {
    if (HasMap()) Replace(std::make_unique<TEmptyHost>());
}

void TCvnMap::Replace(std::unique_ptr<TMapHost> host) {
    // Only one raster following another keeps the type; a vector map after a vector map counts as
    // a change. This is worked out before Install, which overwrites the old host.
    const bool typeChanges = !(host->IsRaster() && host_->IsRaster());
    if (typeChanges) emit OnMapTypeChanging();
    Install(std::move(host));
    // The objects get the new plane before the signals below, so listeners find them already on
    // the new map.
    objects_.ChangeMap(host_->Projection().Plane(), typeChanges);
    if (typeChanges) emit OnMapTypeChanged();
    emit OnMapChange();
    emit OnInfoChange();
    emit OnZoomChange();
    emit OnUpdateCompass(GetRotation());
    HostViewChanged();
}

void TCvnMap::Install(std::unique_ptr<TMapHost> host) {
    // Must be asked before the swap, while the member still names the old host.
    const bool hadFocus = host_ && host_->hasFocus();
    host->setParent(this);
    // The view owns the host as its Qt parent from here on, so the member is a plain pointer.
    TMapHost* old = std::exchange(host_, host.release());
    mapName_ = host_->GetMapName();
    host_->setGeometry(rect());
    host_->SetLayers(&layers_);
    host_->SetMouseTool(tool_);
    host_->SetView(this);
    ConnectHost();
    // Keeps the new host beneath the view's other child widgets.
    host_->lower();
    host_->show();
    setFocusProxy(host_);
    if (hadFocus) host_->setFocus();
    if (!old) return;
    // It may be in the middle of the event that led here.
    old->disconnect(this);
    old->SetView(nullptr);
    old->SetLayers(nullptr);
    // Until it is deleted the old host is still a child, and a search by object name should not
    // find it.
    old->setObjectName({});
    old->hide();
    old->deleteLater();
}

void TCvnMap::ConnectHost() {
    const auto pass = [this](auto from, auto to) { connect(host_, from, this, to); };
    pass(&TMapHost::OnViewChanged, &TCvnMap::HostViewChanged);
    pass(&TMapHost::OnCoverageChange, &TCvnMap::OnCoverageChange);
    pass(&TMapHost::OnPaintAfter, &TCvnMap::OnPaintAfter);
    pass(&TMapHost::OnZoom, &TCvnMap::OnZoomChange);
    pass(&TMapHost::OnInfoChange, &TCvnMap::OnInfoChange);
    pass(&TMapHost::OnSoundingsUnitsChange, &TCvnMap::OnSoundingsUnitsChange);
    // Qt calls the slots in the order of connection, so listeners hear of the new units before the
    // redraw is asked for.
    pass(&TMapHost::OnSoundingsUnitsChange, &TCvnMap::Invalidate);
    pass(&TMapHost::OnDoCreateWP, &TCvnMap::OnDoCreateWP);
    pass(&TMapHost::OnDoPlotPoint, &TCvnMap::OnDoPlotPoint);
    pass(&TMapHost::OnRotationChanged, [this] { emit OnUpdateCompass(GetRotation()); });
    pass(&TMapHost::OnPathDrawn, [this](const TLatLongArray& points) {
        // A line that TakePath claims by returning true goes no further; otherwise it joins the
        // drawing in the current colour and width.
        if (TakePath && TakePath(points)) return;
        PathCreated({points, DrawLineColor.Get(), DrawLineWidth.Get()});
    });
}

void TCvnMap::HostViewChanged() {
    emit OnViewChanged();
    if (pointer_) {
        pointerStale_ = true;
        // The exchange returns the old flag, so three changes in a row queue a single retelling.
        if (!std::exchange(retellQueued_, true))
            QMetaObject::invokeMethod(
                this, [this] { RetellPointer(); }, Qt::QueuedConnection);
    }
    const TLatLong centre = GetCenter();
    // The new centre is stored even without a map; only the signal waits for one.
    if (std::exchange(midpoint_, centre) != centre && HasMap()) emit OnMidpointChanged(centre);
}

// Fresh news of the pointer clears the stale mark, so a retelling already queued finds nothing to
// do.
void TCvnMap::NotePointer(std::optional<TMapMouseEvent> pointer) {
    pointer_ = pointer;
    pointerStale_ = false;
}

void TCvnMap::RetellPointer() {
    // Cleared before the signal goes out, so that a listener that moves the view can queue another
    // retelling.
    retellQueued_ = false;
    if (!pointer_ || !std::exchange(pointerStale_, false)) return;
    const TMapProjection projection = Projection();
    if (!projection.IsOverPicture(pointer_->Point)) return;
    TMapMouseEvent event = *pointer_;
    // The keys and buttons held now: those of the last move may have been let go since.
    event.Button = Qt::NoButton;
    event.Buttons = QGuiApplication::mouseButtons();
    event.Modifiers = QGuiApplication::queryKeyboardModifiers();
    // The pointer kept its pixel while the map moved, so the position is worked out again from the
    // current projection.
    event.Position = projection.ToLatLon(event.Point).value_or(InvalidLatLong);
    event.OnMap = host_->IsOnMap(event.Position);
    ReportErrors([&] { emit OnMouseMove(event); });
}

TMapKind TCvnMap::MapKind() const {
    // The empty host is tested first, because the next line would call it raster or vector.
    if (HostAs<TEmptyHost>()) return TMapKind::None;
    return host_->IsRaster() ? TMapKind::Raster : TMapKind::Vector;
}

void TCvnMap::SetMapName(const QString& name) {
    // Holds until the next Install, which takes the name from the new host.
    mapName_ = name;
    emit OnInfoChange();
}

bool TCvnMap::IsPositionOnMap(const TLatLong& position) const {
    // When the profile names a chart file for the position, that name alone decides, whatever the
    // open map covers. Without one, a vector map counts as covering every position, and other
    // hosts are asked.
    if (const QString named = GetAppProfile().FindNearestChartFile(position); !named.isEmpty()) {
        return FileNameOf(GetMapFileName()).compare(named, Qt::CaseInsensitive) == 0;
    }
    return MapKind() == TMapKind::Vector || host_->IsOnMap(position);
}

bool TCvnMap::TellsPositions() const {
    // The view's middle may lie beyond the poles of a small world map, so the map's own middle is asked as well.
    const TMapProjection projection = Projection();
    const QPointF mapMiddle = projection.Plane()->Border().boundingRect().center();
    return !HasMap() || projection.ToLatLon(projection.Viewport().center()).has_value() ||
           projection.Plane()->ToLatLon(mapMiddle).has_value();
}

void TCvnMap::QueryFeaturesAt(const TLatLong& position) {
    TDashboardFrame* dashboard = host_->GetDashboardFrame();
    if (!dashboard) return host_->QueryFeaturesAt(position);
    // The dashboard needs the position before it is told to show the result.
    dashboard->SetQueryPosition(position);
    dashboard->ShowQueryResult();
}

TLatLong TCvnMap::ScreenToLatLon(const QPointF& point) const {
    // A point that shows no ground gives InvalidLatLong, so callers must test for it.
    return Projection().ToLatLon(point).value_or(InvalidLatLong);
}

std::optional<QPointF> TCvnMap::LatLonToMapXY(const TLatLong& position) const {
    // These coordinates belong to the host's native projection and must not be mixed with those of
    // ScreenToLatLon.
    return host_->NativeProjection().ToDevice(position);
}

TLatLong TCvnMap::MapXYToLatLon(const QPointF& mapPoint) const {
    return host_->NativeProjection().ToLatLon(mapPoint).value_or(InvalidLatLong);
}

double TCvnMap::BearingToScreenAngle(const TLatLong& position, double bearing) const {
    return HasMap() ? host_->NativeProjection().BearingToAngle(position, bearing) : bearing;
}

TLatLong TCvnMap::GetCenter() const {
    return HasMap() ? host_->GetCenter() : NoCentre;
}

int TCvnMap::GetVectorScale() const {
    return Round(host_->GetScale());
}

double TCvnMap::GetScreenScale() const {
    // Callers must allow for 0 before they divide by the scale.
    if (!HasMap()) return 0;
    // Measured across the centre of the window, as a ruler laid along the screen would: on an image in latitude and
    // longitude a pixel spans less ground east-west than north-south, and a vector map's own scale holds along the
    // meridian.
    return ComputeMapScale(*this, rect(), [this](const QPoint& pixel) { return ScreenToLatLon(pixel); });
}

void TCvnMap::SetAutoScale(bool on) {
    // Kept here as well, because OpenHost passes it to each later host.
    autoScale_ = on;
    host_->SetAutoScale(on);
}

void TCvnMap::SetOrientation(TCvnMapOrientation orientation, double upDirection) {
    orientation_ = orientation;
    upDirection_ = upDirection;
    host_->SetUpDirection(BearingAtTop());
}

std::optional<double> TCvnMap::BearingAtTop() const {
    // No value differs from 0: map-up asks for no bearing, north-up gives 0, and any other
    // orientation gives the direction last set, such as 90 for east at the top.
    if (orientation_ == CVN_MAP_UP) return {};
    return orientation_ == CVN_NORTH_UP ? 0 : upDirection_;
}

void TCvnMap::SetMouseMode(TMouseTool tool) {
    // Only the tool changes; the range limit in the same settings stays.
    tool_.Tool = tool;
    host_->SetMouseTool(tool_);
}

bool TCvnMap::SetCourseProjection(const TLatLong& start, const TLatLong& end) {
    course_.SetLine(start, end);
    if (!HasMap() || !IsValidLatLong(start) || !IsValidLatLong(end)) return false;
    const auto from = LatLonToScreen(start);
    const auto to = LatLonToScreen(end);
    // True when the ends lie at least half the window apart on either axis: in a window of 800 by
    // 600, 400 across or 300 down is enough. The line was stored above in any case.
    return from && to &&
           (2 * std::abs(to->x() - from->x()) >= width() || 2 * std::abs(to->y() - from->y()) >= height());
}

void TCvnMap::PathCreated(TCvnPath path) {
    emit OnPathCreate(paths_.Add(std::move(path)));
}

void TCvnMap::SavePathsToFile(const QString& path) const {
    SaveFile(path, WritePaths(paths_.All()));
}

int TCvnMap::LoadPathsFromFile(const QString& path) {
    if (!QFileInfo::exists(path)) return 0;
    // The file is read in full before the first path is added, so a failure in reading leaves the
    // drawing as it was. Loaded paths join those already there.
    std::vector<TCvnPath> loaded = ReadPaths(ReadWholeFile(path));
    for (TCvnPath& each : loaded) PathCreated(std::move(each));
    // Moving the paths out left the vector's length unchanged, so it still gives the count.
    return static_cast<int>(loaded.size());
}

void TCvnMap::resizeEvent(QResizeEvent*) {
    // The host is sized by hand to fill the view, and the new size may shift the centre, hence the
    // call below.
    host_->setGeometry(rect());
    HostViewChanged();
}

void TCvnMap::contextMenuEvent(QContextMenuEvent* event) {
    // The object is looked up only while a map is open; otherwise listeners get null.
    ReportErrors(
        [&] { emit OnContextMenu(event->pos(), HasMap() ? objects_.ObjectAt(event->pos(), Projection()) : nullptr); });
}
