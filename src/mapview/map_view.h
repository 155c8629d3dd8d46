#pragma once

#include "mapview/host/map_host.h"
#include "mapview/objects/object_layer.h"
#include "mapview/paths/path_layer.h"
#include "mapview/paths/view_marks.h"

class TMapKinds;

enum class TMapKind { None, Raster, Vector };

/// The numbers are stored.
enum TCvnMapOrientation { CVN_MAP_UP, CVN_NORTH_UP, CVN_COURSE_UP, CVN_ROUTE_UP, CVN_OTHER_UP };

/// The map view: one map at a time, of any kind, under objects, tracks, paths and layers that outlive it. Everything
/// may be called with no map open. What is not repeated here is asked of `Host()`.
class TCvnMap : public QWidget {
    Q_OBJECT
public:
    /// A view that is never shown serves as a holder from which a map is exported.
    explicit TCvnMap(const TMapKinds& kinds, QWidget* parent = nullptr);
    ~TCvnMap() override;

    const TMapKinds& Kinds() const { return kinds_; }

    // Opening. A failure throws and leaves the open map as it was, with no signal sent.

    void OpenMap(const TMapSource& source);
    /// A file or a pseudo path. A folder opens nothing.
    void OpenFile(const QString& path) { OpenMap({.Path = path}); }
    /// Does nothing when an equal record is open.
    void OpenMapRecord(const TCvnMapInfo& record);
    /// An invalid position, or a scale of 0 or less, leaves that choice to the map.
    void OpenMapRecordAt(const TCvnMapInfo& record, const TLatLong& position, double targetScale);
    /// Puts a host that the caller made in place, for kinds that are chosen rather than named.
    void OpenHost(std::unique_ptr<TMapHost> host, const TMapSource& source = {});
    /// Reads a raster map again, and renders a vector map again.
    void RefreshMap();
    /// Sends the signals of a change of type.
    void CloseMap();

    // The open map

    TMapKind MapKind() const;
    bool HasMap() const { return MapKind() != TMapKind::None; }
    /// With no map open, a host that shows nothing and gives neutral answers. Do not keep it across `OnMapChange`.
    TMapHost& Host() const { return *host_; }
    /// For the host: the pointer's last move over the map, with its buttons and keys; none once it has left.
    void NotePointer(std::optional<TMapMouseEvent> pointer);
    /// The host when it is of that kind, else null: `if (auto* chart = view.HostAs<TCvnS57Map>())`.
    template <class Kind>
    Kind* HostAs() const {
        return dynamic_cast<Kind*>(host_);
    }

    const QString& MapName() const { return mapName_; }
    void SetMapName(const QString& name);
    QString GetMapFileName() const { return host_->GetMapFileName(); }
    const TCvnMapInfo* GetMapRecord() const { return host_->GetMapRecord(); }
    const TDatum& GetDatum() const { return host_->GetDatum(); }
    /// Inside the border of a raster map; anywhere on a vector map; or on the map that the edition names for it.
    bool IsPositionOnMap(const TLatLong& position) const;
    /// False for a map that was opened without any calibration, which can tell no position.
    bool TellsPositions() const;
    /// Through the map's dashboard when it has one.
    void QueryFeaturesAt(const TLatLong& position);

    // Where things are

    /// Positions to window pixels. With no map, x is the longitude and y the latitude.
    TMapProjection Projection() const { return host_->Projection(); }
    /// `InvalidLatLong` where there is none.
    TLatLong ScreenToLatLon(const QPointF& point) const;
    std::optional<QPointF> LatLonToScreen(const TLatLong& position) const { return Projection().ToDevice(position); }
    /// Map coordinates: see `TMapHost::NativeProjection`.
    std::optional<QPointF> LatLonToMapXY(const TLatLong& position) const;
    TLatLong MapXYToLatLon(const QPointF& mapPoint) const;
    /// Degrees clockwise from the top of the window.
    double BearingToScreenAngle(const TLatLong& position, double bearing) const;
    /// Latitude and longitude are -181 with no map.
    TLatLong GetCenter() const;
    TLatLongBox GetMapBounds() const { return host_->GetMapBounds(); }
    double GetMetresPerPixel() const { return host_->GetMetresPerPixel(); }

    // Moving the view

