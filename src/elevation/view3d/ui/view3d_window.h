#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QWidget>

#include "elevation/meshes/trennik_worker.h"
#include "elevation/view3d/joystick_device.h"
#include "elevation/view3d/terrain_scene.h"
#include "elevation/view3d/ui/flat_map_pane.h"
#include "elevation/view3d/ui/overlay_drawing.h"
#include "elevation/view3d/ui/terrain_viewer.h"

class QCheckBox;
class TCvnMap;
class TCvnMapInfo;
class TDrapeMapPane;
class TMapKinds;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class QToolButton;

/// The 3D view window: the terrain around the map with the map draped over it, the camera's instruments and the
/// options. Created once and hidden when closed.
class TCvn3DForm : public QWidget {
    Q_OBJECT
public:
    explicit TCvn3DForm(QWidget* parent = nullptr);
    ~TCvn3DForm() override;

    TTerrainScene& Scene() { return scene_; }
    /// Whether this system draws OpenGL; without, the window shows a message in place of the view. Asked once.
    static bool OpenGLAvailable();
    /// Replaces the question to the system, for a test; none asks the system again.
    static void SetOpenGLProbe(std::function<bool()> probe);
    /// The view is made anew with the samples of the choice.
    void SetAntiAliasing(AntiAliasing mode);

    void SetTitle(const QString& mapName);
    void SetGpsStatusText(const QString& text);
    /// False when the owner could not draw its map.
    bool SetMapTexture(bool on);
    /// Drapes a vector map of the record in the window's own map view at 1:24000, whatever the main view shows: an
    /// ENC collection or cell, Garmin IMG maps with those of the record's folder, or a GMF map; or a chart of a chart
    /// card, which draws itself at the scale its kind drapes at. False for any other record, which opens nothing.
    /// Throws ECorvane when the map does not open.
    bool SetDrapeMap(const TCvnMapInfo& record);
    /// Drapes a raster map at its own pixels from the window's own view of it, opened from the record or, without
    /// one, from the file, centred on `centre`: the drape, the 2D view and the distant landscape keep to that map
    /// whatever the owner shows later, until another drape is set. False when it could not be drawn. Throws ECorvane
    /// when the map does not open; the drape then stays as it was.
    bool SetRasterDrape(const TCvnMapInfo* record, const QString& fileName, const TLatLong& centre);
    /// The Garmin IMG maps of the library folder of the record, its own among them.
    std::function<QStringList(const TCvnMapInfo& record)> ListImgMapsBeside;
    /// Whether the record is a chart of a chart card.
    std::function<bool(const TCvnMapInfo& record)> IsChartCardChart;
    void CenterOnArea(const TLatLong& position);
    void SetResetViewFlag() { scene_.SetResetViewFlag(); }
    void SetCameraHeight(double height) { scene_.SetCameraHeight(height); }
    double GetCameraHeight() const { return scene_.GetCameraHeight(); }
    void ApplyInitialView();
    void UpdateGpsPosition(const TLatLong& position, double course, double altitude);
    QPointF LatLonToTexturePixel3D(const TLatLong& position) const { return scene_.LatLonToTexturePixel3D(position); }
    /// NAVIGATE mode takes the keys; EDIT mode the option pages.
    void SetNavigating(bool on);
    /// One reading of the joystick, as its timer gives it every 20 ms.
    void StepJoystick(const TJoystickState& state);

    /// Gives the window views of its own, in which it opens the maps that it drapes.
    void UseMapKinds(const TMapKinds& kinds);
    /// The window's own view of a raster map; null until it has one.
    TDrapeMapPane* DrapeMap() const { return drapeMap_; }

