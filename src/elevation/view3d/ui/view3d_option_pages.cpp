/*
 * Builds the tabs of options beside the 3D view and ties their controls to the scene. Starting
 * values are put into the controls before their signals are connected, so they don't reach the
 * scene by that way. Afterwards a change acts at once: it calls a slot of the scene, or writes one
 * of its public fields and, where the picture depends on it, emits `Changed` by hand. Some choices
 * hang on two pages together, as the detail terrain does on the boxes of the map and the elevation
 * page. Lists of functions and gestures work by position, so their order is part of the data.
 */
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "elevation/view3d/ui/option_controls.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "platform/settings.h"

using namespace View3DControls;

namespace {

// The position of a name is the number of its `NavFunction`: the controls page casts between the
// two, so a name can't be moved or inserted without changing the enum to match. The list is
// translated once, at the first call.
const QStringList& MouseFunctionNames() {
    static const QStringList names{Translate("3D11000", "Unused"),
                                   Translate("3D11001", "Increase Altitude"),
                                   Translate("3D11002", "Decrease Altitude"),
                                   Translate("3D11003", "Move Forward"),
                                   Translate("3D11004", "Move Backward"),
                                   Translate("3D11005", "Move Left"),
                                   Translate("3D11006", "Move Right"),
                                   Translate("3D11007", "Turn Left"),
                                   Translate("3D11008", "Turn Right"),
                                   Translate("3D11009", "Look Up"),
                                   Translate("3D11010", "Look Down"),
                                   Translate("3D11011", "Throttle Up"),
                                   Translate("3D11012", "Throttle Down"),
                                   Translate("3D11013", "Zoom In"),
                                   Translate("3D11014", "Zoom Out"),
                                   Translate("3D11015", "Exaggerate More"),
                                   Translate("3D11016", "Exaggerate Less")};
    return names;
}

// Positions are the numbers of `JoyFunction`, which are also what the settings store for a
// joystick button. Reordering would give stored buttons other functions.
const QStringList& JoystickFunctionNames() {
    static const QStringList names{Translate("3D10000", "Unused"),      Translate("3D10001", "Level View"),
                                   Translate("3D10002", "Rudder Left"), Translate("3D10003", "Rudder Right"),
                                   Translate("3D10004", "Throttle Up"), Translate("3D10005", "Throttle Down"),
                                   Translate("3D10006", "Zoom In"),     Translate("3D10007", "Zoom Out"),
                                   Translate("3D10008", "Height Up"),   Translate("3D10009", "Height Down")};
    return names;
}

// The position of a gesture is its index in the scene's `MouseActions`: "Left Drag Left", third in
// the list, is entry 2.
const QStringList& MouseActionNames() {
    static const QStringList names{
        Translate("3D12000", "Wheel Up"),           Translate("3D12001", "Wheel Down"),
        Translate("3D12002", "Left Drag Left"),     Translate("3D12003", "Left Drag Right"),
        Translate("3D12004", "Left Drag Forward"),  Translate("3D12005", "Left Drag Backward"),
        Translate("3D12006", "Right Drag Left"),    Translate("3D12007", "Right Drag Right"),
        Translate("3D12008", "Right Drag Forward"), Translate("3D12009", "Right Drag Backward")};
    return names;
}

/// A horizontal bar from 0 to `highest`.
QSlider* Slider(QWidget* parent, const QString& name, int highest, int value = 0) {
    auto* bar = Make<QSlider>(parent, name, Qt::Horizontal);
    // The range has to come before the value: a slider starts with 0 to 99 and would cut a value
    // of 100 down to 99.
    bar->setRange(0, highest);
    bar->setValue(value);
    return bar;
}

/// A list to choose from, filled with `items` or later.
QComboBox* ChoiceBox(QWidget* parent, const QString& name, const QStringList& items = {}) {
    auto* box = Make<QComboBox>(parent, name);
    // Qt selects the first item when an empty list is filled, so a box with items starts at index
    // 0 and one without at -1.
    box->addItems(items);
    return box;
}

/// An empty page of the option pages, named for the tests and the settings.
QWidget* NewPage(QTabWidget* pages, const QString& name) {
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    return page;
}

}  // namespace

