/*
 * Runs the window of the 3D terrain view: it lays out the viewer, 2D map, instruments and option
 * pages, and ties them to one shared scene. Number boxes, keys, the mouse throttle and the
 * joystick change scene_, and its CameraChanged signal brings the result back to the instruments
 * and asks for new map elevation. The flag navigating_ decides whether input flies the camera or
 * edits the pages. A map becomes the drape through SetRasterDrape, SetMapTexture or SetDrapeMap,
 * which end in the same refresh whatever their outcome. The controls must exist before settings
 * are loaded or the mode is set, since both reach straight into them.
 */
#include "elevation/view3d/ui/view3d_window.h"

#include <GL/gl.h>

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScopeGuard>
#include <QSlider>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVector4D>
#include <QWheelEvent>

#include <functional>
#include <optional>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "elevation/view3d/map_drape.h"
#include "elevation/view3d/ui/drape_map_pane.h"
#include "elevation/view3d/ui/instrument_dials.h"
#include "elevation/view3d/ui/option_controls.h"
#include "geodesy/projections/trennik_mercator.h"
#include "geodesy/text/location_text.h"
#include "maprecord/map_info.h"
#include "mapview/map_view.h"
#include "platform/paths.h"
#include "platform/settings.h"

using namespace View3DControls;

namespace {

constexpr double Degrees = 180 / std::numbers::pi;
// The general options of the view lie in the 3D section of this key; water and elevation choices
// lie under ViewKey and the mouse actions under MouseKey.
const QString ProgramKey = "Software\\Corvane\\Corvane45";
const QString ViewKey = "Software\\Corvane\\Corvane45\\3D";
const QString MouseKey = "Software\\Corvane\\Mouse";
/// Milliseconds between the steps of the mouse throttle.
constexpr int ThrottleInterval = 50;
constexpr int View3DHelp = 3000;

// The static sits inside the function, so it is built at first use, whatever order the globals of
// the program start up in. An empty function means that the system itself is asked.
std::function<bool()>& OpenGLProbe() {
    static std::function<bool()> probe;
    return probe;
}

// Three states: empty while nobody has asked, then true or false. Resetting it makes the next
// OpenGLAvailable ask again.
std::optional<bool>& OpenGLAnswer() {
    static std::optional<bool> answer;
    return answer;
}

/// The seconds since the last step of a flight that the clock times; none at the first step, which starts the clock.
std::optional<double> SecondsSinceLastStep(QElapsedTimer& clock) {
    // The clock is invalid before its first start and after invalidate(), which is how the tick
    // methods drop a pause from the flight.
    if (!clock.isValid()) {
        clock.start();
        return std::nullopt;
    }
    // restart() returns the milliseconds gone by and begins the next interval in one go, so no
    // time is lost between steps: a tick after 50 ms gives 0.05.
    return clock.restart() / 1000.0;
}

// Creating a context is not proof enough, so the context is also made current on an offscreen
// surface. This needs no visible window and can run before the form decides what to build.
bool AskSystemForOpenGL() {
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    // The surface takes the format that the context really got, which may differ from the one
    // asked for; makeCurrent needs the two to be compatible.
    surface.setFormat(context.format());
    surface.create();
    return surface.isValid() && context.makeCurrent(&surface);
}

}  // namespace

// Asks once and keeps the answer, a refusal included. A probe set through SetOpenGLProbe takes the
// place of the system's answer.
bool TCvn3DForm::OpenGLAvailable() {
    if (!OpenGLAnswer()) OpenGLAnswer() = OpenGLProbe() ? OpenGLProbe()() : AskSystemForOpenGL();
    return *OpenGLAnswer();
}

// Forgets the remembered answer along with the old probe, or the new one would not be asked.
// Windows already built keep the viewer or the message they were made with.
void TCvn3DForm::SetOpenGLProbe(std::function<bool()> probe) {
    OpenGLProbe() = std::move(probe);
    OpenGLAnswer().reset();
}

// The mode is given to a viewer as it is built, so a change means a new viewer in the old one's
// place. Whatever was set on the old viewer from outside has to be carried over here: colours,
// light, the click connection and the focus. Without OpenGL there is no viewer and nothing
// happens.
void TCvn3DForm::SetAntiAliasing(AntiAliasing mode) {
    if (!viewer_ || viewer_->Mode() == mode) return;
    auto* viewer = new TTerrainViewer(scene_, this, mode);
    viewer->SkyColor = viewer_->SkyColor;
    viewer->Ambient = viewer_->Ambient;
    viewer->Diffuse = viewer_->Diffuse;
    connect(viewer, &TTerrainViewer::Clicked, this, [this] { SetNavigating(true); });
    // replaceWidget hands back the layout item of the old viewer, which the caller owns. Deleting
    // the item leaves the widget itself alive, hence the second delete.
    delete layout()->replaceWidget(viewer_, viewer);
    delete viewer_;
    viewer_ = viewer;
    // The old viewer took its frameSwapped connection with it. Without a new one the hourglass
    // would stay up until the window is hidden.
    if (waitingForFrame_)
        connect(
            viewer_, &QOpenGLWidget::frameSwapped, this, [this] { EndFirstFrameWait(); }, Qt::SingleShotConnection);
    if (navigating_) viewer_->setFocus();
}