    void LoadSettings();
    void SaveSettings() const;

signals:
    void Hidden();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildInstruments();
    QWidget* BuildOptions();
    QWidget* BuildViewPage();
    QWidget* BuildMapPage();
    QWidget* BuildLightingPage();
    QWidget* BuildControlsPage();
    QWidget* BuildElevationPage();
    QWidget* BuildAdvancedPage();
    QWidget* BuildFlatMap();
    /// A thin button that hides the panels beside it, and shows them again.
    QWidget* CollapseBar(QWidget* parent, const QString& name, const QString& hideText, const QString& showText,
                         const QList<QWidget*>& panels);
    void UpdateInstruments();
    void UpdateSunLight();
    /// After a drape was set: the zoom buttons, the instruments and the sun follow.
    void SettleDrape();
    /// The 2D pane leaves the window's own vector map, which closes when it was draped.
    void LeaveOwnVectorMap();
    /// The 2D pane's zoom acts on a vector map or the raster view, not on a texture of the owner's.
    void UpdateZoomButtons();
    void ThrottleTick();
    /// One of the built-in tables of mouse gestures, saved.
    void RestoreMouseActions(const TMouseActionTable& table);
    QWidget* BuildJoystickGroup(QWidget* parent);
    void ChooseJoystick(int index);
    /// Lists the joysticks there now, and opens the chosen one again when it is back.
    void FollowJoysticks();
    /// The item of the chosen joystick, or of the first when none was ever chosen; -1 while it is away.
    int ChosenJoystickIndex() const;
    void JoystickTick();
    QString JoystickKey() const;
    void ShowCollapseArrow();
    /// Puts the controls below the view, or above it.
    void SetBottomLayout(bool bottom);
    /// Asks for a terrain mesh of a chart's own elevation data around the camera, when a dataset is open.
    void RequestTrennikMesh();
    void LoadTrennikMesh(TTrennikMesh& mesh);

    TTerrainScene scene_;
    TTerrainViewer* viewer_ = nullptr;
    /// The window shows the hourglass from its showing to its first frame.
    bool waitingForFrame_ = false;
    void EndFirstFrameWait();
    QWidget* compass_ = nullptr;
    QWidget* horizon_ = nullptr;
    TFlatMapPane* flatMap_ = nullptr;
    TDrapeMapPane* drapeMap_ = nullptr;
    /// Never shown: the drape and the 2D pane draw from it.
    TCvnMap* vectorMap_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QSpinBox* altitudeEdit_ = nullptr;
    QSpinBox* heightEdit_ = nullptr;
    QSpinBox* headingEdit_ = nullptr;
    QSpinBox* pitchEdit_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QTabWidget* options_ = nullptr;
    QWidget* instruments_ = nullptr;
    QToolButton* editButton_ = nullptr;
    QToolButton* navigateButton_ = nullptr;
    QSlider* zoom_ = nullptr;
    QSpinBox* minHeight_ = nullptr;
    QDoubleSpinBox* exaggeration_ = nullptr;
    QCheckBox* statusBarBox_ = nullptr;
    QCheckBox* detailBox_ = nullptr;
    QCheckBox* plotGps_ = nullptr;
    QCheckBox* chaseGps_ = nullptr;
    QSpinBox* gpsDistance_ = nullptr;
    QSlider* ambient_ = nullptr;
    QSlider* diffuse_ = nullptr;
    QDateEdit* lightingDate_ = nullptr;
    QTimeEdit* lightingTime_ = nullptr;
    QCheckBox* mouseThrottle_ = nullptr;
    QSlider* throttleBar_ = nullptr;
    QComboBox* mouseAction_ = nullptr;
    QComboBox* mouseFunction_ = nullptr;
    QCheckBox* fixedMouseHeight_ = nullptr;
    QCheckBox* waterSurface_ = nullptr;
    QSpinBox* waterLevel_ = nullptr;
    QCheckBox* waterDeep_ = nullptr;
    QSpinBox* waterDepth_ = nullptr;
    QCheckBox* elevationLibrary_ = nullptr;
    QCheckBox* mapElevation_ = nullptr;
    QLabel* meshPane_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* cameraPane_ = nullptr;
    QLabel* gpsPane_ = nullptr;
    QTimer* throttleTimer_ = nullptr;
    QElapsedTimer throttleClock_;
    TJoystickDevice joystick_;
    std::vector<JoyFunction> buttonFunctions_;
    QComboBox* joystickBox_ = nullptr;
    QCheckBox* joyEnabled_ = nullptr;
    QCheckBox* autoLevel_ = nullptr;
    QCheckBox* gamePad_ = nullptr;
    QComboBox* joyButton_ = nullptr;
    QComboBox* joyButtonFunction_ = nullptr;
    QTimer* joystickTimer_ = nullptr;
    QElapsedTimer joystickClock_;
    /// Since the joysticks were last looked for.
    QElapsedTimer joystickSearch_;
    bool navigating_ = true;
    bool bottomLayout_ = true;
    QWidget* lower_ = nullptr;
    QWidget* optionsCover_ = nullptr;
    QWidget* instrumentsCover_ = nullptr;
    QWidget* bar_ = nullptr;
    QToolButton* collapse_ = nullptr;
    /// Last, so that a running build ends before the scene goes.
    TTrennikThread meshWorker_;
};