// The tab widget has to exist before the pages, which take it as their parent. The viewer, if
// there is to be one, has to exist too: the advanced page reads its sky colour and enables the
// anti-aliasing list by it while being built.
QWidget* TCvn3DForm::BuildOptions() {
    options_ = new QTabWidget(this);
    options_->setObjectName("OptionPages");
    options_->addTab(BuildViewPage(), Translate("3D00100", "View"));
    options_->addTab(BuildMapPage(), Translate("3D00110", "Map"));
    options_->addTab(BuildLightingPage(), Translate("3D00120", "Lighting"));
    options_->addTab(BuildControlsPage(), Translate("3D00130", "Controls"));
    options_->addTab(BuildElevationPage(), Translate("3D00140", "Elevation"));
    // The advanced page holds settings that keep their stored values; it is not offered.
    options_->setTabVisible(options_->addTab(BuildAdvancedPage(), Translate("3D00145", "Advanced")), false);
    return options_;
}

// Camera limits and zoom on the left, exaggeration and status bar on the right.
QWidget* TCvn3DForm::BuildViewPage() {
    auto* page = NewPage(options_, "ViewPage");
    auto* row = new QHBoxLayout(page);
    QFormLayout* camera = GroupOf(row, "CameraGroupBox", Translate("3D00200", "Camera"));
    QFormLayout* options = GroupOf(row, "ViewOptionsGroupBox", Translate("3D00230", "Options"));
    minHeight_ = NumberBox(page, "MinHeightAltEdit", 1, 100000, " m");
    minHeight_->setValue(10);
    zoom_ = Slider(page, "ZoomTrackBar", 50, 20);
    exaggeration_ = new QDoubleSpinBox(page);
    exaggeration_->setObjectName("VerticalExaggerationSpinEdit");
    exaggeration_->setRange(1, 100);
    exaggeration_->setSingleStep(0.1);
    exaggeration_->setDecimals(1);
    // Taken from the scene, so that box and terrain agree from the start; it has to follow the
    // range, which would otherwise clamp it.
    exaggeration_->setValue(scene_.GetVerticalExaggeration());
    // The value is reported when the entry is finished, not at each key. Typing 12 would otherwise
    // pass through 1 and have the terrain mesh rebuilt for it.
    exaggeration_->setKeyboardTracking(false);
    statusBarBox_ = CheckBox(page, "StatusBarCheckBox", Translate("3D00250", "Display Status Bar"), true);
    // The caption holds a line break, which becomes a space to fit the single row of the form.
    camera->addRow(Translate("3D00210", "Minimum\r\nCamera Height:").replace("\r\n", " "), minHeight_);
    camera->addRow(Translate("3D00220", "Camera Zoom:"), zoom_);
    options->addRow(Translate("3D00240", "Vertical\r\nExaggeration").replace("\r\n", " "), exaggeration_);
    options->addRow(statusBarBox_);
    // A camera below the new minimum is lifted to it, and a higher one stays where it is. Without
    // a drape the number is kept and the camera left alone.
    connect(minHeight_, &QSpinBox::valueChanged, this, [this](int metres) {
        scene_.MinimumHeightMetres = metres;
        if (scene_.HasDrape() && scene_.GetMinimumHeight() > scene_.GetCameraHeight())
            scene_.SetCameraHeight(scene_.GetMinimumHeight());
    });
    connect(zoom_, &QSlider::valueChanged, &scene_, &TTerrainScene::SetZoomPosition);
    connect(exaggeration_, &QDoubleSpinBox::valueChanged, &scene_, &TTerrainScene::SetExaggeration);
    // The bar is looked up when the box is toggled, not while the page is being built.
    connect(statusBarBox_, &QCheckBox::toggled, this, [this](bool on) { statusBar_->setVisible(on); });
    return page;
}