TCvn3DForm::TCvn3DForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Cvn3DForm");
    setWindowTitle(Translate("3D00000", "Corvane 3D Map View"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without OpenGL viewer_ stays null and a message takes its place in the layout, so the rest
    // of the class tests viewer_ before it uses it.
    if (OpenGLAvailable()) {
        viewer_ = new TTerrainViewer(scene_, this);
        layout->addWidget(viewer_, 1);
        connect(viewer_, &TTerrainViewer::Clicked, this, [this] { SetNavigating(true); });
    } else {
        auto* message =
            new QLabel(Translate("3D00600", "The 3D view needs OpenGL, which this system does not offer."), this);
        message->setObjectName("NoOpenGLLabel");
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        layout->addWidget(message, 1);
    }
    auto* lower = new QWidget(this);
    lower->setObjectName("ControlPanel");
    auto* row = new QHBoxLayout(lower);
    row->addWidget(BuildFlatMap());
    instruments_ = BuildInstruments();
    row->addWidget(CollapseBar(lower, "CollapseInstrumentsPanel", Translate("3D00560", "Hide Instruments"),
                               Translate("3D00561", "Show Instruments"), {instruments_}));
    row->addWidget(instruments_);
    // The options are built ahead of their collapse bar, which needs their pointer, and added to
    // the row after it, so that the bar stands on their left.
    QWidget* options = BuildOptions();
    // The option pages fold away with the mode and help buttons beside them.
    auto* modeButtons = new QWidget(lower);
    modeButtons->setObjectName("ModeButtonsPanel");
    auto* modes = new QVBoxLayout(modeButtons);
    modes->setContentsMargins(0, 0, 0, 0);
    row->addWidget(CollapseBar(lower, "CollapseOptionsPanel", Translate("3D00562", "Hide Display Controls"),
                               Translate("3D00563", "Show Display Controls"), {options, modeButtons}));
    row->addWidget(options, 1);
    const auto modeButton = [lower, modes](const QString& name, const QString& caption, const QString& hint) {
        auto* button = Make<QToolButton>(lower, name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(90);
        modes->addWidget(button);
        return button;
    };
    editButton_ = modeButton("EditSpeedButton", Translate("3D00150", "Edit"),
                             Translate("3D00151", "Change the options; the keys then work in the pages"));
    navigateButton_ = modeButton("NavigateSpeedButton", Translate("3D00160", "Navigate"),
                                 Translate("3D00161", "Fly with the keys, the wheel and the mouse (F12)"));
    // The two buttons form no exclusive group. A click on the one already down lets it up, and
    // SetNavigating, run by that same click, presses it again.
    for (QToolButton* button : {editButton_, navigateButton_}) button->setCheckable(true);
    QToolButton* help = modeButton("HelpButton", Translate("G00140", "&Help..."),
                                   Translate("3D00165", "Open the guide at the 3D view"));
    connect(help, &QToolButton::clicked, this, [] { ShowHelp(View3DHelp); });
    modes->addStretch();
    row->addWidget(modeButtons);
    SetHelpContext(*this, View3DHelp);
    connect(editButton_, &QToolButton::clicked, this, [this] { SetNavigating(false); });
    connect(navigateButton_, &QToolButton::clicked, this, [this] { SetNavigating(true); });
    // A bar between the view and the controls: its button hides the controls, a double click moves them to the
    // other side of the view.
    auto* bar = new QWidget(this);
    bar->setObjectName("CollapseBar");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    collapse_ = new QToolButton(bar);
    collapse_->setObjectName("CollapseButton");
    collapse_->setAutoRaise(true);
    collapse_->setFixedHeight(12);
    barRow->addStretch();
    barRow->addWidget(collapse_);
    barRow->addStretch();
    bar->installEventFilter(this);
    lower_ = lower;
    bar_ = bar;
    // SetBottomLayout counts on this order of the column: view 0, bar 1, controls 2, status bar 3.
    layout->addWidget(bar);
    layout->addWidget(lower);
    connect(collapse_, &QToolButton::clicked, this, [this] {
        // isHidden tells the panel's own state, even while the window as a whole is not on the
        // screen; isVisible would be false then.
        lower_->setVisible(lower_->isHidden());
        ShowCollapseArrow();
    });
    ShowCollapseArrow();

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("StatusBar");
    cameraPane_ = new QLabel(statusBar_);
    cameraPane_->setObjectName("CameraLocationStatusPane");
    gpsPane_ = new QLabel(statusBar_);
    gpsPane_->setObjectName("GpsLocationStatusPane");
    statusBar_->addWidget(cameraPane_, 1);
    statusBar_->addWidget(gpsPane_, 1);
    meshPane_ = new QLabel(Translate("3D00495", "Selvarin\u00ae map elevation data not available for visible area"),
                           statusBar_);
    meshPane_->setObjectName("TrennikElevationStatusPane");
    meshPane_->setStyleSheet("QLabel { color: #c00000; font-weight: bold; }");
    statusBar_->addWidget(meshPane_);
    // Stays hidden until LoadTrennikMesh receives a mesh without vertices while map elevation is
    // switched on.
    meshPane_->hide();
    layout->addWidget(statusBar_);

    throttleTimer_ = new QTimer(this);
    throttleTimer_->setInterval(ThrottleInterval);
    connect(throttleTimer_, &QTimer::timeout, this, [this] { ThrottleTick(); });
    // The way back from the scene: whatever moved the camera, the boxes and dials are brought into
    // line here, and the terrain for the new place is requested.
    connect(&scene_, &TTerrainScene::CameraChanged, this, [this] {
        UpdateInstruments();
        RequestTrennikMesh();
    });
    meshWorker_.OnMeshReady = [this](TTrennikMesh& mesh) { LoadTrennikMesh(mesh); };
    connect(&scene_, &TTerrainScene::DrapeChanged, this, [this] { UpdateSunLight(); });
    // A filter on the application sees key presses before the control that has the focus does,
    // which lets eventFilter fly the camera from anywhere in the window.
    qApp->installEventFilter(this);
    // These two calls come last because they use controls, covers and panes made above.
    LoadSettings();
    SetNavigating(true);
    resize(1000, 760);
}

// Gives back an hourglass still waiting for its frame, and leaves the application's event filter
// before the members go. The settings are read out of the controls, which are still alive here: Qt
// deletes child widgets later, in the base class destructor.
TCvn3DForm::~TCvn3DForm() {
    EndFirstFrameWait();
    qApp->removeEventFilter(this);
    SaveSettings();
}

// Makes a narrow upright button that folds the given panels as one. The first panel decides the
// direction: if it is hidden, the whole group is shown, otherwise the whole group is hidden. The
// list must therefore not be empty, and the panels should start out shown, as the first arrow and
// hint assume.
QWidget* TCvn3DForm::CollapseBar(QWidget* parent, const QString& name, const QString& hideText, const QString& showText,
                                 const QList<QWidget*>& panels) {
    auto* bar = new QToolButton(parent);
    bar->setObjectName(name);
    bar->setAutoRaise(true);
    bar->setArrowType(Qt::RightArrow);
    bar->setToolTip(hideText);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setFixedWidth(14);
    connect(bar, &QToolButton::clicked, this, [this, bar, hideText, showText, panels] {
        const bool shown = panels.front()->isHidden();
        for (QWidget* panel : panels) panel->setVisible(shown);
        bar->setArrowType(shown ? Qt::RightArrow : Qt::LeftArrow);
        bar->setToolTip(shown ? hideText : showText);
        // The covers of NAVIGATE mode follow the pages.
        SetNavigating(navigating_);
    });
    return bar;
}

QWidget* TCvn3DForm::BuildFlatMap() {
    auto* box = new QWidget(this);
    box->setObjectName("FlatMapBox");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* pane = new TFlatMapPane(scene_, box);
    flatMap_ = pane;
    column->addWidget(pane, 1);
    auto* buttons = new QHBoxLayout;
    const auto zoom = [&](const QString& name, const QString& icon, const QString& hint, bool in) {
        auto* button = new QToolButton(box);
        button->setObjectName(name);
        button->setIcon(ToolIcon(icon));
        button->setToolTip(hint);
        // drapeMap_ is looked up at the click, not now, because UseMapKinds creates it later. The
        // click goes to whichever of the two maps is showing. The inner lambda copies what it
        // needs, since the locals of this method are gone by then.
        connect(button, &QToolButton::clicked, pane, [this, pane, in] {
            if (drapeMap_ && drapeMap_->isVisible()) {
                in ? drapeMap_->View().ZoomIn() : drapeMap_->View().ZoomOut();
            } else {
                in ? pane->ZoomIn() : pane->ZoomOut();
            }
        });
        buttons->addWidget(button);
        return button;
    };
    zoomIn_ = zoom("FlatZoomIn", "zoom-in", Translate("3D00180", "Zoom the 2D map in"), true);
    zoomOut_ = zoom("FlatZoomOut", "zoom-out", Translate("3D00190", "Zoom the 2D map out"), false);
    auto* drag = new QToolButton(box);
    drag->setObjectName("DragButton");
    drag->setIcon(ToolIcon("hand"));
    drag->setCheckable(true);
    drag->setChecked(true);
    drag->setToolTip(Translate("3D00196", "Drag the 2D map"));
    connect(drag, &QToolButton::toggled, pane, [pane](bool on) { pane->SetDragging(on); });
    buttons->addWidget(drag);
    buttons->addStretch();
    column->addLayout(buttons);
    // update() only marks the pane for repainting, so several scene changes in a row can merge
    // into one paint. qOverload<> picks the form without arguments.
    connect(&scene_, &TTerrainScene::Changed, pane, qOverload<>(&QWidget::update));
    return box;
}

QWidget* TCvn3DForm::BuildInstruments() {
    auto* page = new QTabWidget(this);
    page->setObjectName("InstrumentsPages");
    auto* panel = new QWidget(page);
    auto* grid = new QGridLayout(panel);
    horizon_ = new THorizonWidget(scene_, panel);
    compass_ = new TCompassWidget(scene_, panel);
    grid->addWidget(horizon_, 0, 0);
    grid->addWidget(compass_, 0, 1);
    auto* form = new QFormLayout;
    altitudeEdit_ = NumberBox(panel, "AltitudeEdit", -12000, 1000000, " m");
    heightEdit_ = NumberBox(panel, "HeightEdit", 0, 1000000, " m");
    // The range reaches one past either end of the 0 to 359 that UpdateInstruments shows. A step
    // up from 359 gives 360 and a step down from 0 gives -1, so the heading can be turned through
    // north in both directions.
    headingEdit_ = NumberBox(panel, "HeadingEdit", -1, 360, "°");
    headingEdit_->setWrapping(true);
    pitchEdit_ = NumberBox(panel, "PitchEdit", -90, 90, "°");
    form->addRow(Translate("3D00060", "Altitude:"), altitudeEdit_);
    form->addRow(Translate("3D00070", "Height:"), heightEdit_);
    form->addRow(Translate("3D00080", "Heading:"), headingEdit_);
    form->addRow(Translate("3D00090", "Pitch:"), pitchEdit_);
    speedLabel_ = new QLabel(panel);
    speedLabel_->setObjectName("SpeedLabel");
    form->addRow(speedLabel_);
    grid->addLayout(form, 0, 2);
    page->addTab(panel, Translate("3D00050", "Instruments"));
    connect(headingEdit_, &QSpinBox::valueChanged, this, [this](int value) { scene_.SetTrueHeading(value); });
    connect(pitchEdit_, &QSpinBox::valueChanged, this, [this](int value) { scene_.SetPitch(value); });
    // The box holds an altitude, but the scene takes a height above the ground in scene units, so
    // the ground under the camera is subtracted. With 10 metres to a unit and ground at 20 units,
    // 500 m becomes 500 / 10 - 20 = 30 units. Without a drape the entry is ignored.
    connect(altitudeEdit_, &QSpinBox::valueChanged, this, [this](int metres) {
        if (!scene_.HasDrape()) return;
        const QVector3D camera = scene_.CameraPosition();
        scene_.SetCameraHeight(metres / scene_.MetresPerUnit() - scene_.SceneHeightAt(camera.x(), camera.y()));
    });
    connect(heightEdit_, &QSpinBox::valueChanged, this,
            [this](int metres) { scene_.SetCameraHeight(metres / scene_.MetresPerUnit()); });
    return page;
}

// Names the settings by the vendor and product numbers of the device, so two joysticks of the same
// model share their button functions. The numbers belong to the joystick last opened, so
// ChooseJoystick opens the device before it asks for the key.
QString TCvn3DForm::JoystickKey() const {
    return QStringLiteral("Software\\Corvane\\Joystick\\%1\\%2").arg(joystick_.Vendor()).arg(joystick_.Product());
}

// Clears the button list and functions first, so that an index of -1 or a device that fails to
// open leaves nothing of the previous joystick behind.
void TCvn3DForm::ChooseJoystick(int index) {
    joyButton_->clear();
    buttonFunctions_.clear();
    if (index < 0 || !joystick_.Open(joystickBox_->itemData(index).toString())) return;
    const Settings key(JoystickKey());
    // Buttons count from 1 in the settings and in the list but from 0 in buttonFunctions_: Button1
    // lands at index 0. A button without a stored value gets code 0.
    for (int n = 1; n <= joystick_.State().ButtonCount; ++n) {
        const int code = key.ReadInt(QStringLiteral("Button%1").arg(n), 0);
        // The low 7 bits hold the function; a code above the last function does nothing.
        buttonFunctions_.push_back(static_cast<JoyFunction>(code & 0x7F));
        joyButton_->addItem(Translate("3D00040", "Button") + ' ' + QString::number(n));
    }
}

// Brings the box into line with the devices present, then opens one if none is open. The box is
// refilled only when the list differs, so that a steady set of devices leaves the control alone.
void TCvn3DForm::FollowJoysticks() {
    const QStringList devices = TJoystickDevice::List();
    QStringList listed;
    for (int i = 0; i < joystickBox_->count(); ++i) listed << joystickBox_->itemData(i).toString();
    if (devices != listed) {
        // Clearing and filling move the current index. Without the blocker those passing changes
        // would look like choices by the user.
        const QSignalBlocker quiet(joystickBox_);
        joystickBox_->clear();
        for (const QString& path : devices)
            joystickBox_->addItem(
                Translate("3D00030", "Joystick") + QStringLiteral(" %1").arg(TJoystickDevice::Number(path)), path);
        // The chosen joystick while it is there; none while it is away.
        joystickBox_->setCurrentIndex(joystickBox_->findData(joystick_.Path()));
    }
    joystickBox_->parentWidget()->setEnabled(!devices.isEmpty());
    // An open joystick is kept, even when other devices came or went.
    if (joystick_.IsOpen()) return;
    const int index = ChosenJoystickIndex();
    if (index < 0) return;
    {
        const QSignalBlocker quiet(joystickBox_);
        joystickBox_->setCurrentIndex(index);
    }
    // The index was set with signals blocked, so the device has to be opened by a direct call.
    ChooseJoystick(index);
}

// Finds the list entry to open, or -1 for none. With no joystick chosen before, it is the first
// entry; with a path but no name, the entry with that path; otherwise the name must match, too.
int TCvn3DForm::ChosenJoystickIndex() const {
    if (joystick_.Path().isEmpty()) return joystickBox_->count() > 0 ? 0 : -1;
    const int same = joystickBox_->findData(joystick_.Path());
    if (joystick_.Name().isEmpty()) return same;
    // Plugged in again, a joystick may come back under another number, and another device may have taken its own.
    const auto named = [this](int index) {
        const auto makeup = TJoystickDevice::Describe(joystickBox_->itemData(index).toString());
        return makeup && makeup->Name == joystick_.Name();
    };
    if (same >= 0 && named(same)) return same;
    for (int index = 0; index < joystickBox_->count(); ++index) {
        if (named(index)) return index;
    }
    return -1;
}

void TCvn3DForm::JoystickTick() {
    // Input counts only while this window is active. Stopping the clock matters: otherwise the
    // first step after ten seconds in another window would fly ten seconds' distance at once.
    if (!isActiveWindow()) {
        joystickClock_.invalidate();
        return;
    }
    // Pads come and go, and a wireless one drops out for a moment: once a second the list follows them.
    if (!joystickSearch_.isValid() || joystickSearch_.hasExpired(1000)) {
        joystickSearch_.start();
        FollowJoysticks();
    }
    // A step whose reading fails does nothing, and the time away is no step of the flight.
    if (!joystick_.IsOpen() || !joystick_.Poll()) {
        joystickClock_.invalidate();
        return;
    }
    StepJoystick(joystick_.State());
}

// Carries one reading into the scene. In NAVIGATE mode with the joystick enabled it is a timed
// step of the flight; otherwise just the hat is used, to turn the look.
void TCvn3DForm::StepJoystick(const TJoystickState& state) {
    for (int i = 0; i < state.ButtonCount; ++i) {
        // The lowest button held becomes the current one in the list: with the bits 0110 that is
        // index 1, shown as button 2. The shift needs ButtonCount to stay within the 32 bits of an
        // unsigned int.
        if (state.Buttons & (1u << i)) {
            joyButton_->setCurrentIndex(i);
            break;
        }
    }
    if (!navigating_ || !joyEnabled_->isChecked()) {
        scene_.SetLookAngle(state.Hat);
        // The time spent so is no step of the flight.
        joystickClock_.invalidate();
        return;
    }
    const std::optional<double> seconds = SecondsSinceLastStep(joystickClock_);
    if (!seconds) return;
    scene_.JoystickStep(state, buttonFunctions_, *seconds, gamePad_->isChecked(), autoLevel_->isChecked());
    // The factor 0.001 * 3600 turns metres a second into kilometres an hour: 100 becomes 360.
    if (std::abs(scene_.JoystickSpeed()) > 1) {
        speedLabel_->setText(FormatSpeed(scene_.JoystickSpeed() * 0.001 * 3600));
    } else if (!mouseThrottle_->isChecked()) {
        speedLabel_->setText(FormatSpeed(0));
    }
}

void TCvn3DForm::SetTitle(const QString& mapName) {
    setWindowTitle("Corvane 3D - " + mapName);
}

void TCvn3DForm::SetGpsStatusText(const QString& text) {
    gpsPane_->setText(text);
}

// Creates the two map views that need the kinds of maps; the first call counts and later ones
// return at once. Until then SetRasterDrape and SetDrapeMap return false. vectorMap_ stays hidden
// and serves to draw textures, while drapeMap_ is shown to the user.
void TCvn3DForm::UseMapKinds(const TMapKinds& kinds) {
    if (drapeMap_) return;
    vectorMap_ = new TCvnMap(kinds, this);
    vectorMap_->setObjectName("VectorDrapeMap");
    vectorMap_->hide();
    QWidget* box = flatMap_->parentWidget();
    drapeMap_ = new TDrapeMapPane(kinds, scene_, box);
    drapeMap_->hide();
    // The raster pane shares its place with the flat map, and the drape methods show one and hide
    // the other. The cast relies on the box layout that BuildFlatMap gives this parent.
    static_cast<QBoxLayout*>(box->layout())->insertWidget(0, drapeMap_, 1);
    // Passes on the present state of a button, then its later changes, as the pane is made long
    // after the buttons. The names must match the object names of the controls: findChild gives
    // null for an unknown one, and it is used unchecked.
    const auto follow = [this](const char* name, const std::function<void(bool)>& set) {
        auto* button = findChild<QAbstractButton*>(name);
        set(button->isChecked());
        connect(button, &QAbstractButton::toggled, drapeMap_, set);
    };
    TDrapeMapPane* pane = drapeMap_;
    follow("CameraLocationCheckBox", [pane](bool on) { pane->ShowMarker(on); });
    follow("Track3DCheckBox", [pane](bool on) { pane->FollowCamera(on); });
    follow("DragButton", [pane](bool on) { pane->SetDragging(on); });
}

bool TCvn3DForm::SetRasterDrape(const TCvnMapInfo* record, const QString& fileName, const TLatLong& centre) {
    // The guard runs on each way out, after the panes have been shown or hidden, so SettleDrape
    // sees the final state.
    const auto settled = qScopeGuard([this] { SettleDrape(); });
    if (!drapeMap_) return false;
    drapeMap_->Open(record, fileName, centre);
    LeaveOwnVectorMap();
    TDrapeMapPane* pane = drapeMap_;
    // The function holds the pane and not the window. When drawing fails, the overview is emptied
    // and the flat map comes back in place of the raster pane.
    const bool drawn = scene_.SetRasterDrape(
        [pane](TDrapeTexture& texture, const TLatLong& at) { return RenderRasterDrape(pane->View(), texture, at); });
    scene_.SetOverview(drawn ? MapOverviewOf(pane->View()) : std::nullopt);
    // The map shows in the window's own view of it, in place of the drape seen from above.
    drapeMap_->setVisible(drawn);
    flatMap_->setVisible(!drawn);
    return drawn;
}

bool TCvn3DForm::SetMapTexture(bool on) {
    const auto settled = qScopeGuard([this] { SettleDrape(); });
    LeaveOwnVectorMap();
    scene_.SetOverview(std::nullopt);
    const bool drawn = scene_.SetMapTexture(on);
    // The owner's picture shows from above around the camera.
    if (drapeMap_) drapeMap_->hide();
    flatMap_->show();
    return drawn;
}

// Must run before the scene is given its new drape, because DrapeKind has to tell of the old one.
// The 2D pane gets an empty drawing function first, so that it no longer draws from the map that
// is then closed.
void TCvn3DForm::LeaveOwnVectorMap() {
    flatMap_->ShowVectorMap({}, 0, 0);
    // The drape of another map takes the place of the window's own vector map, which need not stay open.
    if (scene_.DrapeKind() == TDrapeKind::Vector && vectorMap_) vectorMap_->CloseMap();
}

// The common end of the three methods that change the drape, reached through their scope guards on
// failure as well as success.
void TCvn3DForm::SettleDrape() {
    UpdateZoomButtons();
    UpdateInstruments();
    UpdateSunLight();
}

// Opens the record in the hidden vector map and draws a first frame. Only when that frame comes
// back with a projection are the scene's drape, the overview and the panes changed; the return
// value tells which way it went.
bool TCvn3DForm::SetDrapeMap(const TCvnMapInfo& record) {
    // Whatever the record, the instruments and the sun follow.
    const auto settled = qScopeGuard([this] { SettleDrape(); });
    if (!record.IsVectorMap || !vectorMap_) return false;
    // A chart of a chart card draws itself, at the scale its edition drapes charts at.
    const bool drawsItself = IsChartCardChart && IsChartCardChart(record);
    TMapSource source{.Path = record.FileName};
    // The extension decides what goes along with the file name: .000 adds the record, .img the
    // maps listed beside it, .gmf nothing. Other files are refused unless the chart draws itself.
    if (HasExtension(record.FileName, ".000")) {
        // A collection, or the cells that the record names.
        source.Record = &record;
    } else if (HasExtension(record.FileName, ".img")) {
        if (ListImgMapsBeside) source.Cells = ListImgMapsBeside(record);
    } else if (!HasExtension(record.FileName, ".gmf") && !drawsItself) {
        return false;
    }
    const THourglass hourglass;
    vectorMap_->OpenMap(source);
    // A map that draws itself may name its own texture scale; the fixed scale stands in when it
    // names none.
    const double scale = drawsItself ? vectorMap_->Host().TextureScale().value_or(VectorDrapeScale) : VectorDrapeScale;
    TDrapeTexture frame;
    frame.Image = QImage(scene_.DetailTextureSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the map draws, which may leave
    // parts untouched.
    frame.Image.fill(Qt::white);
    const TLatLongBox bounds = vectorMap_->GetMapBounds();
    // A box with West greater than East crosses the 180 degree meridian. For West 175 and East
    // -165 the sum gets 360 added: (10 + 360) / 2 = 185, which NormalizeLongitude brings to -175.
    // Without the 360 the middle would be 5, on the far side of the earth.
    const TLatLong middle =
        drawsItself ? vectorMap_->GetCenter()
                    : NormalizeLongitude({(bounds.North + bounds.South) / 2,
                                          (bounds.West + bounds.East + (bounds.West > bounds.East ? 360 : 0)) / 2});
    frame.Projection = RenderVectorArea(*vectorMap_, frame.Image, middle, scale, false);
    if (!frame.Projection) return false;
    // The functions below outlive this call, so they hold a copy of the map's pointer rather than
    // reaching through the window.
    TCvnMap* map = vectorMap_;
    scene_.SetOverview(std::nullopt);
    // The scene gets a function that draws later textures round a given centre, together with the
    // frame already drawn. It reports false when the map yields no projection.
    scene_.SetVectorDrape(
        [map, scale, drawsItself](TDrapeTexture& texture, const TLatLong& centre) {
            // A map that draws itself keeps its own view over the camera.
            if (drawsItself) map->CenterOn(centre);
            texture.Projection = RenderVectorArea(*map, texture.Image, centre, scale);
            return texture.Projection.has_value();
        },
        std::move(frame));
    // The 2D pane zooms a map that draws itself by its own steps.
    TFlatMapPane::TZoomStep step;
    if (drawsItself) {
        // The drape and the 2D pane share one map at different scales. The step therefore first
        // sets the scale the pane is at, zooms once from there, and returns the scale that came
        // out. For other maps the step stays empty.
        step = [map](double from, bool in) {
            map->SetVectorScale(from);
            in ? map->ZoomIn() : map->ZoomOut();
            return double(map->GetVectorScale());
        };
    }
    flatMap_->ShowVectorMap([map](QImage& picture, const TLatLong& centre,
                                  double scale) { return RenderVectorArea(*map, picture, centre, scale); },
                            FlatMapScale, scale, std::move(step));
    // The 2D pane shows the map in place of the raster view.
    if (drapeMap_) drapeMap_->hide();
    flatMap_->show();
    return true;
}

void TCvn3DForm::UpdateZoomButtons() {
    // The pane zooms only a map that it draws itself.
    const bool zooms = flatMap_->ShowsVectorMap() || (drapeMap_ && !drapeMap_->isHidden());
    zoomIn_->setEnabled(zooms);
    zoomOut_->setEnabled(zooms);
}

void TCvn3DForm::CenterOnArea(const TLatLong& position) {
    if (scene_.HasDrape()) scene_.CenterOnArea(position);
}

void TCvn3DForm::ApplyInitialView() {
    scene_.ApplyInitialView();
    UpdateInstruments();
}

void TCvn3DForm::UpdateGpsPosition(const TLatLong& position, double course, double altitude) {
    scene_.UpdateGpsPosition(position, course, altitude);
}

// May be called again with the mode already in force: CollapseBar does so to refit the covers
// after a fold. The first call, from the constructor, also creates the covers.
void TCvn3DForm::SetNavigating(bool on) {
    navigating_ = on;
    // In NAVIGATE mode a click on the pages, which take no input then, brings EDIT mode.
    for (QWidget* pages : {static_cast<QWidget*>(options_), instruments_}) {
        // A reference to the member pointer, so that a cover made below is kept in the right
        // member and reused next time.
        QWidget*& cover = pages == options_ ? optionsCover_ : instrumentsCover_;
        if (!cover) {
            // The cover is a sibling of its page, so the page's geometry fits it unchanged. It is
            // raised above the page to catch the click, and the filter on the page keeps it in
            // place when the page moves or is resized.
            cover = new QWidget(pages->parentWidget());
            cover->setObjectName(pages == options_ ? "OptionsCover" : "InstrumentsCover");
            cover->setToolTip(Translate("3D00155", "Click to change the options (EDIT mode)"));
            cover->installEventFilter(this);
            pages->installEventFilter(this);
        }
        cover->setGeometry(pages->geometry());
        cover->setVisible(on && !pages->isHidden());
        cover->raise();
    }
    editButton_->setChecked(!on);
    navigateButton_->setChecked(on);
    options_->setEnabled(!on);
    // The instruments page as a whole stays enabled and just its number boxes are switched off,
    // unlike the option pages.
    for (QSpinBox* box : {altitudeEdit_, heightEdit_, headingEdit_, pitchEdit_}) box->setEnabled(!on);
    // The first tick in the new mode only starts the clocks, so that no movement builds up over the pause.
    throttleClock_.invalidate();
    joystickClock_.invalidate();
    if (on && viewer_) viewer_->setFocus();
}

// Copies the scene's state into the controls with their signals blocked. Otherwise a shown value
// would return as an edit: a heading of 37.4 is shown as 37, and the box would then turn the
// camera to 37.
void TCvn3DForm::UpdateInstruments() {
    const auto quietly = [](QSpinBox* box, int value) {
        const QSignalBlocker quiet(box);
        if (box->value() != value) box->setValue(value);
    };
    // The remainder comes after the rounding: 359.6 rounds to 360 and is shown as 0.
    quietly(headingEdit_, static_cast<int>(std::lround(scene_.TrueHeading())) % 360);
    quietly(pitchEdit_, static_cast<int>(std::lround(scene_.GetPitch())));
    if (scene_.HasDrape()) {
        const QVector3D camera = scene_.CameraPosition();
        // The camera's z carries the vertical exaggeration, so that is divided out before the
        // change to metres. With z at 30, an exaggeration of 1.5 and 100 metres to a unit, the
        // altitude is 30 / 1.5 * 100 = 2000 m.
        const double metres = camera.z() / scene_.GetVerticalExaggeration() * scene_.MetresPerUnit();
        quietly(altitudeEdit_, static_cast<int>(std::lround(metres)));
        quietly(heightEdit_, static_cast<int>(std::lround(scene_.GetCameraHeight() * scene_.MetresPerUnit())));
        // A camera position that has no latitude and longitude leaves just the caption in the
        // pane.
        const auto where = scene_.ConvertibleSceneToLatLon(camera.x(), camera.y());
        cameraPane_->setText(Translate("3D00020", "Camera:") + (where ? ' ' + FormatLocation(*where) : QString()));
    }
    {
        const QSignalBlocker quiet(throttleBar_);
        throttleBar_->setValue(scene_.ThrottlePosition());
    }
    {
        const QSignalBlocker quiet(zoom_);
        zoom_->setValue(scene_.ZoomPosition());
    }
    {
        const QSignalBlocker quiet(exaggeration_);
        exaggeration_->setValue(scene_.GetVerticalExaggeration());
    }
    compass_->update();
    horizon_->update();
}

void TCvn3DForm::UpdateSunLight() {
    // The boxes show the local date and time, which the sun's place converts to universal time.
    if (scene_.HasDrape()) {
        const QDateTime local(lightingDate_->date(), lightingTime_->time());
        scene_.SunDirection = SunDirectionAt(local, scene_.GetCameraLocation(), scene_.MapRotation());
    }
    // The sun's direction belongs to the scene and is set even without a viewer; just the light
    // strengths need one. The controls hold percent, so 50 becomes 0.5.
    if (!viewer_) return;
    viewer_->Ambient = ambient_->value() / 100.0;
    viewer_->Diffuse = diffuse_->value() / 100.0;
    viewer_->update();
}

void TCvn3DForm::ThrottleTick() {
    // As with the joystick, time spent with the throttle off, in EDIT mode or in another window
    // must not add up to one long step.
    if (!mouseThrottle_->isChecked() || !navigating_ || !isActiveWindow()) {
        throttleClock_.invalidate();
        return;
    }
    const std::optional<double> seconds = SecondsSinceLastStep(throttleClock_);
    if (!seconds) return;
    const int p = scene_.ThrottlePosition();
    // While the joystick moves forward the label is left to StepJoystick, so the two do not
    // overwrite each other.
    if (p == 0) {
        if (scene_.JoystickSpeed() <= 0) speedLabel_->setText(FormatSpeed(0));
    } else if (scene_.JoystickSpeed() <= 0) {
        // The speed grows with the square of the throttle position: position 5 with 2 metres to a
        // unit gives 25 * 2 = 50 metres a second, shown as 180 km/h. Squaring drops the sign, so
        // -5 shows the same speed.
        speedLabel_->setText(FormatSpeed(p * p * scene_.MetresPerUnit() * 0.001 * 3600));
    }
    scene_.ThrottleStep(*seconds, fixedMouseHeight_->isChecked());
}

// Treats keys as eventFilter does, for key events that reach the window without having been taken
// there. What the scene does not use goes on to the base class.
void TCvn3DForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        SetNavigating(!navigating_);
        return;
    }
    if (navigating_ && scene_.NavigateKey(event->key(), event->modifiers())) return;
    QWidget::keyPressEvent(event);
}

void TCvn3DForm::ShowCollapseArrow() {
    const bool shown = !lower_->isHidden();
    // The arrow points the way the controls go.
    collapse_->setArrowType(shown == bottomLayout_ ? Qt::DownArrow : Qt::UpArrow);
    collapse_->setToolTip(shown ? Translate("3D00205", "Hide 2D Map and Controls")
                                : Translate("3D00206", "Show 2D Map and Controls"));
}

void TCvn3DForm::SetBottomLayout(bool bottom) {
    if (bottom == bottomLayout_) return;
    bottomLayout_ = bottom;
    auto* column = static_cast<QVBoxLayout*>(layout());
    // With both taken out, the view is at 0 and the status bar at 1. For the bottom, inserting at
    // 1 and 2 gives view, bar, controls, status bar. For the top, both go in at 0, bar first,
    // which gives controls, bar, view, status bar.
    column->removeWidget(lower_);
    column->removeWidget(bar_);
    column->insertWidget(bottom ? 1 : 0, bar_);
    column->insertWidget(bottom ? 2 : 0, lower_);
    ShowCollapseArrow();
}

// Being installed on the application, this sees events of other windows too, so each branch first
// checks whom the event is for. Returning true swallows the event.
bool TCvn3DForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == optionsCover_ || watched == instrumentsCover_) && event->type() == QEvent::MouseButtonPress) {
        SetNavigating(false);
        return true;
    }
    // No return here: the page must still receive its own move or resize.
    if ((watched == options_ || watched == instruments_) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        QWidget* cover = watched == options_ ? optionsCover_ : instrumentsCover_;
        if (cover) cover->setGeometry(static_cast<QWidget*>(watched)->geometry());
    }
    if (watched == bar_ && event->type() == QEvent::MouseButtonDblClick) {
        SetBottomLayout(!bottomLayout_);
        // Stored at once, as SaveSettings does not write the side of the controls.
        Settings(ProgramKey).Sub("3D").WriteBool("BottomLayout", bottomLayout_);
        return true;
    }
    // The window previews the keys: in NAVIGATE mode they fly the camera whichever control has the focus.
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        // Key presses also pass through objects that are no widgets, for which the cast gives
        // null. The check of the window leaves the keys of dialogs and other windows to them.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F12) {
                SetNavigating(!navigating_);
                return true;
            }
            if (navigating_ && scene_.NavigateKey(key->key(), key->modifiers())) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCvn3DForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The hourglass stays until the first frame is on the screen.
    if (viewer_ && !waitingForFrame_) {
        waitingForFrame_ = true;
        BeginHourglass();
        connect(
            viewer_, &QOpenGLWidget::frameSwapped, this, [this] { EndFirstFrameWait(); }, Qt::SingleShotConnection);
    }
    // The throttle flies on where it was left when the window was closed or minimised.
    throttleClock_.invalidate();
    if (mouseThrottle_->isChecked()) throttleTimer_->start();
    joystickTimer_->start();
}

