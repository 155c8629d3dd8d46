#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <optional>

#include "core/ui/tool_cursors.h"
#include "mapview/host/mouse_tool.h"

class QMenu;
class TCvnMap;
class TCvnMapObject;
Q_MOC_INCLUDE(<QMenu>)
Q_MOC_INCLUDE("mapview/objects/map_object.h")

/// What the mouse does on the map. The numbers are stored.
enum class MapMode {
    Zoom = 0,
    Grab = 1,
    Distance = 2,
    Waypoint = 3,
    RouteDraw = 4,
    RouteEdit = 6,
    TrackEdit = 7,
    TrackDraw = 8,
    PhotoWaypoint = 13,
    Draw = 14,
    Pointer = 17,
    Query = 18,
    Select = 19,
};

/// All of it is optional. The handlers run only while the mode is current, and hear of the left button only.
struct TMapModeBehaviour {
    using TMouseHandler = std::function<void(const TMapMouseEvent& event)>;

    TMouseTool Tool = TMouseTool::None;
    /// The arrow when there is none.
    std::optional<MapCursor> Cursor = {};
    /// The layer bits of the map objects that answer the mouse.
    std::uint32_t ActiveLayers = 0;
    TMouseHandler OnMouseDown = {};
    /// With or without a button.
    TMouseHandler OnMouseMove = {};
    TMouseHandler OnMouseUp = {};
    /// After `OnMouseUp`, when the pointer stayed in place.
    TMouseHandler OnClick = {};
    TMouseHandler OnDblClick = {};
    /// Takes the line of `TMouseTool::Path`, which then does not join the user's drawing. A click gives a line too.
    std::function<void(const TLatLongArray& points)> OnPath = {};
    /// Adds the mode's items at the top of the map's menu; make them children of `menu`.
    std::function<void(QMenu& menu, const TLatLong& position)> FillMenu = {};
};

/// The mouse modes that the features add, and the one in force, which is remembered for the next run.
class TMapModes : public QObject {
    Q_OBJECT
public:
    /// Starts with the zoom and the grab mode.
    explicit TMapModes(TCvnMap& view);

    void Add(MapMode mode, TMapModeBehaviour behaviour);
    /// For map objects that answer the mouse in these modes as well as in their own; in any other mode a press on
    /// them goes to the map, so that the hand only moves the view and the zoom only zooms.
    void KeepLayersActive(std::uint32_t layerBits, std::initializer_list<MapMode> modes);
    /// The zoom mode while the chosen one has not been added.
    MapMode Current() const;
    void SetMode(MapMode mode);
    /// Gives the view the tool, the pointer and the active layers of the current mode.
    void ApplyMapMode();

    /// While a route or track is being drawn: of the modes that make something, only these can be chosen.
    void LockDrawing(std::vector<MapMode> allowed) { allowed_ = std::move(allowed); }
    void UnlockDrawing() { allowed_.reset(); }
    /// The condition of a mode's command.
    bool CanChoose(MapMode mode) const;

    /// The current mode's items, and then those of `FillingMenu`.
    void FillMenu(QMenu& menu, const QPoint& point, TCvnMapObject* object);

signals:
    void ModeChanged();
    /// For items that are offered in every mode. `object` is the one under the pointer, or null.
    void FillingMenu(QMenu& menu, const TLatLong& position, TCvnMapObject* object);

private:
    const TMapModeBehaviour& Behaviour() const { return modes_.at(Current()); }
    void Forward(void (TCvnMap::*signal)(const TMapMouseEvent&),
                 TMapModeBehaviour::TMouseHandler TMapModeBehaviour::*to);
    void AddZoomMode();

    TCvnMap& view_;
    std::map<MapMode, TMapModeBehaviour> modes_;
    MapMode chosen_;
    std::map<MapMode, std::uint32_t> keptLayers_;
    std::optional<std::vector<MapMode>> allowed_;
    TMapMouseEvent zoomPress_;
};
