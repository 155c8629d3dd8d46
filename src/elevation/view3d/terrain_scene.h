#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QVector2D>
#include <QVector3D>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/geo/lat_long_box.h"
#include "core/types.h"
#include "elevation/view3d/overview_terrain.h"
#include "mapview/paint/map_projection.h"

class QDateTime;
class TTrennikMesh;

/// The direction towards the sun at that moment, of whatever zone, over `position`, in the scene's axes: X to the
/// right of the drape, Y up it, Z up, with north `northAngle` degrees clockwise from Y. Low-precision solar
/// coordinates, good to about a hundredth of a degree.
QVector3D SunDirectionAt(const QDateTime& time, const TLatLong& position, double northAngle = 0);

/// A picture of a map area for the 3D drape, with the projection that places its pixels (y downward).
struct TDrapeTexture {
    QImage Image;
    std::optional<TMapProjection> Projection;
    /// The sides of the picture at which the map itself ends: a camera that nears them asks for no new drape.
    Qt::Edges MapEdges;

    bool IsValid() const { return !Image.isNull() && Projection.has_value(); }
    QSize Size() const { return Image.size(); }
    std::optional<QPointF> LatLonToPixel(const TLatLong& position) const;
    std::optional<TLatLong> PixelToLatLon(const QPointF& pixel) const;
    /// Ground metres per pixel at the picture's centre; 1 without a projection.
    double GetMetresPerPixel() const;
};

/// The picture of a chart's terrain mesh: a 32-bit copy of the drape whose outermost 4 pixels on every side are
/// opaque white, so that a mesh reaching beyond the drape shows white there and not the drape's edge drawn out.
QImage AddTextureBorder(const QImage& drape);
/// The picture of a chart's terrain mesh over a vector drape: the drape framed by one opaque white pixel on every side,
/// (W + 2) x (H + 2), the drape at (1, 1), so that a mesh reaching beyond the drape shows white there.
QImage AddTextureFrame(const QImage& drape);

/// A track or route as the 3D view shows it: a tube with a ball at every point. A track has a tube for each segment
/// of two points or more; a route one tube through all its points.
struct TTrail3D {
    struct TPoint {
        TLatLong Position;
        /// Metres; none puts the point on the ground (a route's on the water surface when that is higher).
        std::optional<double> Altitude;
        bool SegmentStart = false;
    };
    std::vector<TPoint> Points;
    bool Route = false;
    QColor LineColor = Qt::red;
    /// The tube's radius, in scene units.
    double LineWidth = 1;
    QColor MarkerColor = Qt::yellow;
    /// The ball's diameter, in scene units.
    double MarkerSize = 4;
};

/// A waypoint as the 3D view shows it: its symbol on a card that turns towards the camera, and its label on a second
/// card beside it. A waypoint without a symbol picture is left out.
struct TWaypoint3D {
    TLatLong Position;
    /// Metres; none stands it on the ground.
    std::optional<double> Altitude;
    QString Name;
    QImage Symbol;
    QImage Label;
    /// Of the label: 0 none, 1 right, 2 above, 3 left, 4 below.
    int LabelPosition = 0;
};

/// Where the drape comes from: the owner's own view rendered on request (texture), a raster map of the 3D view's own
/// at the map's pixels (raster), or a vector map of the 3D view's own, drawn at a fixed scale around the camera
/// (vector). Only a drape of the owner's own view changes with what the owner shows.
enum class TDrapeKind { None, Texture, Raster, Vector };

/// The mouse gestures of the 3D view and the navigation function that each calls.
enum class NavFunction : std::uint8_t {
    None,
    IncreaseAltitude,
    DecreaseAltitude,
    MoveForward,
    MoveBackward,
    MoveLeft,
    MoveRight,
    TurnLeft,
    TurnRight,
    LookUp,
    LookDown,
    ThrottleUp,
    ThrottleDown,
    ZoomIn,
    ZoomOut,
    ExaggerateMore,
    ExaggerateLess
};
/// Wheel up, wheel down, then left and right drags to the left, right, forward and backward.
using TMouseActionTable = std::array<NavFunction, 10>;
extern const TMouseActionTable MouseDefaults1;
extern const TMouseActionTable MouseDefaults2;