// Choices of what is drawn over and around the map, and how the flat map and the GPS follow along.
// Several handlers reach for `flatMap_` or `elevationLibrary_`, which have to exist by the time a
// box is toggled, not when this method runs.
QWidget* TCvn3DForm::BuildMapPage() {
    auto* page = NewPage(options_, "MapPage");
    auto* form = new QFormLayout(page);
    auto* overview = CheckBox(page, "OverviewCheckBox", Translate("3D00260", "Distance Landscape (Overview)"), false);
    overview->setToolTip(Translate("3D00265", "The whole raster map, coarse, around the detail terrain"));
    // Stays disabled until a `Changed` signal finds that the scene has an overview.
    overview->setEnabled(false);
    form->addRow(overview);
    // The landscape is prepared when the box is ticked, which may take a while, so the hourglass
    // shows for the length of that block and is gone before `Changed` goes out. Unticking hides
    // the landscape without preparing anything.
    connect(overview, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ShowOverview = on;
        if (on) {
            const THourglass busy;
            scene_.PrepareOverview();
        }
        // `ShowOverview` is a plain field, so the scene doesn't notice the change by itself; this
        // signal brings the repaint.
        emit scene_.Changed();
    });
    // Only a raster map has a landscape.
    connect(&scene_, &TTerrainScene::Changed, overview,
            [this, overview] { overview->setEnabled(scene_.HasOverview()); });
    detailBox_ = CheckBox(page, "DetailCheckBox", Translate("3D00270", "Detail"), true);
    auto* cameraLocation =
        CheckBox(page, "CameraLocationCheckBox", Translate("3D00290", "Display Camera Location"), true);
    connect(cameraLocation, &QCheckBox::toggled, this, [this](bool on) { flatMap_->ShowMarker(on); });
    plotGps_ = CheckBox(page, "PlotGPSCheckBox", Translate("3D00300", "Plot GPS Location"), true);
    chaseGps_ = CheckBox(page, "ChaseGpsCheckBox", Translate("3D00310", "Chase GPS Location"), false);
    gpsDistance_ = NumberBox(page, "GpsDistEdit", 1, 100000, " m");
    gpsDistance_->setValue(100);
    // The distance matters for chasing alone, so it follows the chase box, which starts unticked.
    gpsDistance_->setEnabled(false);
    form->addRow(detailBox_);
    auto* track3D = CheckBox(page, "Track3DCheckBox", Translate("3D00280", "Track 3D Position"), true);
    track3D->setToolTip(Translate("3D00285", "The 2D map follows the camera"));
    form->addRow(track3D);
    connect(track3D, &QCheckBox::toggled, this, [this](bool on) { flatMap_->FollowCamera(on); });
    form->addRow(cameraLocation);
    form->addRow(plotGps_);
    form->addRow(chaseGps_, gpsDistance_);
    // Only an edition with a GPS shows or follows its position.
    for (QWidget* gps : std::initializer_list<QWidget*>{plotGps_, chaseGps_, gpsDistance_})
        gps->setVisible(GetAppProfile().GpsEnabled);
    // The detail is shown if this box and the elevation library's are both ticked, but it follows
    // the camera by this one alone. With this box ticked and the library's not, `ShowDetail` is
    // false and `FollowDetail` true. `CatchUpDetail` runs after both have their new values and
    // before the repaint is asked for.
    connect(detailBox_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ShowDetail = on && elevationLibrary_->isChecked();
        scene_.FollowDetail = on;
        scene_.CatchUpDetail();
        emit scene_.Changed();
    });
    // Goes through a setter of the scene, unlike the chase settings below, which are plain fields
    // and ask for no repaint.
    connect(plotGps_, &QCheckBox::toggled, this, [this](bool on) { scene_.SetPlotGps(on); });
    connect(chaseGps_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ChaseGps = on;
        gpsDistance_->setEnabled(on);
    });
    connect(gpsDistance_, &QSpinBox::valueChanged, this, [this](int metres) { scene_.ChaseDistance = metres; });
    return page;
}