// Reads and clears the flag in one step, so one BeginHourglass is matched by one EndHourglass,
// although the frame, hiding and the destructor may each call this.
void TCvn3DForm::EndFirstFrameWait() {
    if (std::exchange(waitingForFrame_, false)) EndHourglass();
}

void TCvn3DForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window hidden before its first frame might not draw one, so the hourglass ends here.
    EndFirstFrameWait();
    throttleTimer_->stop();
    joystickTimer_->stop();
    emit Hidden();
}

namespace {

/// A section of the user's settings over the same section of the machine's defaults for the language, whose values
/// count where the user has none.
class TLayeredSettings {
public:
    TLayeredSettings(const QString& userKey, const QString& machineSuffix, const QString& section)
        : user_(Settings(userKey).Sub(section)), machine_(MachineKey(machineSuffix).Sub(section)) {}

    bool ReadBool(const QString& name, bool fallback) const {
        // The machine's value serves as the fallback of the user's read: user first, then machine,
        // then the value from the code.
        return user_.ReadBool(name, machine_.ReadBool(name, fallback));
    }
    int ReadInt(const QString& name, int fallback) const {
        return user_.ReadInt(name, machine_.ReadInt(name, fallback));
    }
    double ReadDouble(const QString& name, double fallback) const {
        return user_.ReadDouble(name, machine_.ReadDouble(name, fallback));
    }

private:
    // The choice falls on the whole branch of a language, not on single values. If the branch
    // exists but lacks a value, the fallback in the code applies and the English value is not
    // consulted.
    static Settings MachineKey(const QString& suffix) {
        const QString root = "Software\\Corvane\\Corvane4\\Application Defaults\\";
        const Settings language(root + GetLanguageCode() + suffix, SettingsScope::Machine);
        return language.Exists() ? language : Settings(root + "EN" + suffix, SettingsScope::Machine);
    }