/// What a joystick reports at one poll. Axes run from -32767 to 32767; X and Y steer, Z is the throttle lever (or
/// the game pad's speed), R the rudder (or the game pad's sideways step).
struct TJoystickState {
    static constexpr int AxisMin = -32767;
    static constexpr int AxisMax = 32767;
    std::optional<int> X, Y, Z, R;
    /// Bit i: button i + 1 is pressed.
    std::uint32_t Buttons = 0;
    int ButtonCount = 0;
    /// Hundredths of a degree clockwise from forward; 65535 when centred.
    int Hat = 65535;
};

/// The joystick button functions.
enum class JoyFunction : int {
    Unused,
    LevelView,
    RudderLeft,
    RudderRight,
    ThrottleUp,
    ThrottleDown,
    ZoomIn,
    ZoomOut,
    HeightUp,
    HeightDown
};

/// The scene of the 3D view without its drawing: the detail terrain under the drape, the camera, the GPS marker and
/// the overlays. X grows east and Y north along the drape, in drape pixels; Z is up, each metre of height
/// 1 / `MetresPerUnit` units times the exaggeration. Each rebuild of the detail re-bases the scene on the new drape,
/// so coordinates stay small wherever the map lies.
class TTerrainScene : public QObject {
    Q_OBJECT
public:
    /// Renders the map around `centre` into the texture, whose size is asked; a centre of (-361, -361) asks for
    /// the owner's own view centre. False when nothing could be drawn.
    using TRenderTexture = std::function<bool(TDrapeTexture& texture, const TLatLong& centre)>;
    /// Ground height in metres, or none.
    using THeightQuery = std::function<std::optional<double>(const TLatLong& position)>;

    explicit TTerrainScene(QObject* parent = nullptr);

    /// The owner's renderer; with one, the drape follows the camera.
    TRenderTexture OnRenderTexture;
    /// Draws tracks and routes onto a new drape picture.
    std::function<void(QImage& image, const TDrapeTexture& texture)> OnDrawOverlay;
    /// The tracks and routes, and the waypoints, whose bounds meet the detail terrain's, to show over it.
    std::function<std::vector<TTrail3D>(const TLatLongBox& area)> CollectTrails;
    std::function<std::vector<TWaypoint3D>(const TLatLongBox& area)> CollectWaypoints;
    /// Without one the program's height query answers, with the depth areas added to land heights.
    THeightQuery HeightQuery;

    /// Turns the texture drape on, rendered around the owner's current view. False when nothing could be drawn.
    bool SetMapTexture(bool on);
    /// Drapes a raster map of the view's own: `render` cuts the drape around a centre, the first time around the map
    /// view's own centre (-361, -361). False when nothing could be drawn.
    bool SetRasterDrape(TRenderTexture render);
    /// Drapes a map of the view's own: `render` draws it around a centre at its fixed scale. `frame` places the
    /// drape before anything is drawn (its picture is blank); the next camera move draws it and samples its heights.
    void SetVectorDrape(TRenderTexture render, TDrapeTexture frame);
    TDrapeKind DrapeKind() const { return kind_; }
    bool HasDrape() const { return kind_ != TDrapeKind::None && texture_.IsValid(); }
    const TDrapeTexture& Texture() const { return texture_; }
    /// Pixels of the drape picture: 2048 each by default.
    QSize DetailTextureSize{2048, 2048};
    /// Scene units between the samples of the detail terrain: across (X) and along (Y) the drape.
    QSize SampleStep{10, 10};
    double MetresPerUnit() const { return metresPerUnit_; }

    // Conversions; each throws ECorvane "Invalid map format for 3D rendering." without a drape.
    QPointF LatLonToScene(const TLatLong& position) const;
    TLatLong SceneToLatLon(double x, double y) const;
    /// Nothing for a pixel that the drape's projection cannot place.
    std::optional<TLatLong> ConvertibleSceneToLatLon(double x, double y) const;
    QPointF LatLonToTexturePixel3D(const TLatLong& position) const;
    TLatLong GetCameraLocation() const;

    /// Terrain height in scene units before exaggeration; 0 where nothing answers or without a drape.
    double SceneHeightAt(double x, double y) const;
    double TerrainHeightAt(const TLatLong& position) const;

