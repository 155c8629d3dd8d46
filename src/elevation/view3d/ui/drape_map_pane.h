#pragma once

#include <QWidget>

#include "elevation/view3d/flat_pane.h"
#include "elevation/view3d/terrain_scene.h"

class TCvnMap;
class TCvnMapInfo;
class TMapKinds;

/// The 3D window's own view of the raster map that it drapes: the whole map, to scroll and zoom, with the camera drawn
/// where it stands and turned by its heading. While dragging is on, the left button drags the view about; a double
/// click carries the camera to the view's centre.
class TDrapeMapPane : public QWidget {
public:
    TDrapeMapPane(const TMapKinds& kinds, TTerrainScene& scene, QWidget* parent);
    ~TDrapeMapPane() override;

    TCvnMap& View() const { return *view_; }
    /// Opens the map of the record, or the file when there is none, centred on `centre`. Throws ECorvane.
    void Open(const TCvnMapInfo* record, const QString& fileName, const TLatLong& centre);
    /// "Display Camera Location".
    void ShowMarker(bool on);
    void SetDragging(bool on);
    /// "Track 3D Position": the view centres on the camera after each of its moves.
    void FollowCamera(bool on);
    /// The camera to the view's centre, at the same height above the ground.
    void FollowMapCentre();
    /// Where the camera's marker stands in the view, and its turn in degrees clockwise from the view's up; none while
    /// it is not shown.
    std::optional<std::pair<QPointF, double>> Marker() const;

private:
    class TCameraLayer;

    void CameraMoved();

    TTerrainScene& scene_;
    TCvnMap* view_;
    std::unique_ptr<TCameraLayer> camera_;
    bool dragging_ = true;
    bool following_ = true;
    /// While the pane itself moves the view or the camera, so that neither answers the other.
    bool moving_ = false;
};