    Settings user_;
    Settings machine_;
};

}  // namespace

void TCvn3DForm::LoadSettings() {
    const TLayeredSettings view(ProgramKey, {}, "3D");
    SetBottomLayout(view.ReadBool("BottomLayout", true));
    // Kept as a whole number of tenths: the default 15 means 1.5. SaveSettings multiplies by 10 to
    // match.
    exaggeration_->setValue(view.ReadInt("VerticalExaggeration", 15) / 10.0);
    statusBarBox_->setChecked(view.ReadBool("StatusBar", true));
    // Set directly, because a box that already had this state emits no toggled signal.
    statusBar_->setVisible(statusBarBox_->isChecked());
    const int sky = view.ReadInt("SkyColor", 15181180);
    // Red sits in the lowest byte, then green, then blue: the default 15181180 splits into 124,
    // 165 and 231. SaveSettings packs the bytes in the same order.
    if (viewer_) viewer_->SkyColor = QColor(sky & 0xFF, (sky >> 8) & 0xFF, (sky >> 16) & 0xFF);
    ambient_->setValue(view.ReadInt("Ambient", 50));
    diffuse_->setValue(view.ReadInt("Diffuse", 100));
    minHeight_->setValue(static_cast<int>(std::lround(view.ReadDouble("Min Camera Height", 10))));
    joyEnabled_->setChecked(view.ReadBool("Joystick", false));
    autoLevel_->setChecked(view.ReadBool("AutoLevel", false));
    gamePad_->setChecked(view.ReadBool("Gamepad", false));
    zoom_->setValue(view.ReadInt("Camera Zoom", 20));
    // Passed on directly, since a slider already at this value would signal nothing. The slider's
    // own value is used, after its range has limited the stored one.
    scene_.SetZoomPosition(zoom_->value());
    const TLayeredSettings water(ViewKey, "\\3D", "Water");
    waterSurface_->setChecked(water.ReadBool("Surface", false));
    waterLevel_->setValue(static_cast<int>(std::lround(water.ReadDouble("Surface Elevation", 0))));
    waterDeep_->setChecked(water.ReadBool("Deep", false));
    waterDepth_->setValue(static_cast<int>(std::lround(water.ReadDouble("Deep Depth", 100))));
    elevationLibrary_->setChecked(TLayeredSettings(ViewKey, "\\3D", "Elevation").ReadBool("Corvane", true));
    mapElevation_->setChecked(TLayeredSettings(ViewKey, "\\3D", "Elevation").ReadBool("Map", true));
    const Settings mouse = Settings(MouseKey).Sub("3DControls");
    for (std::size_t i = 0; i < scene_.MouseActions.size(); ++i) {
        const int code = mouse.ReadInt(QString::number(i), static_cast<int>(scene_.MouseActions[i]));
        // A stored code outside the known functions leaves the default in place. The upper bound
        // relies on ExaggerateLess having the highest code; a function added after it would be
        // refused here.
        if (code >= 0 && code <= static_cast<int>(NavFunction::ExaggerateLess))
            scene_.MouseActions[i] = static_cast<NavFunction>(code);
    }
    // The list index is taken to be the code, so its entries must follow the order of NavFunction.
    mouseFunction_->setCurrentIndex(static_cast<int>(scene_.MouseActions[0]));
}