    /// The detail terrain: samples per row and column, and their heights in scene units before exaggeration.
    int GridColumns() const { return columns_; }
    int GridRows() const { return rows_; }
    /// Scene units between the samples of the grid, across and along, as it was sampled.
    QSize GridStep() const { return gridStep_; }
    const std::vector<float>& GridHeights() const { return heights_; }
    QSizeF DetailExtent() const { return detailExtent_; }
    std::pair<double, double> GetTerrainHeightRange() const;
    /// Renders the drape around `centre` and samples its heights; the camera moves over the new drape's centre.
    bool RebuildDetail(const TLatLong& centre);
    /// Builds the detail where the camera now is when the camera left it while it was not followed, and tells of it as
    /// a camera move does, so that what goes with the camera (a map's own terrain mesh) is asked for again.
    void CatchUpDetail();
    /// Counts the rebuilds, so that a viewer knows when to take the drape again.
    int DetailRevision() const { return detailRevision_; }
    /// Counts the changes of the drape picture, its holes included.
    int TextureRevision() const { return textureRevision_; }
    /// North, west, south and east of the detail terrain.
    std::array<double, 4> GetDetailBounds() const;

    // The terrain mesh of a chart's own elevation data, finer than the detail terrain.
    struct TChartMesh {
        /// In scene units; every three are one triangle. Heights are drawn times `ChartMeshHeightScale`.
        std::vector<QVector3D> Vertices;
        /// One a vertex, of unit length: the library's, so that the relief is lit smoothly across its triangles.
        std::vector<QVector3D> Normals;
        /// As the detail terrain's: 0..1 across the drape, rows downward.
        std::vector<QVector2D> Texels;
    };
    const TChartMesh& ChartMesh() const { return chartMesh_; }
    /// "Embedded Map Elevation Data": the mesh is shown, and the drape has holes where it lies.
    bool ShowChartMesh = true;
    /// Towards the sun that lights the terrain; its Z below 0 means night.
    QVector3D SunDirection{-0.4f, -0.4f, 0.8f};
    /// The mesh's heights are the library's own; a tenth of the divisor's share of them is one unit.
    static constexpr double ChartMeshHeightDivisor = 66;
    double ChartMeshHeightScale() const { return exaggeration_ * 10 / ChartMeshHeightDivisor; }
    /// Whether the drape has been cut away under a mesh since the last rebuild, so that the mesh shows through.
    bool DrapeHasHoles() const { return drapeHasHoles_ && ShowChartMesh; }
    /// The drape's alpha while it has holes: 0 under the mesh's triangles, in the drape's pixels.
    const QImage& DrapeHoles() const { return drapeHoles_; }
    /// Takes the vertices of a mesh that the worker built; keeps no reference to it. The first mesh after a rebuild
    /// cuts its triangles out of the drape.
    void LoadTrennikMesh(TTrennikMesh& mesh);

    // Camera.
    QVector3D CameraPosition() const { return position_; }
    QVector3D CameraDirection() const { return direction_; }
    QVector3D CameraUp() const { return up_; }
    void SetCameraPosition(const QVector3D& position);
    void SetCameraDirection(const QVector3D& direction);
    void SetCameraUp(const QVector3D& up);
    /// The view's focal length, from the zoom position 0..50: (position / 10)^2 x 25, at least 1.
    double FocalLength() const;
    int ZoomPosition() const { return zoom_; }
    void SetZoomPosition(int position);
    double GetVerticalExaggeration() const { return exaggeration_; }
    /// 1 to 100; the camera keeps its height above the ground.
    void SetExaggeration(double value);
    double MinimumHeightMetres = 10;
    /// Scene units, at least 1.
    double GetMinimumHeight() const;
    double GetCameraHeight() const;
    void SetCameraHeight(double height);
    void MoveCamera(bool keepHeight, bool force, double x, double y, double z);
    void CenterOnArea(const TLatLong& position);
    void SetResetViewFlag() { resetViewOnCentre_ = true; }
    /// Over the middle of the detail terrain, looking north, tilted by the stored pitch.
    void ApplyInitialView();

    // Turns.
    /// Clockwise from the drape picture's up, 0..360.
    double GetHeading() const;
    void SetHeading(double degrees);
    /// Degrees clockwise from the drape picture's up to north; 0 without a drape. A raster map need not have north
    /// up.
    double MapRotation() const;
    /// Clockwise from north, 0..360: what the heading box and the compass show.
    double TrueHeading() const;
    void SetTrueHeading(double degrees);
    /// Up or down from level, as seen from the camera: negated while the camera flies upside down.
    double GetPitch() const;
    void SetPitch(double degrees);
    double GetRoll() const;
    void PitchCamera(double degrees);
    void RollCamera(double degrees);
    void TurnCamera(bool aboutVertical, double degrees);
    void LevelCamera(double threshold, double step);