    void CenterOn(const TLatLong& position) { host_->CenterOn(position); }
    void KeepPositionInView(const TLatLong& position) { host_->KeepPositionInView(position, {}); }
    void KeepPositionInViewAhead(const TLatLong& position, double heading) {
        host_->KeepPositionInView(position, heading);
    }
    void Pan(TPanDirection direction, TPanStep step) { host_->Pan(direction, step); }
    void ZoomIn() { host_->ZoomIn(); }
    void ZoomOut() { host_->ZoomOut(); }
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) { host_->ZoomToArea(corner1, corner2); }
    void ZoomToBox(const TLatLong& corner1, const TLatLong& corner2) { host_->ZoomToBox(corner1, corner2); }
    void ShowWholeMap() { host_->ShowWholeMap(); }
    double GetZoom() const { return host_->GetZoom(); }
    void SetZoom(double factor) { host_->SetZoom(factor); }
    /// 0 unless a vector map is open.
    int GetVectorScale() const;
    /// The scale denominator on the screen at the centre of the window, of any kind of map, at the screen's own pixels
    /// to the inch; 0 with no map or where the centre has no position.
    double GetScreenScale() const;
    void SetVectorScale(double denominator) { host_->SetScale(denominator); }
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool on);

    TCvnMapOrientation Orientation() const { return orientation_; }
    /// Holds for later maps too. `upDirection` is the true bearing to show at the top; it counts for neither
    /// `CVN_MAP_UP` nor `CVN_NORTH_UP`.
    void SetOrientation(TCvnMapOrientation orientation, double upDirection = 0);
    /// Where north is, in degrees clockwise from the top of the window.
    double GetRotation() const { return host_->GetCompassRotation(); }

    // The mouse. The pointer's shape is the widget's `setCursor`.

    void SetMouseMode(TMouseTool tool);

    // Painting

    TLayerStack& Layers() { return layers_; }
    /// Renders the map anew. Objects, tracks and layers that change need no such call.
    void Invalidate() { host_->Redraw(); }
    /// The map with its layers, for any projection derived from `Projection` or the host's `NativeProjection`; on a
    /// snapshot (`TMapMedium::Export`) with those that it carries.
    void Render(QPainter& painter, const TMapProjection& projection);
    /// A raster map's selection or whole image, or a vector map's view, as a snapshot. Null with no map.
    QImage RenderForCopy();
    void CopyToClipboard();

    // Objects

    TCvnMapObject& AddMapObject(std::uint32_t layerBits) { return objects_.Add(layerBits); }
    void DeleteMapObject(const TCvnMapObject* object) { objects_.Delete(object); }
    void SetLayerMask(std::uint32_t mask) { objects_.SetLayerMask(mask); }
    TObjectLayer& MapObjects() { return objects_; }

    // Tracks and routes

    void AddTrack(TMapTrack& track, bool first = false) { tracks_.Add(track, first); }
    void RemoveTrack(TMapTrack& track) { tracks_.Remove(track); }
    TTrackLayer& TrackOverlays() { return tracks_; }

    /// Gives whether the line spans half the view's width or height. An invalid end takes it away.
    bool SetCourseProjection(const TLatLong& start, const TLatLong& end);
    /// For its colour and its switch.
    TCourseLayer& CourseProjection() { return course_; }

    // The drawing

    /// Is offered each line of the path tool; one that it takes does not join the drawing.
    std::function<bool(const TLatLongArray& points)> TakePath;
    TPathLayer& Paths() { return paths_; }
    void ClearPaths() { paths_.Clear(); }
    void SavePathsToFile(const QString& path) const;
    /// Adds the file's paths, each with `OnPathCreate`, and gives their number. A missing file has none.
    int LoadPathsFromFile(const QString& path);

    // The selected area

    bool HasSelection() const { return selection_.HasSelection(); }
    /// 0 or 1; throws for any other index.
    TLatLong GetSelectionCorner(int index) const;
    /// Equal corners clear it.
    void SetSelection(const TLatLong& corner1, const TLatLong& corner2);
    void SetSelectionAround(std::span<const TLatLong> points, const TLatLong& corner1, const TLatLong& corner2,
                            bool withCorners);
    /// In map coordinates, its edges in order; nothing without a selection that has both width and height.
    std::optional<QRect> SelectionRect() const;
    void ZoomToSelection();

signals:
    // Not sent for a press that an active object or a layer takes.
    void OnMouseDown(const TMapMouseEvent& event);
    void OnMouseMove(const TMapMouseEvent& event);
    void OnMouseUp(const TMapMouseEvent& event);
    void OnClick(const TMapMouseEvent& event);
    void OnDblClick(const TMapMouseEvent& event);
    /// The user asks for the menu at a window point. `object` is the one there, active or not, or null.
    void OnContextMenu(const QPoint& point, TCvnMapObject* object);
    /// A path joined the drawing. A receiver may remove it, so take a copy before doing so.
    void OnPathCreate(const TCvnPath& path);

    /// The old map is about to go. With `OnMapTypeChanged` it is not sent between two raster maps.
    void OnMapTypeChanging();
    void OnMapTypeChanged();
    void OnMapChange();
    /// The map's name or information text changed.
    void OnInfoChange();
    void OnSoundingsUnitsChange();

    /// The view was moved, zoomed, turned or resized.
    void OnViewChanged();
    void OnMidpointChanged(const TLatLong& centre);
    void OnZoomChange();
    void OnUpdateCompass(double north);
    /// The map was rendered for another area.
    void OnCoverageChange();
    void OnPaintAfter();

    void OnDoCreateWP(const TLatLong& position);
    void OnDoPlotPoint(const TLatLong& position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Install(std::unique_ptr<TMapHost> host);
    void Replace(std::unique_ptr<TMapHost> host);
    void ConnectHost();
    std::optional<double> BearingAtTop() const;
    void PathCreated(TCvnPath path);
    void HostViewChanged();
    /// What lies under a still pointer changes with the view: those who follow the pointer hear of it once, after the
    /// view has settled.
    void RetellPointer();

    const TMapKinds& kinds_;
    TLayerStack layers_;
    TPathLayer paths_;
    TTrackLayer tracks_;
    TCourseLayer course_;
    TSelectionLayer selection_;
    TObjectLayer objects_;
    /// A child widget; never null.
    TMapHost* host_ = nullptr;
    QString mapName_;
    TMouseToolSettings tool_;
    TCvnMapOrientation orientation_ = CVN_MAP_UP;
    double upDirection_ = 0;
    bool autoScale_ = false;
    TLatLong midpoint_ = InvalidLatLong;
    std::optional<TMapMouseEvent> pointer_;
    /// The view changed since the pointer was last told of.
    bool pointerStale_ = false;
    bool retellQueued_ = false;
};