// Light strengths on the left, the date and time that place the sun on the right. All four
// controls end in `UpdateSunLight`, which gets no value from them.
QWidget* TCvn3DForm::BuildLightingPage() {
    auto* page = NewPage(options_, "LightingPage");
    auto* row = new QHBoxLayout(page);
    QFormLayout* intensity = GroupOf(row, "LightIntensityGroupBox", Translate("3D00320", "Intensity"));
    QFormLayout* direction = GroupOf(row, "LightDirectionGroupBox", Translate("3D00350", "Direction"));
    // At 50 and 100 of 100 the sliders start where the viewer's own `Ambient` of 0.5 and `Diffuse`
    // of 1 stand.
    ambient_ = Slider(page, "AmbientTrackBar", 100, 50);
    diffuse_ = Slider(page, "DiffuseTrackBar", 100, 100);
    // Read once for both boxes: two readings around midnight could pair the old date with the new
    // time.
    const QDateTime now = QDateTime::currentDateTime();
    lightingDate_ = new QDateEdit(now.date(), page);
    lightingDate_->setObjectName("LightingDateEdit");
    lightingDate_->setCalendarPopup(true);
    lightingTime_ = new QTimeEdit(now.time(), page);
    lightingTime_->setObjectName("LightingTimeEdit");
    intensity->addRow(Translate("3D00330", "Ambient"), ambient_);
    intensity->addRow(Translate("3D00340", "Sun"), diffuse_);
    direction->addRow(Translate("3D00360", "Local Date:"), lightingDate_);
    direction->addRow(Translate("3D00370", "Local Time:"), lightingTime_);
    connect(ambient_, &QSlider::valueChanged, this, [this] { UpdateSunLight(); });
    connect(diffuse_, &QSlider::valueChanged, this, [this] { UpdateSunLight(); });
    connect(lightingDate_, &QDateEdit::dateChanged, this, [this] { UpdateSunLight(); });
    connect(lightingTime_, &QTimeEdit::timeChanged, this, [this] { UpdateSunLight(); });
    return page;
}

// Mouse gestures and their functions on the left, the joystick on the right. The two mouse lists
// work as a pair: the first chooses a gesture, the second shows its function and changes it.
QWidget* TCvn3DForm::BuildControlsPage() {
    auto* page = NewPage(options_, "ControlsPage");
    auto* row = new QHBoxLayout(page);
    QFormLayout* form = GroupOf(row, "MouseGroupBox", Translate("3D00380", "Mouse"));
    mouseThrottle_ = CheckBox(page, "MouseThrottleCheckBox", Translate("3D00390", "Throttle"), false);
    throttleBar_ = Slider(page, "MouseThrottleTrackBar", 20);
    mouseAction_ = ChoiceBox(page, "MouseActionComboBox", MouseActionNames());
    mouseFunction_ = ChoiceBox(page, "MouseFunctionComboBox", MouseFunctionNames());
    // Puts back the first of the two tables of defaults; the advanced page has buttons for both.
    auto* defaults = MakeButton(page, "RestoreMouseButton", Translate("3D00400", "Defaults"),
                                [this] { RestoreMouseActions(MouseDefaults1); });
    form->addRow(mouseThrottle_, throttleBar_);
    auto* gesture = new QHBoxLayout;
    gesture->addWidget(mouseAction_, 1);
    gesture->addWidget(mouseFunction_, 1);
    form->addRow(gesture);
    form->addRow(defaults);
    // Has to be added before the loop below, as `findChildren` searches at all depths and so
    // narrows the three lists of the joystick group too.
    row->addWidget(BuildJoystickGroup(page), 1);
    // Long names of functions must not widen the window: the lists show them when opened.
    for (QComboBox* list : page->findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(4);
    }
    // The clock is invalidated on switching off as well as on, so a time from before a pause isn't
    // left in it for the next run of the timer.
    connect(mouseThrottle_, &QCheckBox::toggled, this, [this](bool on) {
        throttleClock_.invalidate();
        if (on) {
            throttleTimer_->start();
        } else {
            throttleTimer_->stop();
        }
    });
    connect(throttleBar_, &QSlider::valueChanged, &scene_, &TTerrainScene::SetThrottlePosition);
    // Choosing "Wheel Down", index 1, shows the function in `MouseActions[1]`. The index is -1
    // when nothing is chosen, and the function box then keeps what it shows.
    connect(mouseAction_, &QComboBox::currentIndexChanged, this, [this](int action) {
        if (action >= 0) mouseFunction_->setCurrentIndex(static_cast<int>(scene_.MouseActions[action]));
    });
    // `activated` is sent when the user picks an item, not when `setCurrentIndex` does. Showing
    // another gesture's function, as the handler above does, therefore neither rewrites the table
    // nor saves the settings.
    connect(mouseFunction_, &QComboBox::activated, this, [this](int function) {
        const int action = mouseAction_->currentIndex();
        if (action < 0 || function < 0) return;
        // The cast holds because the names stand in the order of the enum.
        scene_.MouseActions[action] = static_cast<NavFunction>(function);
        SaveSettings();
    });
    return page;
}

