/*
 * Keeps a map line for each route that the library reports, marks the picked point, and runs the
 * drawing of a new route. Mouse modes and menu items change the library, and its signals come back
 * here to update lines and marker. In draw mode a press with no form open starts a route; strokes
 * and double clicks then extend it. The form's buttons never remove the form themselves: they
 * change the library's drawn route, and `DrawingEnded` cleans up once the library reports that
 * there is none.
 */
#include "libraries/routes/ui/route_map_editor.h"

#include <QMenu>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "libraries/point_marker.h"
#include "libraries/routes/ui/route_dialogs.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "mapview/map_view.h"

namespace {

// The route mode last chosen, which `EnterRouteMode` goes back to; `DrawingEnded` resets it to
// drawing.
const TSetting<MapMode> RouteMode{"Map", "RouteMode", MapMode::RouteDraw};

/// How near to the picked point the map's menu must be opened to offer its deletion.
constexpr double ReachPixels = 12;

void CopyPoints(const TCvnRoute& route, TMapTrack& line) {
    std::vector<TMapTrackPoint> points;
    // The second value is true for the first point alone, as the vector is still empty when it is
    // evaluated.
    for (const TCvnRoutePoint& point : route.Points()) points.push_back({point.Location(), points.empty()});
    line.SetPoints(std::move(points));
}

bool AreClose(const TCvnMap& view, const TLatLong& first, const TLatLong& second) {
    // The distance is measured in pixels, so the reach is the same at any zoom. Offsets of 9 and 7
    // pixels (11.4) are close, 9 and 9 (12.7) are not. A position without a screen point is close
    // to nothing.
    const auto from = view.LatLonToScreen(first);
    const auto to = view.LatLonToScreen(second);
    return from && to && QLineF(*from, *to).length() <= ReachPixels;
}

}  // namespace

TRouteMapEditor::TRouteMapEditor(TRouteLibrary& library, TCvnRouteForm& window, TCvnMap& view, TMapModes& modes,
                                 TPointMarker& marker)
    : library_(library), window_(window), view_(view), modes_(modes), marker_(marker) {
    library.On(&TFolderTree::ItemAdded, this, [this](TCvnRoute& route) { AddRouteOverlay(route); });
    // Erasing the entry destroys the line, and with it the connections made in `AddRouteOverlay`,
    // for which it is the context object.
    library.On(&TFolderTree::ItemRemoving, this, [this](TCvnRoute& route) { lines_.erase(&route); });
    library.On(&TFolderTree::ItemChanged, this, [this](TCvnRoute& route) {
        // With nothing picked, the default pick's null route matches no real one, so changes to
        // other routes leave the marker alone.
        if (library_.Picked().value_or(TRoutePick()).Route == &route) ShowSelectedRoutePoint();
    });
    connect(&library, &TRouteLibrary::OnPointPicked, this, &TRouteMapEditor::ShowSelectedRoutePoint);
    connect(&library, &TRouteLibrary::DrawnRouteChanged, this, [this] {
        // `BeginDrawing` sets the drawn route before it creates the form, so the signal which that
        // sends is ignored here.
        if (form_ && !library_.DrawnRoute()) DrawingEnded();
    });
    AddModes();
}

TRouteMapEditor::~TRouteMapEditor() {
    // The form's parent is the map's window, so it would outlive the editor. Outside a drawing
    // this deletes null, which does nothing.
    delete form_;
}

TWaypointAt TRouteMapEditor::WaypointUnderPointer() const {
    // A click on a waypoint's icon or name, even under the marker of a point or any other object, is on it.
    return [this](const TLatLong& position) {
        const auto point = view_.LatLonToScreen(position);
        const auto isWaypoint = [](const TCvnMapObject& object) { return TWaypointMarkers::WaypointOf(&object); };
        return TWaypointMarkers::WaypointOf(
            point ? view_.MapObjects().ObjectAt(point->toPoint(), view_.Projection(), isWaypoint) : nullptr);
    };
}

