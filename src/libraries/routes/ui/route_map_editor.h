#pragma once

#include <QObject>

#include <unordered_map>

#include "libraries/routes/route_library.h"
#include "mapview/map_modes.h"
#include "mapview/tracks/map_track.h"

class TCvnRoute;
class TCvnRouteForm;
class TFinishRouteForm;
class TPointMarker;

/// Shows the library's routes on the map, and adds the mouse modes that draw and edit them.
class TRouteMapEditor : public QObject {
public:
    TRouteMapEditor(TRouteLibrary& library, TCvnRouteForm& window, TCvnMap& view, TMapModes& modes,
                    TPointMarker& marker);
    ~TRouteMapEditor() override;

    /// Draws or edits, whichever was done last.
    void EnterRouteMode();
    bool InRouteMode() const;

private:
    TWaypointAt WaypointUnderPointer() const;
    void AddRouteOverlay(TCvnRoute& route);
    void AddModes();
    void SetMode(MapMode mode);
    void FillMenu(QMenu& menu, const TLatLong& position);
    void ShowSelectedRoutePoint();
    void ExplorePickedPoint();
    void BeginDrawing();
    void SaveDrawnRoute();
    void DrawingEnded();

    TRouteLibrary& library_;
    TCvnRouteForm& window_;
    TCvnMap& view_;
    TMapModes& modes_;
    TPointMarker& marker_;
    std::unordered_map<const TCvnRoute*, TMapTrack> lines_;
    /// Null unless a route is being drawn.
    TFinishRouteForm* form_ = nullptr;
};
