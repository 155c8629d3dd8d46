/*
 * Routes the view's mouse events to the handlers of the mode in force, and gives the view that
 * mode's tool, cursor and active layers. Features register behaviours through Add, and SetMode
 * records a choice. The zoom mode must be added before anything else, because Current falls back
 * to it and Behaviour looks it up without a check.
 */
#include "mapview/map_modes.h"

#include <QMenu>

#include "core/ui/message_box.h"
#include "mapview/map_view.h"
#include "platform/settings.h"

namespace {

const TSetting<MapMode> StoredMode{"Map", "Mode", MapMode::Zoom};

/// A shorter drag is a click.
constexpr int ZoomBoxPixels = 10;

constexpr MapMode MakingModes[] = {MapMode::Waypoint,  MapMode::RouteDraw,     MapMode::RouteEdit, MapMode::TrackEdit,
                                   MapMode::TrackDraw, MapMode::PhotoWaypoint, MapMode::Draw};

}  // namespace

TMapModes::TMapModes(TCvnMap& view) : view_(view), chosen_(StoredMode.Get()) {
    AddZoomMode();
    Add(MapMode::Grab, {.Tool = TMouseTool::Grab, .Cursor = MapCursor::GrabOpen});

    Forward(&TCvnMap::OnMouseDown, &TMapModeBehaviour::OnMouseDown);
    Forward(&TCvnMap::OnMouseMove, &TMapModeBehaviour::OnMouseMove);
    Forward(&TCvnMap::OnMouseUp, &TMapModeBehaviour::OnMouseUp);
    Forward(&TCvnMap::OnClick, &TMapModeBehaviour::OnClick);
    Forward(&TCvnMap::OnDblClick, &TMapModeBehaviour::OnDblClick);
    // Should the view outlive this object, the QPointer reads null and the line is declined, so
    // the view adds it to its own paths.
    view_.TakePath = [modes = QPointer(this)](const TLatLongArray& points) {
        if (!modes || !modes->Behaviour().OnPath) return false;
        modes->Behaviour().OnPath(points);
        return true;
    };
}

void TMapModes::Forward(void (TCvnMap::*signal)(const TMapMouseEvent&),
                        TMapModeBehaviour::TMouseHandler TMapModeBehaviour::*to) {
    connect(&view_, signal, this, [this, to](const TMapMouseEvent& event) {
        // The handler is looked up at each event, so connections made once in the constructor
        // follow every change of mode.
        const auto& handler = Behaviour().*to;
        if (handler && (event.Button == Qt::LeftButton || event.Button == Qt::NoButton)) {
            ReportErrors([&] { handler(event); });
        }
    });
}

void TMapModes::AddZoomMode() {
    const auto release = [this](const TMapMouseEvent& event) {
        if (event.Position == InvalidLatLong || zoomPress_.Position == InvalidLatLong) return;
        // The length adds both axes: 6 across and 4 down make 10, still a click, while 6 and 5
        // make a box.
        if ((event.Point - zoomPress_.Point).manhattanLength() > ZoomBoxPixels) {
            view_.ZoomToBox(zoomPress_.Position, event.Position);
        } else {
            view_.CenterOn(event.Position);
        }
    };
    Add(MapMode::Zoom, {.Tool = TMouseTool::RubberRect,
                        .Cursor = MapCursor::Zoom,
                        .OnMouseDown = [this](const TMapMouseEvent& event) { zoomPress_ = event; },
                        .OnMouseUp = release});
}

void TMapModes::Add(MapMode mode, TMapModeBehaviour behaviour) {
    modes_[mode] = std::move(behaviour);
    // A stored mode may be registered late; until then zoom was in force, and this call brings the
    // stored one into effect.
    if (mode == Current()) ApplyMapMode();
}

void TMapModes::KeepLayersActive(std::uint32_t layerBits, std::initializer_list<MapMode> modes) {
    // Bits add up over calls, so several features can keep their layers active in one mode.
    for (const MapMode mode : modes) keptLayers_[mode] |= layerBits;
    ApplyMapMode();
}

MapMode TMapModes::Current() const {
    return modes_.contains(chosen_) ? chosen_ : MapMode::Zoom;
}

void TMapModes::SetMode(MapMode mode) {
    // Choosing the same mode again still stores and applies it; only the signal is held back.
    const bool changed = std::exchange(chosen_, mode) != mode;
    StoredMode.Set(mode);
    ApplyMapMode();
    if (changed) emit ModeChanged();
}

void TMapModes::ApplyMapMode() {
    const TMapModeBehaviour& behaviour = Behaviour();
    view_.SetMouseMode(behaviour.Tool);
    view_.setCursor(behaviour.Cursor ? ToolCursor(*behaviour.Cursor) : QCursor(Qt::ArrowCursor));
    const auto kept = keptLayers_.find(Current());
    view_.SetLayerMask(behaviour.ActiveLayers | (kept == keptLayers_.end() ? 0 : kept->second));
}

bool TMapModes::CanChoose(MapMode mode) const {
    // The lock concerns only the modes listed in MakingModes: with RouteDraw alone allowed,
    // Waypoint is refused but Grab is not.
    return !allowed_ || std::ranges::count(MakingModes, mode) == 0 || std::ranges::count(*allowed_, mode) > 0;
}

void TMapModes::FillMenu(QMenu& menu, const QPoint& point, TCvnMapObject* object) {
    const TLatLong position = view_.ScreenToLatLon(point);
    if (Behaviour().FillMenu) Behaviour().FillMenu(menu, position);
    menu.addSeparator();
    emit FillingMenu(menu, position, object);
    menu.addSeparator();
}