// Writes to the user's section only. From then on these values hide the machine's defaults, even
// where the user changed nothing.
void TCvn3DForm::SaveSettings() const {
    const Settings view = Settings(ProgramKey).Sub("3D");
    view.WriteInt("VerticalExaggeration", static_cast<int>(std::lround(scene_.GetVerticalExaggeration() * 10)));
    view.WriteBool("StatusBar", statusBarBox_->isChecked());
    // Without a viewer there is no colour to read, and the stored one stays as it is.
    if (viewer_) {
        const QColor sky = viewer_->SkyColor;
        view.WriteInt("SkyColor", sky.red() | sky.green() << 8 | sky.blue() << 16);
    }
    view.WriteInt("Ambient", ambient_->value());
    view.WriteInt("Diffuse", diffuse_->value());
    view.WriteDouble("Min Camera Height", minHeight_->value());
    view.WriteBool("Joystick", joyEnabled_->isChecked());
    view.WriteBool("AutoLevel", autoLevel_->isChecked());
    view.WriteBool("Gamepad", gamePad_->isChecked());
    view.WriteInt("Camera Zoom", zoom_->value());
    const Settings water = Settings(ViewKey).Sub("Water");
    water.WriteBool("Surface", waterSurface_->isChecked());
    water.WriteDouble("Surface Elevation", waterLevel_->value());
    water.WriteBool("Deep", waterDeep_->isChecked());
    water.WriteDouble("Deep Depth", waterDepth_->value());
    Settings(ViewKey).Sub("Elevation").WriteBool("Corvane", elevationLibrary_->isChecked());
    Settings(ViewKey).Sub("Elevation").WriteBool("Map", mapElevation_->isChecked());
    const Settings mouse = Settings(MouseKey).Sub("3DControls");
    for (std::size_t i = 0; i < scene_.MouseActions.size(); ++i)
        mouse.WriteInt(QString::number(i), static_cast<int>(scene_.MouseActions[i]));
}