// Replaces the functions of all gestures at once and saves them, so the user's own assignments are
// gone. The box is updated with `setCurrentIndex`, which doesn't set off the `activated` handler
// and so causes no second save.
void TCvn3DForm::RestoreMouseActions(const TMouseActionTable& table) {
    scene_.MouseActions = table;
    // The function box shows the chosen gesture's function of the new table.
    if (const int action = mouseAction_->currentIndex(); action >= 0)
        mouseFunction_->setCurrentIndex(static_cast<int>(scene_.MouseActions[action]));
    SaveSettings();
}

// Lays out the joystick's controls and creates its timer. The lists of joysticks and buttons start
// empty, while the list of functions is filled here and stays the same for all devices.
QWidget* TCvn3DForm::BuildJoystickGroup(QWidget* parent) {
    auto* group = new QGroupBox(Translate("3D00410", "Joystick"), parent);
    group->setObjectName("JoystickGroupBox");
    auto* grid = new QGridLayout(group);
    joystickBox_ = ChoiceBox(group, "JoystickComboBox");
    joyEnabled_ = CheckBox(group, "JoyEnabledCheckBox", Translate("3D00420", "Enabled"), false);
    autoLevel_ = CheckBox(group, "AutoLevelCheckBox", Translate("3D00430", "Auto Level"), false);
    gamePad_ = CheckBox(group, "GamePadCheckBox", Translate("3D00440", "Game Pad"), false);
    joyButton_ = ChoiceBox(group, "JoyButtonComboBox");
    joyButtonFunction_ = ChoiceBox(group, "JoyButtonFunctionComboBox", JoystickFunctionNames());
    // There is no button to give a function to yet; the handler of `joyButton_` enables the box
    // once one is chosen.
    joyButtonFunction_->setEnabled(false);
    grid->addWidget(joystickBox_, 0, 0, 1, 3);
    grid->addWidget(joyEnabled_, 1, 0);
    grid->addWidget(autoLevel_, 1, 1);
    grid->addWidget(gamePad_, 1, 2);
    grid->addWidget(joyButton_, 2, 0);
    grid->addWidget(joyButtonFunction_, 2, 1, 1, 2);
    joystickTimer_ = new QTimer(this);
    // 20 ms make about fifty ticks a second. The timer is set up here but not started.
    joystickTimer_->setInterval(20);
    connect(joystickTimer_, &QTimer::timeout, this, [this] { JoystickTick(); });
    connect(joystickBox_, &QComboBox::currentIndexChanged, this, [this](int index) { ChooseJoystick(index); });
    // Toggling discards the running time, so the pause while the joystick was off isn't left in
    // the clock.
    connect(joyEnabled_, &QCheckBox::toggled, this, [this] { joystickClock_.invalidate(); });
    connect(joyButton_, &QComboBox::currentIndexChanged, this, [this](int button) {
        joyButtonFunction_->setEnabled(button >= 0);
        // No button, or a code of no function: the box shows none.
        const bool known = button >= 0 && button < static_cast<int>(buttonFunctions_.size());
        // Index -1 leaves the box without a selection. The size is checked first because the list
        // of buttons and `buttonFunctions_` are separate and a button may have no entry yet.
        joyButtonFunction_->setCurrentIndex(known ? static_cast<int>(buttonFunctions_[static_cast<std::size_t>(button)])
                                                  : -1);
    });
    // Reacts to the user's own choice, not to the handler above showing a function. A button
    // without an entry in `buttonFunctions_` is ignored, so nothing is written past its end.
    connect(joyButtonFunction_, &QComboBox::activated, this, [this](int function) {
        const int button = joyButton_->currentIndex();
        if (button < 0 || button >= static_cast<int>(buttonFunctions_.size()) || function < 0) return;
        buttonFunctions_[static_cast<std::size_t>(button)] = static_cast<JoyFunction>(function);
        // Settings count buttons from 1: the first in the list, index 0, is stored as "Button1".
        // The key belongs to the joystick, so the choice is written while one is open and
        // otherwise lasts in memory alone.
        if (joystick_.IsOpen()) Settings(JoystickKey()).WriteInt(QStringLiteral("Button%1").arg(button + 1), function);
    });
    // Comes last, when the group's boxes, timer and connections all exist.
    FollowJoysticks();
    return group;
}