void TRouteMapEditor::AddRouteOverlay(TCvnRoute& route) {
    // References to the elements of an `unordered_map` survive later insertions, so the
    // connections and the view may hold on to `line` until its entry is erased.
    TMapTrack& line = lines_[&route];
    line.SetNumberPoints(true);
    line.TakeLook(route);
    CopyPoints(route, line);
    connect(&route, &TCvnBaseLine::OnChange, &line, [&] { CopyPoints(route, line); });
    connect(&route, &TCvnBaseLine::OnStyleChange, &line, [&] { line.TakeLook(route); });
    view_.AddTrack(line, true);
}

void TRouteMapEditor::AddModes() {
    const auto fillMenu = [this](QMenu& menu, const TLatLong& position) { FillMenu(menu, position); };
    const auto begin = [this](const TMapMouseEvent&) {
        // Only the first press creates a route. The stroke or double click that follows finds
        // `form_` set, and further presses do nothing until the drawing has ended.
        if (!form_ && view_.HasMap()) BeginDrawing();
    };
    const auto stroke = [this](const TLatLongArray& line) {
        if (form_) library_.AddPolyline(line, WaypointUnderPointer());
    };
    const auto append = [this](const TMapMouseEvent& event) {
        if (form_) library_.AppendPointAt(event.Position, WaypointUnderPointer());
    };
    const auto pick = [this](const TMapMouseEvent& event) {
        if (IsValidLatLong(event.Position)) library_.PickNearestRoutePoint(event.Position);
    };
    modes_.Add(MapMode::RouteDraw, {.Tool = TMouseTool::Path,
                                    .Cursor = MapCursor::RouteDraw,
                                    .OnMouseDown = begin,
                                    .OnDblClick = append,
                                    .OnPath = stroke,
                                    .FillMenu = fillMenu});
    modes_.Add(MapMode::RouteEdit, {.Cursor = MapCursor::Route,
                                    .OnMouseUp = pick,
                                    .OnDblClick = [this](const TMapMouseEvent&) { ExplorePickedPoint(); },
                                    .FillMenu = fillMenu});
}

void TRouteMapEditor::EnterRouteMode() {
    // Any stored value other than `RouteEdit` leads to drawing.
    SetMode(RouteMode.Get() == MapMode::RouteEdit ? MapMode::RouteEdit : MapMode::RouteDraw);
}

bool TRouteMapEditor::InRouteMode() const {
    return modes_.Current() == MapMode::RouteDraw || modes_.Current() == MapMode::RouteEdit;
}

// Every change between the two modes made here goes through this method, which keeps the setting,
// the map and an open form in step.
void TRouteMapEditor::SetMode(MapMode mode) {
    const bool editing = mode == MapMode::RouteEdit;
    RouteMode.Set(mode);
    modes_.SetMode(mode);
    if (form_) form_->ShowEditing(editing);
    // The marker would take the clicks that land on it.
    if (!editing) library_.Pick({});
}

void TRouteMapEditor::FillMenu(QMenu& menu, const TLatLong& position) {
    const auto add = [&menu](const QString& objectName, const QString& caption, std::function<void()> run) {
        menu.addAction(MakeAction(&menu, objectName, caption, {}, std::move(run)));
        return menu.actions().back();
    };
    const bool editing = modes_.Current() == MapMode::RouteEdit;
    // Deletion is offered only in edit mode and when the menu opens near the picked point, so a
    // point picked elsewhere on the map is not deleted by mistake.
    if (const auto picked = library_.Picked();
        editing && picked && AreClose(view_, position, picked->Point().Location())) {
        add("DeleteRoutePoint", Translate("G04990", "Delete Point"), [this] { library_.DeletePickedPoint(); });
        menu.addSeparator();
    }
    QAction* draw =
        add("DrawRoute", Translate("DrawRoute.DrawItem", "&Draw Route"), [this] { SetMode(MapMode::RouteDraw); });
    QAction* edit =
        add("EditRoute", Translate("DrawRoute.EditItem", "&Edit Route"), [this] { SetMode(MapMode::RouteEdit); });
    draw->setCheckable(true);
    edit->setCheckable(true);
    (editing ? edit : draw)->setChecked(true);
}