// Runs at each change of the camera, so the checks that make a request pointless come first. The
// answer arrives through OnMeshReady, which calls LoadTrennikMesh.
void TCvn3DForm::RequestTrennikMesh() {
    if (!mapElevation_ || !mapElevation_->isChecked() || !IsTrennikDatasetOpen() || !scene_.HasDrape()) return;
    const TLatLong camera = scene_.GetCameraLocation();
    TTrennikMesh::TVector position{0, 0, static_cast<float>(scene_.GetCameraHeight())};
    // Fills the first two parts of the position with the projected place; the third already holds
    // the camera's height. A place that cannot be projected sends no request.
    if (!Trennik::LatLonToTrennikMercatorF(position[0], position[1], camera.Latitude, camera.Longitude)) return;
    const QVector3D direction = scene_.CameraDirection();
    meshWorker_.PostRequest(position, {direction.x(), direction.y(), direction.z()}, scene_.GetDetailBounds());
}

void TCvn3DForm::LoadTrennikMesh(TTrennikMesh& mesh) {
    // An empty mesh means that there is no data for the area, which calls for the warning only
    // while map elevation is wanted. The mesh goes on to the scene either way.
    meshPane_->setVisible(mesh.GetVertexCount() == 0 && mapElevation_->isChecked());
    scene_.LoadTrennikMesh(mesh);
}
