#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "mapview/host/mouse_tool.h"
#include "mapview/paint/vector_buffer.h"
#include "platform/clock.h"

class QMenu;
class TCvnMap;
class TCvnMapInfo;
class TDatum;

/// What to open. A kind reads the fields that it knows.
struct TMapSource {
    /// A file, or a pseudo path such as "WORLDMAP:".
    QString Path = {};
    /// Valid only during `Open`: copy it.
    const TCvnMapInfo* Record = nullptr;
    /// The files of a map that is made of several.
    QStringList Cells = {};
    /// The text of a chart collection.
    QString Collection = {};
    /// What to show first, in place of the record's remembered centre.
    std::optional<TLatLong> Position = {};
    /// The scale denominator to show it at; 0 leaves that to the map.
    double TargetScale = 0;
    /// A record with animation frames shows its first, and not its own file.
    bool FirstFrame = false;
};

enum class TPanDirection { North, South, West, East };
enum class TPanStep { Step, HalfPage, Page };

/// What a map for the handheld organiser shows of a selection on a vector map.
enum class THandheldPicture {
    /// The whole view, whatever is selected, in a picture of the window's size.
    View,
    /// The selected area, in a picture of the window's size.
    AreaInWindowSize,
    /// The selected area as the kind draws any area, on a grid of latitude and longitude at the window's scale.
    Area,
};

/// What `GetDepthAt` gives where the map knows none.
inline constexpr double NoDepth = -10'000'000;

/// The widget of one open map, raster or vector. It has all that the kinds share: the kept picture of the map, layers,
/// night colours, mouse tools, wheel and keys, panning and keeping a position in view. A kind says where the map lies
/// (`Projection`), draws it (`PaintMap`), moves it (`PanBy`, zoom, rotation), and calls `ViewChanged` when it has.
/// Each map gets a new host. Child widgets, such as scroll bars, lie outside the projection's viewport.
class TMapHost : public QWidget {
    Q_OBJECT
public:
    explicit TMapHost(QWidget* parent = nullptr);
    ~TMapHost() override;

    /// Called once, when the widget has its size, its up direction and its auto-scale switch but is not yet shown.
    /// Throws on failure, or ECancelled; the view then keeps the map that it has.
    virtual void Open(const TMapSource& source) = 0;

    // Geometry

    /// Positions to window pixels, as of now.
    virtual TMapProjection Projection() const = 0;
    /// Positions to map coordinates. For a raster map: the pixels of the rotated image at 100 %, with all of that image
    /// as the viewport. For the others: window pixels.
    virtual TMapProjection NativeProjection() const { return Projection(); }
    /// Draws the bare map over the viewport of any projection of this map's plane: the window's, an overview's, a
    /// page's. Use day colours unless `HasOwnNightColors`.
    virtual void PaintMap(QPainter& painter, const TMapProjection& projection) = 0;
    /// The same onto a picture for the screen, in the colours of the display mode.
    void RenderMap(QImage& picture, const TMapProjection& projection);
    virtual bool IsRaster() const { return false; }
    /// Printed as a scanned map is: its pixels in bands, with the dialog and the labelled grid of scanned maps.
    virtual bool PrintsAsImage() const { return IsRaster(); }
    /// Draws itself on a page at a chosen scale, after "Print Options". Any other vector map is printed at once as a
    /// quick picture of the window.
    virtual bool PrintsOnPage() const { return false; }
    /// A chart of a chart card, whose page printout keeps twice the room below the map for the card's credit.
    virtual bool IsChartCardChart() const { return false; }
    /// Whether a map that `PrintsOnPage` may also be printed as a quick picture of the window ("Draft Quality").
    virtual bool PrintsDrafts() const { return true; }
    /// A vector map whose picture has more colours than charts and street maps use, and which an export keeps.
    virtual bool ExportsInTrueColour() const { return false; }
    /// What a map for the handheld organiser shows of a selection on this kind of vector map.
    virtual THandheldPicture HandheldPicture() const { return THandheldPicture::View; }
    /// What a print job of a map that is not a scanned map is named after, when not after how it prints.
    virtual QString GetPrintJobName() const { return {}; }
    /// What the top-left corner of a printout names: the map's file, or the pseudo path of a map that has none.
    virtual QString GetPrintFileName() const { return GetMapFileName(); }
    virtual bool IsOnMap(const TLatLong& position) const { return Projection().IsOnMap(position); }
    /// Asked, in every frame, for each object that lies in view and inside the border.
    virtual bool ShowsObjectAt(const TLatLong& /*position*/) const { return true; }
    /// The area that is shown.
    virtual TLatLongBox GetMapBounds() const { return Projection().VisibleBox(); }
    TLatLong GetCenter() const;
    /// A position just outside the border, by which the neighbouring map is found; only raster maps have one.
    virtual std::optional<TLatLong> GetPointBeyondMap(TPanDirection /*side*/) const { return {}; }