// Water levels on the left, the sources of elevation on the right. The water controls differ just
// in the field they set and share one maker of handlers; the sources need handlers of their own,
// as they touch more than one thing.
QWidget* TCvn3DForm::BuildElevationPage() {
    auto* page = NewPage(options_, "ElevationPage");
    auto* groups = new QHBoxLayout(page);
    auto* water = new QGroupBox(Translate("3D00445", "Water Level"), page);
    water->setObjectName("WaterLevelGroupBox");
    auto* sources = new QGroupBox(Translate("F0302230", "Data Source"), page);
    sources->setObjectName("DataSourceGroupBox");
    groups->addWidget(water, 1);
    groups->addWidget(sources, 1);
    auto* form = new QFormLayout(water);
    auto* sourceForm = new QFormLayout(sources);
    // A control of the water sets its value in the scene, which is then drawn again.
    const auto sets = [this](auto& value) {
        // The handler outlives this method, so it keeps a reference to the scene's own field;
        // passing a local variable to `sets` would leave it dangling. The `auto` parameter lets
        // the same code serve check boxes with a bool and number boxes with an int.
        return [this, &value](auto chosen) {
            value = chosen;
            emit scene_.Changed();
        };
    };
    waterSurface_ = CheckBox(page, "WaterSurfaceCheckBox", Translate("3D00450", "Water Surface:"), false);
    // Metres of height, negative for levels below zero.
    waterLevel_ = NumberBox(page, "WaterSurfaceAltEdit", -12000, 9000, " m");
    form->addRow(waterSurface_, waterLevel_);
    connect(waterSurface_, &QCheckBox::toggled, this, sets(scene_.WaterSurface));
    connect(waterLevel_, &QSpinBox::valueChanged, this, sets(scene_.WaterSurfaceMetres));
    waterDeep_ = CheckBox(page, "WaterDeepCheckBox", Translate("3D00460", "Deep Water*:"), false);
    // Counted downwards from the surface, hence no negative values. With the surface at 200 m, a
    // depth of 100 m draws the deep level at 100 m, and it moves along when the surface is
    // changed.
    waterDepth_ = NumberBox(page, "WaterDeepAltEdit", 0, 12000, " m");
    waterDepth_->setValue(100);
    form->addRow(waterDeep_, waterDepth_);
    form->addRow(new QLabel(Translate("3D00470", "* Depth below surface"), page));
    connect(waterDeep_, &QCheckBox::toggled, this, sets(scene_.WaterDeep));
    connect(waterDepth_, &QSpinBox::valueChanged, this, sets(scene_.WaterDeepMetres));
    elevationLibrary_ = CheckBox(page, "ElevationLibCheckBox", Translate("3D00480", "Corvane Elevation Library"), true);
    sourceForm->addRow(elevationLibrary_);
    // The counterpart of the detail box on the map page: either one unticked hides the terrain,
    // and ticking one shows it if the other is ticked too. `FollowDetail` is left as it is.
    connect(elevationLibrary_, &QCheckBox::toggled, this, [this](bool on) {
        // The detail follows the camera while hidden, as a map's own terrain mesh is drawn with its drape: it is shown
        // as it is, with the mesh and the holes cut for it.
        scene_.ShowDetail = on && detailBox_->isChecked();
        emit scene_.Changed();
    });
    mapElevation_ = CheckBox(page, "MapElevationCheckBox", Translate("3D00490", "Embedded Map Elevation Data"), true);
    sourceForm->addRow(mapElevation_);
    // The pane is hidden on both changes and before the mesh is requested, which happens on
    // ticking alone. The repaint is asked for first, so a mesh the scene already has appears
    // without waiting for the request.
    connect(mapElevation_, &QCheckBox::toggled, this, [this](bool on) {
        meshPane_->hide();
        scene_.ShowChartMesh = on;
        emit scene_.Changed();
        if (on) RequestTrennikMesh();
    });
    return page;
}