    // Navigation input.
    void ApplyControlFunction(NavFunction function, int amount);
    /// The keys of NAVIGATE mode; false for a key that does nothing here.
    bool NavigateKey(int key, Qt::KeyboardModifiers modifiers);
    void WheelNotch(bool up);
    /// A turn of the wheel in eighths of a degree, as the system reports it: a notch for each 120, the rest kept for
    /// the next turn, so that a fine-stepping wheel or a touchpad steps once per notch.
    void Wheel(int angleDelta);
    void MousePress(Qt::MouseButton button, const QPoint& point);
    void MouseMove(Qt::MouseButtons buttons, const QPoint& point);
    void MouseRelease(Qt::MouseButton button);
    TMouseActionTable MouseActions = MouseDefaults1;
    /// The mouse throttle, 0..20: a constant forward speed of position^2 scene units a second.
    int ThrottlePosition() const { return throttle_; }
    void SetThrottlePosition(int position);
    /// Flies forward for `seconds` at the throttle's speed; level at the same height above the ground when fixed.
    void ThrottleStep(double seconds, bool fixedHeight);

    // Joystick.
    /// One step of `seconds` with the joystick's state; `functions` holds the function of each button.
    void JoystickStep(const TJoystickState& state, const std::vector<JoyFunction>& functions, double seconds,
                      bool gamePad, bool autoLevel);
    /// Metres a second of the last joystick step.
    double JoystickSpeed() const { return joystickSpeed_; }
    /// The hat's view: the direction turned by this many degrees about the up vector, or, pushed forward, tilted
    /// 45 degrees up the way a positive pitch goes ("Look Up"); none when centred.
    std::optional<double> LookAngle() const;
    void SetLookAngle(int hundredths);
    /// The direction the view looks along, the hat's turn included.
    QVector3D ViewDirection() const;

    // GPS marker.
    struct TGpsMarker {
        bool Visible = false;
        /// Of the sphere's centre.
        QVector3D Centre;
        double PoleHeight = 0;
        static constexpr double Radius = 3;
        static constexpr double PoleRadius = 1;
    };
    const TGpsMarker& GpsMarker() const { return gps_; }
    /// Shows or hides the marker at once; hidden, it still follows the positions.
    void SetPlotGps(bool on);
    bool ChaseGps = false;
    /// Metres behind the marker while chasing.
    double ChaseDistance = 100;
    /// Altitude in metres; nothing happens while there is no drape.
    void UpdateGpsPosition(const TLatLong& position, double course, double altitude);

    // Overlays, in scene units with exaggeration applied.
    struct TTube {
        std::vector<QVector3D> Points;
        QColor Color;
        double Radius = 1;
        /// A track's tube is closed by a disk at either end.
        bool Capped = false;
    };
    const std::vector<TTube>& Tubes() const { return tubes_; }
    struct TBall {
        QVector3D Centre;
        QColor Color;
        double Radius = 2;
    };
    const std::vector<TBall>& Balls() const { return balls_; }
    /// A waypoint's symbol, or the label of the symbol card before it, on a card of one scene unit a pixel.
    struct TCard {
        /// 0 a symbol; 1 to 4 a label right of, above, left of or below its symbol.
        int Tag = 0;
        QImage Picture;
        QString Name;
        QVector3D Position;
        QVector3D Direction{0, 1, 0};
        QVector3D Up{0, 0, 1};
        float Width() const { return static_cast<float>(Picture.width()); }
        float Height() const { return static_cast<float>(Picture.height()); }
    };
    const std::vector<TCard>& Cards() const { return cards_; }
    /// Counts the rebuilds of the overlays, so that a viewer knows when to take them again.
    int OverlayRevision() const { return overlayRevision_; }
    /// The latitude/longitude box of the detail terrain; throws without a drape.
    TLatLongBox DetailArea() const;
    /// Takes the tracks, routes and waypoints again.
    void RebuildOverlays();
    /// Symbol cards face the camera, upright, or lie flat when it looks down on them; labels stand beside them.
    void OrientBillboards();
    /// Of the water surface, exaggeration applied.
    double WaterSurfaceZ() const;

    /// "Distance Landscape (Overview)": a raster map's whole terrain around the detail, under its reduced picture.
    TOverviewTerrain Overview;
    bool ShowOverview = false;
    /// None for a drape that is not a raster map. The heights are sampled when the landscape is first shown.
    void SetOverview(std::optional<TLandscapeSource> overview);
    bool HasOverview() const { return pendingOverview_.has_value() || Overview.IsSet(); }
    /// Samples the heights of the landscape now, when it has not been yet.
    void PrepareOverview();