    // Panning

    /// Moves the view right and down over the map by window pixels, as far as it can go.
    virtual void PanBy(const QPointF& pixels) = 0;
    /// Towards an edge of the window, whatever the rotation.
    virtual void Pan(TPanDirection direction, TPanStep step);
    /// Does nothing for a position outside the border.
    virtual void CenterOn(const TLatLong& position);
    /// Shows the position at a window point.
    void CenterOnAt(const QPointF& point, const TLatLong& position);
    /// Centres the position once it leaves the keep-in box. Only vector maps look ahead along the heading.
    virtual void KeepPositionInView(const TLatLong& position, std::optional<double> heading);
    void BeginDragPan(const QPoint& point);
    /// `offset` is how far the view has moved right and down since `BeginDragPan`; without that call, from now.
    void DragPan(const QPoint& offset);
    virtual void EndDragPan();

    // Zoom. Each keeps the centre, and a change emits `OnZoom`.

    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    /// The next level of a map that has levels of detail.
    virtual void ScaleUp() { ZoomIn(); }
    /// Whether `ScaleUp` would show more detail; a map of fixed levels stops at its finest.
    virtual bool CanScaleUp() const { return true; }
    virtual void ScaleDown() { ZoomOut(); }
    /// Any two opposite corners.
    virtual void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) = 0;
    /// A box that the user dragged on the map. A map that zooms by fixed steps goes at least one step in, even where
    /// the box then no longer fits.
    virtual void ZoomToBox(const TLatLong& corner1, const TLatLong& corner2) { ZoomToArea(corner1, corner2); }
    virtual void ShowWholeMap() = 0;
    /// Raster maps: 1 is 100 %.
    virtual double GetZoom() const { return 1; }
    virtual void SetZoom(double /*factor*/) {}
    /// Vector maps: the denominator.
    virtual double GetScale() const { return 0; }
    virtual void SetScale(double /*denominator*/) {}
    /// Of an image pixel on a raster map, else of a window pixel.
    virtual double GetMetresPerPixel() const { return NativeProjection().MetresPerPixel(); }
    virtual void SetAutoScale(bool /*on*/) {}
    /// The scale denominator at which the 3D view drapes the map; none drapes it as the view shows it.
    virtual std::optional<double> TextureScale() const { return std::nullopt; }

    // Rotation

    /// Turns the map about the centre so that this true bearing points up; nothing means the map's own top. A change
    /// emits `OnRotationChanged`.
    virtual void SetUpDirection(std::optional<double> /*bearing*/) {}
    /// Where north is, in degrees clockwise from the top of the window.
    virtual double GetCompassRotation() const { return Projection().NorthAngle(); }

    // What the map says of itself

    virtual QString GetMapFileName() const = 0;
    /// For captions and printouts.
    virtual QString GetMapName() const { return {}; }
    virtual QString GetMapInfoText() const { return {}; }
    virtual QString GetCreditText() const { return {}; }
    /// What a printout must say at its head, so that nobody trusts it further than the map allows.
    virtual QString GetPrintWarning() const { return {}; }
    virtual QImage GetMapLogo() const { return {}; }
    virtual const TCvnMapInfo* GetMapRecord() const { return nullptr; }
    virtual const TDatum& GetDatum() const;
    virtual double GetDepthAt(const TLatLong& /*position*/) const { return NoDepth; }
    virtual QString GetStatusTextAt(const TLatLong& /*position*/) const { return {}; }
    /// The shown one of the record's animation frames, or -1.
    virtual int GetCurrentFrame() const { return -1; }
    virtual void ShowFrame(int /*index*/) {}

    // What the map offers the user. The host owns what it hands out.

    virtual std::vector<QMenu*> GetMapMenus() { return {}; }
    virtual TDashboardFrame* GetDashboardFrame() { return nullptr; }
    virtual void QueryFeaturesAt(const TLatLong& /*position*/) {}
    virtual void ShowMapSettings() {}
    virtual void ShowStreetLookup() {}

    /// Renders the map anew at the next paint. `update()` alone only paints the layers again.
    virtual void Redraw();

    // Set by the view.

    void SetLayers(TLayerStack* layers);
    void SetMouseTool(const TMouseToolSettings& settings) { tool_ = settings; }

    /// The view whose pointer signals the host sends, so that those who follow them keep them when the host is
    /// replaced; null sends none.
    void SetView(TCvnMap* view);