// Sky colour, anti-aliasing and the two tables of mouse defaults. The page works without a viewer:
// the colour button then keeps its own colour and the anti-aliasing list is disabled.
QWidget* TCvn3DForm::BuildAdvancedPage() {
    auto* page = NewPage(options_, "AdvancedPage");
    auto* form = new QFormLayout(page);
    auto* sky = new TColorButton(page);
    sky->setObjectName("SkyColorButton");
    sky->setToolTip(Translate("3D00520", "Sky Color"));
    if (viewer_) sky->SetColor(viewer_->SkyColor);
    form->addRow(Translate("3D00520", "Sky Color"), sky);
    // Looks up `viewer_` at the moment of the choice instead of keeping the pointer it had while
    // the page was built, and does nothing if there is none.
    connect(sky, &TColorButton::ColorChanged, this, [this](const QColor& color) {
        if (!viewer_) return;
        viewer_->SkyColor = color;
        // `SkyColor` is a plain field of the viewer, so the repaint has to be asked for; `paintGL`
        // then adapts the colour to the display mode.
        viewer_->update();
    });
    auto* antiAliasing = ChoiceBox(page, "AntiAliasingComboBox");
    antiAliasing->setToolTip(Translate("3D00556", "Smooths the edges in the 3D view; more samples draw more slowly"));
    // In the order of `AntiAliasing`, as the loop stores each position as the item's data and the
    // handler casts it back: "2X HQ" at position 3 becomes `X2Hq`.
    const QStringList modes{
        Translate("3D00551", "Default"), Translate("3D00552", "None"), "2X", "2X HQ", "4X", "4X HQ"};
    for (int i = 0; i < modes.size(); ++i) antiAliasing->addItem(modes[i], i);
    form->addRow(Translate("3D00550", "Anti-Aliasing:"), antiAliasing);
    antiAliasing->setEnabled(viewer_ != nullptr);
    // Sent for the user's choice, so selecting an entry from code doesn't set the mode again.
    connect(antiAliasing, &QComboBox::activated, this, [this, antiAliasing](int index) {
        if (index >= 0) SetAntiAliasing(static_cast<AntiAliasing>(antiAliasing->itemData(index).toInt()));
    });
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(MakeButton(page, "MouseDefaults1Button", Translate("3D00530", "Mouse Defaults 1"),
                                   [this] { RestoreMouseActions(MouseDefaults1); }));
    defaults->addWidget(MakeButton(page, "MouseDefaults2Button", Translate("3D00540", "Mouse Defaults 2"),
                                   [this] { RestoreMouseActions(MouseDefaults2); }));
    form->addRow(defaults);
    fixedMouseHeight_ = CheckBox(page, "FixedMouseHeightCheckBox", Translate("3D00395", "Fixed Mouse Height"), true);
    form->addRow(fixedMouseHeight_);
    return page;
}