    /// The detail terrain is drawn.
    bool ShowDetail = true;
    /// The drape of the detail follows the camera: the detail terrain needs it, and so does a map's own terrain mesh,
    /// which is drawn with it while the detail terrain is hidden.
    bool FollowDetail = true;
    bool WaterSurface = false;
    double WaterSurfaceMetres = 0;
    bool WaterDeep = false;
    /// Below the surface.
    double WaterDeepMetres = 100;

signals:
    /// Anything that the picture shows changed.
    void Changed();
    /// The camera moved or turned: instruments and status texts follow.
    void CameraChanged();
    void DrapeChanged();

private:
    void RequireDrape() const;
    void AddTrack3D(const TTrail3D& track);
    void AddRoute3D(const TTrail3D& route);
    void AddWaypoint3D(const TWaypoint3D& waypoint);
    /// Whether a point of a track or route lies near enough to the detail terrain to be shown.
    bool IsNearDetail(const QPointF& scene) const;
    bool IsInsideDetail(double x, double y) const;
    /// What draws the detail's drape in the present kind; empty for none.
    const TRenderTexture& DrapeRenderer() const;
    /// Takes a drape of the kind, drawn at once around the centre that its renderer knows.
    bool TakeDrape(TDrapeKind kind, TRenderTexture render);
    /// After a new drape: no mesh, no holes, and a drape picture for the viewers to take again.
    void ForgetMesh();
    void SampleHeights();
    void StepRest(int& rest, int amount, const std::function<void(int)>& step);
    QVector3D Side() const;

    TDrapeTexture texture_;
    TDrapeKind kind_ = TDrapeKind::None;
    /// Of a map of the view's own.
    TRenderTexture ownRender_;
    /// Counts the drapes set, so that a rebuild under way knows when its drape was replaced.
    int drapeGeneration_ = 0;
    double metresPerUnit_ = 1;
    QSizeF detailExtent_;
    int columns_ = 0;
    int rows_ = 0;
    QSize gridStep_{1, 1};
    std::vector<float> heights_;

    /// What a drape change replaces, kept so that a failed change can be undone.
    struct TDrapeState {
        TDrapeKind Kind;
        TRenderTexture OwnRender;
        TDrapeTexture Texture;
        double MetresPerUnit;
        QSizeF Extent;
        int Columns;
        int Rows;
        QSize Step;
        std::vector<float> Heights;
    };
    TDrapeState KeepDrapeState() const;
    void RestoreDrapeState(TDrapeState before);
    void SampleHeightsOrRestore(TDrapeState before);
    int detailRevision_ = 0;
    int textureRevision_ = 0;
    TChartMesh chartMesh_;
    bool drapeHasHoles_ = false;
    QImage drapeHoles_;
    bool forceDetailUpdate_ = true;
    /// The camera went where the detail would have been built again, while it was not followed.
    bool detailBehind_ = false;
    bool resetViewOnCentre_ = false;
    bool rebuilding_ = false;

    QVector3D position_{0, -50, 0};
    QVector3D direction_{0, 1, 0};
    QVector3D up_{0, 0, 1};
    int zoom_ = 20;
    double exaggeration_ = 1.5;
    int throttle_ = 0;
    int altitudeRest_ = 0;
    int zoomRest_ = 0;
    int exaggerationRest_ = 0;
    int throttleRest_ = 0;
    int wheelRest_ = 0;
    QPoint leftDragStart_{-32768, -32768};
    QPoint rightDragStart_{-32768, -32768};

    /// 0..20, raised and lowered by the throttle buttons where the joystick has no throttle lever.
    int throttleLevel_ = 0;
    double throttleFraction_ = 0;
    double zoomSteps_ = 0;
    double joystickSpeed_ = 0;
    int lookAngle_ = 65535;
    TGpsMarker gps_;
    std::optional<TLatLong> gpsPosition_;
    bool plotGps_ = true;
    double gpsAltitude_ = 0;
    double gpsCourse_ = 0;
    std::vector<TTube> tubes_;
    std::vector<TBall> balls_;
    std::vector<TCard> cards_;
    int overlayRevision_ = 0;
    std::optional<TLandscapeSource> pendingOverview_;
};