void TRouteMapEditor::ShowSelectedRoutePoint() {
    const auto picked = library_.Picked();
    // With no pick, or with a point whose position is not valid, the marker is hidden instead.
    if (!picked || !IsValidLatLong(picked->Point().Location())) return marker_.Hide(this);
    const auto move = [this](const TLatLong& position) { library_.MovePickedPoint(position, WaypointUnderPointer()); };
    marker_.Show(this, picked->Point().Location(), move, [this] { ExplorePickedPoint(); });
}

void TRouteMapEditor::ExplorePickedPoint() {
    if (const auto picked = library_.Picked()) window_.ShowRouteExplorer(*picked->Route);
}

void TRouteMapEditor::BeginDrawing() {
    // Only what lies below the root is saved.
    if (!library_.RootFolder().Contains(*library_.CurrentFolder())) library_.SelectRootFolder();
    // The route exists in the library from the first press on, not just once it is saved;
    // cancelling therefore has to delete it.
    TCvnRoute& route = library_.NewRouteInSelectedFolder();
    window_.SelectRoute(route);
    library_.SetDrawnRoute(&route);
    // Drawing and editing both stay available, so points can be corrected before the route is
    // finished.
    modes_.LockDrawing({MapMode::RouteDraw, MapMode::RouteEdit});

    form_ = new TFinishRouteForm(route, view_.window());
    connect(form_, &TFinishLineForm::OnDone, this, &TRouteMapEditor::SaveDrawnRoute);
    connect(form_, &TFinishLineForm::OnCancel, this, [this] { library_.DeleteRoute(library_.DrawnRoute()); });
    // Closing keeps the route under the name it already has; unlike `SaveDrawnRoute`, it does not
    // read the name typed in the form.
    connect(form_, &TFinishLineForm::OnClose, this, [this] { library_.SetDrawnRoute(nullptr); });
    connect(form_, &TFinishLineForm::OnDraw, this, [this] { SetMode(MapMode::RouteDraw); });
    connect(form_, &TFinishLineForm::OnEdit, this, [this] { SetMode(MapMode::RouteEdit); });
    form_->ShowOver(view_);
    window_.SetLocked(true, form_);
    connect(&route, &TCvnBaseLine::OnChange, form_, [this, &route] {
        const auto last =
            route.Count() > 0 ? view_.LatLonToScreen(route.GetPoint(route.Count() - 1).Location()) : std::nullopt;
        if (last) form_->KeepAwayFrom(view_, last->toPoint());
    });
}

void TRouteMapEditor::SaveDrawnRoute() {
    try {
        // When the rename fails, Yes ends the drawing with the default name kept, while any other
        // answer returns with the form still open for another name.
        library_.RenameRoute(*library_.DrawnRoute(), form_->LineName());
    } catch (const ECorvane&) {
        const QString question = Translate("G00280", "A route with this name already exists.\nUse default route name?");
        if (ShowMessageBox(question, MessageKind::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    library_.SetDrawnRoute(nullptr);
}

void TRouteMapEditor::DrawingEnded() {
    // Cut off first, so that nothing the form emits while it is hidden starts a second ending.
    form_->disconnect(this);
    form_->hide();
    // One of the form's own signals may have led here, so it is deleted later, from the event
    // loop. `form_` becomes null at once, which lets the next press begin a new route.
    std::exchange(form_, nullptr)->deleteLater();
    modes_.UnlockDrawing();
    RouteMode.Set(MapMode::RouteDraw);
    // The setting was just reset, so a drawing that ended in edit mode returns to draw mode. If
    // the map is in some other mode, that one stays.
    if (InRouteMode()) EnterRouteMode();
}