signals:
    void OnPathDrawn(const TLatLongArray& points);
    /// The projection changed in any way.
    void OnViewChanged();
    /// The map was rendered for another area. Sent after the paint, as is `OnPaintAfter`.
    void OnCoverageChange();
    void OnPaintAfter();

    // Emitted by the kinds.
    void OnZoom();
    void OnRotationChanged();
    void OnInfoChange();
    void OnSoundingsUnitsChange();
    void OnDoCreateWP(const TLatLong& position);
    void OnDoPlotPoint(const TLatLong& position);

protected:
    /// Call it whenever `Projection` has changed.
    void ViewChanged();

    /// The kind follows the display mode in `PaintMap`; otherwise the host dims what it drew.
    virtual bool HasOwnNightColors() const { return false; }
    /// `PaintMap` fills the window from a picture of the kind's own, in display colours, which the host need not copy.
    virtual bool KeepsOwnPicture() const { return false; }
    /// `PaintMap` covers the whole viewport with opaque paint, so the host need not clear its picture first.
    virtual bool FillsViewport() const { return false; }
    /// Device pixels of a picture rendered about the window's centre when the window is smaller both ways, so that
    /// the view can move within it without rendering; empty for none.
    virtual QSize BufferSize() const { return {}; }
    /// On during a drag: a map whose proportions follow its centre keeps them, so that pictures can be reused.
    virtual void HoldProportions(bool /*hold*/) {}
    /// Painted in every frame, between the map and the layers: highlights, a cursor.
    virtual void PaintAfterMap(QPainter& /*painter*/, const TMapProjection& /*projection*/) {}
    /// The pointer has rested for a second with no button down.
    virtual void HoverElapsed(const QPoint& /*point*/) {}
    /// The pointer has left the place where it rested.
    virtual void HoverEnded() {}
    /// The view goes on moving for a while: slow layers wait until it settles.
    void KeepMoving();

    bool event(QEvent* event) override;
    /// The palette follows the display mode a moment after the mode changes, and what lies beside the map takes
    /// its colour.
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TDragPan {
        QPoint Start;
        QPoint Offset;
    };

    void PaintFrame(QPainter& painter, const TMapProjection& view);
    bool PaintDirectly(QPainter& painter, const TMapProjection& view);
    /// On a map without a scale of its own, the view with the scale across its middle, which places, vessels and data
    /// go by; measured once a paint, and only when one of them is shown.
    TMapProjection WithScaleForSymbols(const TMapProjection& view) const;
    /// The layers of every frame.
    void PaintLayers(QPainter& painter, const TMapProjection& view);
    /// False when the map failed, whose message the frame then shows.
    bool RenderFrame(const TMapProjection& view);
    /// The area of the picture to render for a view of `viewport`.
    QRectF BufferedArea(const QRectF& viewport) const;
    void Carry(const TMapProjection& before, const QPointF& from, const QPointF& to);
    void EndPress();
    TMapMouseEvent Describe(const QMouseEvent& event) const;
    std::vector<TMapLayer*> LayersFromTop() const;
    void Press(const TMapMouseEvent& event);
    void Move(const TMapMouseEvent& event);
    void Release(TMapMouseEvent event);
    void Tell(void (TCvnMap::*signal)(const TMapMouseEvent&), const TMapMouseEvent& event) const;
    void WatchHover(const TMapMouseEvent& event);
    void NotePointer(const QMouseEvent& event) const;
    void TurnWheel(const QPointF& point, bool forward);
    void ShowHint(const QPoint& point);

    QPointer<TLayerStack> layers_;
    QPointer<TCvnMap> view_;
    TVectorBuffer frame_;
    /// Since the last `PaintDirectly`.
    bool viewChanged_ = true;
    std::chrono::milliseconds renderTime_{};
    /// The map's objects failed in the last frame, which has been told.
    bool objectsFailed_ = false;
    /// Runs while the user keeps moving the view.
    TClockTimer settleTimer_{[this] { update(); }};

    TMouseToolSettings tool_;
    std::optional<TToolGesture> gesture_;
    std::optional<TDragPan> dragPan_;
    /// The layer that took the press of `layerButton_`.
    QPointer<TMapLayer> pressedLayer_;
    Qt::MouseButton layerButton_ = Qt::NoButton;
    /// Where the left button went down, until its release.
    std::optional<QPoint> pressPoint_;
    bool doubleClicked_ = false;
    int wheelAngle_ = 0;
    QPoint restPoint_;
    TClockTimer hoverTimer_;
};
