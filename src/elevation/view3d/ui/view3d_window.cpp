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

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "elevation/view3d/map_drape.h"
#include "elevation/view3d/ui/drape_map_pane.h"
#include "geodesy/projections/trennik_mercator.h"
#include "geodesy/text/location_text.h"
#include "maprecord/map_info.h"
#include "mapview/map_view.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

constexpr double Degrees = 180 / std::numbers::pi;
const QString ProgramKey = "Software\\Corvane\\Corvane45";
const QString ViewKey = "Software\\Corvane\\Corvane45\\3D";
const QString MouseKey = "Software\\Corvane\\Mouse";
/// Milliseconds between the steps of the mouse throttle.
constexpr int ThrottleInterval = 50;
constexpr int View3DHelp = 3000;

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

const QStringList& JoystickFunctionNames() {
    static const QStringList names{Translate("3D10000", "Unused"),      Translate("3D10001", "Level View"),
                                   Translate("3D10002", "Rudder Left"), Translate("3D10003", "Rudder Right"),
                                   Translate("3D10004", "Throttle Up"), Translate("3D10005", "Throttle Down"),
                                   Translate("3D10006", "Zoom In"),     Translate("3D10007", "Zoom Out"),
                                   Translate("3D10008", "Height Up"),   Translate("3D10009", "Height Down")};
    return names;
}

const QStringList& MouseActionNames() {
    static const QStringList names{
        Translate("3D12000", "Wheel Up"),           Translate("3D12001", "Wheel Down"),
        Translate("3D12002", "Left Drag Left"),     Translate("3D12003", "Left Drag Right"),
        Translate("3D12004", "Left Drag Forward"),  Translate("3D12005", "Left Drag Backward"),
        Translate("3D12006", "Right Drag Left"),    Translate("3D12007", "Right Drag Right"),
        Translate("3D12008", "Right Drag Forward"), Translate("3D12009", "Right Drag Backward")};
    return names;
}

/// A compass rose turned by minus the heading, with a fixed arrow at the top.
class TCompassWidget : public QWidget {
public:
    TCompassWidget(TTerrainScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
        setObjectName("CompassImage");
        setMinimumSize(110, 110);
        connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double size = std::min(width(), height()) - 4;
        painter.translate(width() / 2.0, height() / 2.0);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(), size / 2, size / 2);
        painter.rotate(-scene_.GetHeading());
        static const TText labels[] = {TText{"CompassN", "N"},   TText{"CompassNE", "NE"}, TText{"CompassE", "E"},
                                       TText{"CompassSE", "SE"}, TText{"CompassS", "S"},   TText{"CompassSW", "SW"},
                                       TText{"CompassW", "W"},   TText{"CompassNW", "NW"}};
        for (int i = 0; i < 8; ++i) {
            painter.save();
            painter.rotate(i * 45);
            painter.setBrush(AdaptColorToDisplayMode(i == 0 ? QColor(Qt::red) : QColor(Qt::white)));
            painter.drawRect(QRectF(-1.5, -size / 2 + 2, 3, size / 10));
            painter.setPen(AdaptColorToDisplayMode(Qt::white));
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(static_cast<int>(size / (i % 2 ? 11 : 8)));
            painter.setFont(font);
            painter.drawText(QRectF(-size / 4, -size / 2 + size / 9, size / 2, size / 7), Qt::AlignCenter,
                             Translate(labels[i]));
            painter.restore();
        }
        painter.resetTransform();
        painter.translate(width() / 2.0, height() / 2.0);
        painter.setBrush(AdaptColorToDisplayMode(QColor(255, 200, 0)));
        painter.drawPolygon(QPolygonF({{0, -size / 4}, {size / 16, size / 8}, {0, size / 16}, {-size / 16, size / 8}}));
    }

private:
    TTerrainScene& scene_;
};

/// The artificial horizon: sky above, ground below, turned by the roll and moved by the pitch.
class THorizonWidget : public QWidget {
public:
    THorizonWidget(TTerrainScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
        setObjectName("HorizonPanel");
        setMinimumSize(110, 110);
        connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = (std::min(width(), height()) - 4) / 2.0;
        painter.translate(width() / 2.0, height() / 2.0);
        QPainterPath ball;
        ball.addEllipse(QPointF(), radius, radius);
        painter.setClipPath(ball);
        painter.rotate(-scene_.GetRoll());
        const double shift = std::clamp(scene_.GetPitch(), -90.0, 90.0) / 90 * radius;
        painter.fillRect(QRectF(-2 * radius, -2 * radius + shift, 4 * radius, 2 * radius),
                         AdaptColorToDisplayMode(QColor(70, 140, 220)));
        painter.fillRect(QRectF(-2 * radius, shift, 4 * radius, 2 * radius),
                         AdaptColorToDisplayMode(QColor(140, 95, 50)));
        painter.setPen(QPen(AdaptColorToDisplayMode(Qt::white), 2));
        painter.drawLine(QPointF(-2 * radius, shift), QPointF(2 * radius, shift));
        painter.resetTransform();
        painter.translate(width() / 2.0, height() / 2.0);
        painter.setPen(QPen(AdaptColorToDisplayMode(QColor(255, 200, 0)), 3));
        painter.drawLine(QPointF(-radius / 2, 0), QPointF(-radius / 6, 0));
        painter.drawLine(QPointF(radius / 6, 0), QPointF(radius / 2, 0));
    }

private:
    TTerrainScene& scene_;
};

QSpinBox* NumberBox(QWidget* parent, const QString& name, int lowest, int highest, const QString& suffix = {}) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(lowest, highest);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

/// A titled group beside the others of a page, its controls in a form.
QFormLayout* GroupOf(QBoxLayout* row, const QString& name, const QString& title) {
    auto* group = new QGroupBox(title, row->parentWidget());
    group->setObjectName(name);
    row->addWidget(group, 1);
    return new QFormLayout(group);
}

QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, bool on) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

}  // namespace

namespace {

std::function<bool()>& OpenGLProbe() {
    static std::function<bool()> probe;
    return probe;
}

std::optional<bool>& OpenGLAnswer() {
    static std::optional<bool> answer;
    return answer;
}

bool AskSystemForOpenGL() {
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    return surface.isValid() && context.makeCurrent(&surface);
}

}  // namespace

bool TCvn3DForm::OpenGLAvailable() {
    if (!OpenGLAnswer()) OpenGLAnswer() = OpenGLProbe() ? OpenGLProbe()() : AskSystemForOpenGL();
    return *OpenGLAnswer();
}

void TCvn3DForm::SetOpenGLProbe(std::function<bool()> probe) {
    OpenGLProbe() = std::move(probe);
    OpenGLAnswer().reset();
}

void TCvn3DForm::SetAntiAliasing(AntiAliasing mode) {
    if (!viewer_ || viewer_->Mode() == mode) return;
    auto* viewer = new TTerrainViewer(scene_, this, mode);
    viewer->SkyColor = viewer_->SkyColor;
    viewer->Ambient = viewer_->Ambient;
    viewer->Diffuse = viewer_->Diffuse;
    connect(viewer, &TTerrainViewer::Clicked, this, [this] { SetNavigating(true); });
    delete layout()->replaceWidget(viewer_, viewer);
    delete viewer_;
    viewer_ = viewer;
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
    QWidget* options = BuildOptions();
    // The option pages fold away with the mode and help buttons beside them.
    auto* modeButtons = new QWidget(lower);
    modeButtons->setObjectName("ModeButtonsPanel");
    auto* modes = new QVBoxLayout(modeButtons);
    modes->setContentsMargins(0, 0, 0, 0);
    row->addWidget(CollapseBar(lower, "CollapseOptionsPanel", Translate("3D00562", "Hide Display Controls"),
                               Translate("3D00563", "Show Display Controls"), {options, modeButtons}));
    row->addWidget(options, 1);
    editButton_ = new QToolButton(lower);
    editButton_->setObjectName("EditSpeedButton");
    editButton_->setText(Translate("3D00150", "Edit"));
    editButton_->setToolTip(Translate("3D00151", "Change the options; the keys then work in the pages"));
    navigateButton_ = new QToolButton(lower);
    navigateButton_->setObjectName("NavigateSpeedButton");
    navigateButton_->setText(Translate("3D00160", "Navigate"));
    navigateButton_->setToolTip(Translate("3D00161", "Fly with the keys, the wheel and the mouse (F12)"));
    for (QToolButton* button : {editButton_, navigateButton_}) {
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(90);
        modes->addWidget(button);
    }
    auto* help = new QToolButton(lower);
    help->setObjectName("HelpButton");
    help->setText(Translate("G00140", "&Help..."));
    help->setToolTip(Translate("3D00165", "Open the guide at the 3D view"));
    help->setToolButtonStyle(Qt::ToolButtonTextOnly);
    help->setMinimumWidth(90);
    connect(help, &QToolButton::clicked, this, [] { ShowHelp(View3DHelp); });
    modes->addWidget(help);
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
    layout->addWidget(bar);
    layout->addWidget(lower);
    connect(collapse_, &QToolButton::clicked, this, [this] {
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
    meshPane_->hide();
    layout->addWidget(statusBar_);

    throttleTimer_ = new QTimer(this);
    throttleTimer_->setInterval(ThrottleInterval);
    connect(throttleTimer_, &QTimer::timeout, this, [this] { ThrottleTick(); });
    connect(&scene_, &TTerrainScene::CameraChanged, this, [this] {
        UpdateInstruments();
        RequestTrennikMesh();
    });
    meshWorker_.OnMeshReady = [this](TTrennikMesh& mesh) { LoadTrennikMesh(mesh); };
    connect(&scene_, &TTerrainScene::DrapeChanged, this, [this] { UpdateSunLight(); });
    qApp->installEventFilter(this);
    LoadSettings();
    SetNavigating(true);
    resize(1000, 760);
}

TCvn3DForm::~TCvn3DForm() {
    EndFirstFrameWait();
    qApp->removeEventFilter(this);
    SaveSettings();
}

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
    drag->setToolTip(Translate("3D00195", "Drag the 2D map to move the camera"));
    connect(drag, &QToolButton::toggled, pane, [pane](bool on) { pane->SetDragging(on); });
    buttons->addWidget(drag);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(&scene_, &TTerrainScene::Changed, pane, qOverload<>(&QWidget::update));
    return box;
}

QWidget* TCvn3DForm::BuildAdvancedPage() {
    auto* page = new QWidget(options_);
    page->setObjectName("AdvancedPage");
    auto* form = new QFormLayout(page);
    auto* sky = new TColorButton(page);
    sky->setObjectName("SkyColorButton");
    sky->setToolTip(Translate("3D00520", "Sky Color"));
    if (viewer_) sky->SetColor(viewer_->SkyColor);
    form->addRow(Translate("3D00520", "Sky Color"), sky);
    connect(sky, &TColorButton::ColorChanged, this, [this](const QColor& color) {
        if (!viewer_) return;
        viewer_->SkyColor = color;
        viewer_->update();
    });
    auto* antiAliasing = new QComboBox(page);
    antiAliasing->setObjectName("AntiAliasingComboBox");
    antiAliasing->setToolTip(Translate("3D00556", "Smooths the edges in the 3D view; more samples draw more slowly"));
    const QStringList modes{
        Translate("3D00551", "Default"), Translate("3D00552", "None"), "2X", "2X HQ", "4X", "4X HQ"};
    for (int i = 0; i < modes.size(); ++i) antiAliasing->addItem(modes[i], i);
    form->addRow(Translate("3D00550", "Anti-Aliasing:"), antiAliasing);
    antiAliasing->setEnabled(viewer_ != nullptr);
    connect(antiAliasing, &QComboBox::activated, this, [this, antiAliasing](int index) {
        if (index >= 0) SetAntiAliasing(static_cast<AntiAliasing>(antiAliasing->itemData(index).toInt()));
    });
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(MakeButton(page, "MouseDefaults1Button", Translate("3D00530", "Mouse Defaults 1"), [this] {
        scene_.MouseActions = MouseDefaults1;
        SaveSettings();
    }));
    defaults->addWidget(MakeButton(page, "MouseDefaults2Button", Translate("3D00540", "Mouse Defaults 2"), [this] {
        scene_.MouseActions = MouseDefaults2;
        SaveSettings();
    }));
    form->addRow(defaults);
    return page;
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
    connect(headingEdit_, &QSpinBox::valueChanged, this, [this](int value) { scene_.SetHeading(value); });
    connect(pitchEdit_, &QSpinBox::valueChanged, this, [this](int value) { scene_.SetPitch(value); });
    connect(altitudeEdit_, &QSpinBox::valueChanged, this, [this](int metres) {
        if (!scene_.HasDrape()) return;
        const QVector3D camera = scene_.CameraPosition();
        scene_.SetCameraHeight(metres / scene_.MetresPerUnit() - scene_.SceneHeightAt(camera.x(), camera.y()));
    });
    connect(heightEdit_, &QSpinBox::valueChanged, this,
            [this](int metres) { scene_.SetCameraHeight(metres / scene_.MetresPerUnit()); });
    return page;
}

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

QWidget* TCvn3DForm::BuildViewPage() {
    auto* page = new QWidget(options_);
    page->setObjectName("ViewPage");
    auto* row = new QHBoxLayout(page);
    QFormLayout* camera = GroupOf(row, "CameraGroupBox", Translate("3D00200", "Camera"));
    QFormLayout* options = GroupOf(row, "ViewOptionsGroupBox", Translate("3D00230", "Options"));
    minHeight_ = NumberBox(page, "MinHeightAltEdit", 1, 100000, " m");
    minHeight_->setValue(10);
    zoom_ = new QSlider(Qt::Horizontal, page);
    zoom_->setObjectName("ZoomTrackBar");
    zoom_->setRange(0, 50);
    zoom_->setValue(20);
    exaggeration_ = new QDoubleSpinBox(page);
    exaggeration_->setObjectName("VerticalExaggerationSpinEdit");
    exaggeration_->setRange(1, 100);
    exaggeration_->setSingleStep(0.1);
    exaggeration_->setDecimals(1);
    exaggeration_->setValue(scene_.GetVerticalExaggeration());
    exaggeration_->setKeyboardTracking(false);
    statusBarBox_ = CheckBox(page, "StatusBarCheckBox", Translate("3D00250", "Display Status Bar"), true);
    camera->addRow(Translate("3D00210", "Minimum\r\nCamera Height:").replace("\r\n", " "), minHeight_);
    camera->addRow(Translate("3D00220", "Camera Zoom:"), zoom_);
    options->addRow(Translate("3D00240", "Vertical\r\nExaggeration").replace("\r\n", " "), exaggeration_);
    options->addRow(statusBarBox_);
    connect(minHeight_, &QSpinBox::valueChanged, this, [this](int metres) {
        scene_.MinimumHeightMetres = metres;
        if (scene_.HasDrape() && scene_.GetMinimumHeight() > scene_.GetCameraHeight())
            scene_.SetCameraHeight(scene_.GetMinimumHeight());
    });
    connect(zoom_, &QSlider::valueChanged, &scene_, &TTerrainScene::SetZoomPosition);
    connect(exaggeration_, &QDoubleSpinBox::valueChanged, &scene_, &TTerrainScene::SetExaggeration);
    connect(statusBarBox_, &QCheckBox::toggled, this, [this](bool on) { statusBar_->setVisible(on); });
    return page;
}

QWidget* TCvn3DForm::BuildMapPage() {
    auto* page = new QWidget(options_);
    page->setObjectName("MapPage");
    auto* form = new QFormLayout(page);
    auto* overview = CheckBox(page, "OverviewCheckBox", Translate("3D00260", "Distance Landscape (Overview)"), false);
    overview->setToolTip(Translate("3D00265", "The whole raster map, coarse, around the detail terrain"));
    overview->setEnabled(false);
    form->addRow(overview);
    connect(overview, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ShowOverview = on;
        if (on) {
            const THourglass busy;
            scene_.PrepareOverview();
        }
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
    connect(detailBox_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ShowDetail = on && elevationLibrary_->isChecked();
        if (on && scene_.HasDrape()) scene_.RebuildDetail(scene_.GetCameraLocation());
        emit scene_.Changed();
    });
    connect(plotGps_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.PlotGps = on;
        emit scene_.Changed();
    });
    connect(chaseGps_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ChaseGps = on;
        gpsDistance_->setEnabled(on);
    });
    connect(gpsDistance_, &QSpinBox::valueChanged, this, [this](int metres) { scene_.ChaseDistance = metres; });
    return page;
}

QWidget* TCvn3DForm::BuildLightingPage() {
    auto* page = new QWidget(options_);
    page->setObjectName("LightingPage");
    auto* row = new QHBoxLayout(page);
    QFormLayout* intensity = GroupOf(row, "LightIntensityGroupBox", Translate("3D00320", "Intensity"));
    QFormLayout* direction = GroupOf(row, "LightDirectionGroupBox", Translate("3D00350", "Direction"));
    const auto slider = [page](const QString& name, int value) {
        auto* bar = new QSlider(Qt::Horizontal, page);
        bar->setObjectName(name);
        bar->setRange(0, 100);
        bar->setValue(value);
        return bar;
    };
    ambient_ = slider("AmbientTrackBar", 50);
    diffuse_ = slider("DiffuseTrackBar", 100);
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

QWidget* TCvn3DForm::BuildControlsPage() {
    auto* page = new QWidget(options_);
    page->setObjectName("ControlsPage");
    auto* row = new QHBoxLayout(page);
    QFormLayout* form = GroupOf(row, "MouseGroupBox", Translate("3D00380", "Mouse"));
    mouseThrottle_ = CheckBox(page, "MouseThrottleCheckBox", Translate("3D00390", "Throttle"), false);
    throttleBar_ = new QSlider(Qt::Horizontal, page);
    throttleBar_->setObjectName("MouseThrottleTrackBar");
    throttleBar_->setRange(0, 20);
    fixedMouseHeight_ = CheckBox(page, "FixedMouseHeightCheckBox", Translate("3D00395", "Fixed Mouse Height"), true);
    mouseAction_ = new QComboBox(page);
    mouseAction_->setObjectName("MouseActionComboBox");
    mouseAction_->addItems(MouseActionNames());
    mouseFunction_ = new QComboBox(page);
    mouseFunction_->setObjectName("MouseFunctionComboBox");
    mouseFunction_->addItems(MouseFunctionNames());
    auto* defaults = MakeButton(page, "RestoreMouseButton", Translate("3D00400", "Defaults"), [this] {
        scene_.MouseActions = MouseDefaults1;
        mouseFunction_->setCurrentIndex(static_cast<int>(scene_.MouseActions[mouseAction_->currentIndex()]));
        SaveSettings();
    });
    form->addRow(mouseThrottle_, throttleBar_);
    form->addRow(fixedMouseHeight_);
    auto* gesture = new QHBoxLayout;
    gesture->addWidget(mouseAction_, 1);
    gesture->addWidget(mouseFunction_, 1);
    form->addRow(gesture);
    form->addRow(defaults);
    row->addWidget(BuildJoystickGroup(page), 1);
    // Long names of functions must not widen the window: the lists show them when opened.
    for (QComboBox* list : page->findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(4);
    }
    connect(mouseThrottle_, &QCheckBox::toggled, this, [this](bool on) {
        throttleClock_.invalidate();
        if (on) {
            throttleTimer_->start();
        } else {
            throttleTimer_->stop();
        }
    });
    connect(throttleBar_, &QSlider::valueChanged, &scene_, &TTerrainScene::SetThrottlePosition);
    connect(mouseAction_, &QComboBox::currentIndexChanged, this, [this](int action) {
        if (action >= 0) mouseFunction_->setCurrentIndex(static_cast<int>(scene_.MouseActions[action]));
    });
    connect(mouseFunction_, &QComboBox::activated, this, [this](int function) {
        const int action = mouseAction_->currentIndex();
        if (action < 0 || function < 0) return;
        scene_.MouseActions[action] = static_cast<NavFunction>(function);
        SaveSettings();
    });
    return page;
}

QWidget* TCvn3DForm::BuildJoystickGroup(QWidget* parent) {
    auto* group = new QGroupBox(Translate("3D00410", "Joystick"), parent);
    group->setObjectName("JoystickGroupBox");
    auto* grid = new QGridLayout(group);
    joystickBox_ = new QComboBox(group);
    joystickBox_->setObjectName("JoystickComboBox");
    const QStringList devices = TJoystickDevice::List();
    for (int i = 0; i < devices.size(); ++i)
        joystickBox_->addItem(Translate("3D00030", "Joystick") + QStringLiteral(" %1").arg(i), devices[i]);
    joyEnabled_ = CheckBox(group, "JoyEnabledCheckBox", Translate("3D00420", "Enabled"), false);
    autoLevel_ = CheckBox(group, "AutoLevelCheckBox", Translate("3D00430", "Auto Level"), false);
    gamePad_ = CheckBox(group, "GamePadCheckBox", Translate("3D00440", "Game Pad"), false);
    joyButton_ = new QComboBox(group);
    joyButton_->setObjectName("JoyButtonComboBox");
    joyButtonFunction_ = new QComboBox(group);
    joyButtonFunction_->setObjectName("JoyButtonFunctionComboBox");
    joyButtonFunction_->addItems(JoystickFunctionNames());
    joyButtonFunction_->setEnabled(false);
    grid->addWidget(joystickBox_, 0, 0, 1, 3);
    grid->addWidget(joyEnabled_, 1, 0);
    grid->addWidget(autoLevel_, 1, 1);
    grid->addWidget(gamePad_, 1, 2);
    grid->addWidget(joyButton_, 2, 0);
    grid->addWidget(joyButtonFunction_, 2, 1, 1, 2);
    group->setEnabled(!devices.isEmpty());
    joystickTimer_ = new QTimer(this);
    joystickTimer_->setInterval(20);
    connect(joystickTimer_, &QTimer::timeout, this, [this] { JoystickTick(); });
    connect(joystickBox_, &QComboBox::currentIndexChanged, this, [this](int index) { ChooseJoystick(index); });
    connect(joyEnabled_, &QCheckBox::toggled, this, [this] { joystickClock_.invalidate(); });
    connect(joyButton_, &QComboBox::currentIndexChanged, this, [this](int button) {
        joyButtonFunction_->setEnabled(button >= 0);
        if (button >= 0 && button < static_cast<int>(buttonFunctions_.size()))
            joyButtonFunction_->setCurrentIndex(static_cast<int>(buttonFunctions_[static_cast<std::size_t>(button)]));
    });
    connect(joyButtonFunction_, &QComboBox::activated, this, [this](int function) {
        const int button = joyButton_->currentIndex();
        if (button < 0 || button >= static_cast<int>(buttonFunctions_.size()) || function < 0) return;
        buttonFunctions_[static_cast<std::size_t>(button)] = static_cast<JoyFunction>(function);
        if (joystick_.IsOpen()) Settings(JoystickKey()).WriteInt(QStringLiteral("Button%1").arg(button + 1), function);
    });
    if (!devices.isEmpty()) ChooseJoystick(0);
    return group;
}

QString TCvn3DForm::JoystickKey() const {
    return QStringLiteral("Software\\Corvane\\Joystick\\%1\\%2").arg(joystick_.Vendor()).arg(joystick_.Product());
}

void TCvn3DForm::ChooseJoystick(int index) {
    joyButton_->clear();
    buttonFunctions_.clear();
    if (index < 0 || !joystick_.Open(joystickBox_->itemData(index).toString())) {
        joystickTimer_->stop();
        return;
    }
    const Settings key(JoystickKey());
    for (int n = 1; n <= joystick_.State().ButtonCount; ++n) {
        const int code = key.ReadInt(QStringLiteral("Button%1").arg(n), 0);
        buttonFunctions_.push_back(code >= 0 && code <= 9 ? static_cast<JoyFunction>(code) : JoyFunction::Unused);
        joyButton_->addItem(Translate("3D00040", "Button") + ' ' + QString::number(n));
    }
    joystickTimer_->start();
}

void TCvn3DForm::JoystickTick() {
    if (!isActiveWindow() || !joystick_.Poll()) {
        joystickClock_.invalidate();
        return;
    }
    StepJoystick(joystick_.State());
}

void TCvn3DForm::StepJoystick(const TJoystickState& state) {
    for (int i = 0; i < state.ButtonCount; ++i) {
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
    if (!joystickClock_.isValid()) {
        joystickClock_.start();
        return;
    }
    const double seconds = joystickClock_.restart() / 1000.0;
    scene_.JoystickStep(state, buttonFunctions_, seconds, gamePad_->isChecked(), autoLevel_->isChecked());
    if (std::abs(scene_.JoystickSpeed()) > 1) {
        speedLabel_->setText(FormatSpeed(scene_.JoystickSpeed() * 0.001 * 3600));
    } else if (!mouseThrottle_->isChecked()) {
        speedLabel_->setText(FormatSpeed(0));
    }
}

QWidget* TCvn3DForm::BuildElevationPage() {
    auto* page = new QWidget(options_);
    page->setObjectName("ElevationPage");
    auto* groups = new QHBoxLayout(page);
    auto* water = new QGroupBox(Translate("3D00445", "Water Level"), page);
    water->setObjectName("WaterLevelGroupBox");
    auto* sources = new QGroupBox(Translate("F0302230", "Data Source"), page);
    sources->setObjectName("DataSourceGroupBox");
    groups->addWidget(water, 1);
    groups->addWidget(sources, 1);
    auto* form = new QFormLayout(water);
    auto* sourceForm = new QFormLayout(sources);
    waterSurface_ = CheckBox(page, "WaterSurfaceCheckBox", Translate("3D00450", "Water Surface:"), false);
    waterLevel_ = NumberBox(page, "WaterSurfaceAltEdit", -12000, 9000, " m");
    form->addRow(waterSurface_, waterLevel_);
    connect(waterSurface_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.WaterSurface = on;
        emit scene_.Changed();
    });
    connect(waterLevel_, &QSpinBox::valueChanged, this, [this](int metres) {
        scene_.WaterSurfaceMetres = metres;
        emit scene_.Changed();
    });
    waterDeep_ = CheckBox(page, "WaterDeepCheckBox", Translate("3D00460", "Deep Water*:"), false);
    waterDepth_ = NumberBox(page, "WaterDeepAltEdit", 0, 12000, " m");
    waterDepth_->setValue(100);
    form->addRow(waterDeep_, waterDepth_);
    form->addRow(new QLabel(Translate("3D00470", "* Depth below surface"), page));
    connect(waterDeep_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.WaterDeep = on;
        emit scene_.Changed();
    });
    connect(waterDepth_, &QSpinBox::valueChanged, this, [this](int metres) {
        scene_.WaterDeepMetres = metres;
        emit scene_.Changed();
    });
    elevationLibrary_ = CheckBox(page, "ElevationLibCheckBox", Translate("3D00480", "Corvane Elevation Library"), true);
    sourceForm->addRow(elevationLibrary_);
    connect(elevationLibrary_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.ShowDetail = on && detailBox_->isChecked();
        // The detail is not built again while hidden: it is made where the camera now is.
        if (scene_.ShowDetail && scene_.HasDrape()) scene_.RebuildDetail(scene_.GetCameraLocation());
        emit scene_.Changed();
    });
    mapElevation_ = CheckBox(page, "MapElevationCheckBox", Translate("3D00490", "Embedded Map Elevation Data"), true);
    sourceForm->addRow(mapElevation_);
    connect(mapElevation_, &QCheckBox::toggled, this, [this](bool on) {
        meshPane_->hide();
        scene_.ShowChartMesh = on;
        emit scene_.Changed();
        if (on) RequestTrennikMesh();
    });
    return page;
}

void TCvn3DForm::SetTitle(const QString& mapName) {
    setWindowTitle("Corvane 3D - " + mapName);
}

void TCvn3DForm::SetGpsStatusText(const QString& text) {
    gpsPane_->setText(text);
}

void TCvn3DForm::UseMapKinds(const TMapKinds& kinds) {
    if (drapeMap_) return;
    vectorMap_ = new TCvnMap(kinds, this);
    vectorMap_->setObjectName("VectorDrapeMap");
    vectorMap_->hide();
    QWidget* box = flatMap_->parentWidget();
    drapeMap_ = new TDrapeMapPane(kinds, scene_, box);
    drapeMap_->hide();
    static_cast<QBoxLayout*>(box->layout())->insertWidget(0, drapeMap_, 1);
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

void TCvn3DForm::ShowDrapeMap(const TCvnMapInfo* record, const QString& fileName, const TLatLong& centre) {
    const bool raster = drapeMap_ && !fileName.isEmpty();
    if (raster) drapeMap_->Open(record, fileName, centre);
    if (drapeMap_) drapeMap_->setVisible(raster);
    flatMap_->setVisible(!raster);
    UpdateZoomButtons();
}

bool TCvn3DForm::SetMapTexture(bool on) {
    flatMap_->ShowVectorMap({}, 0, 0);
    // The owner's map takes the place of the window's own, which need not stay open.
    const bool ownMap = scene_.DrapeKind() == TDrapeKind::Vector;
    const bool drawn = scene_.SetMapTexture(on);
    if (ownMap && vectorMap_) vectorMap_->CloseMap();
    UpdateZoomButtons();
    UpdateInstruments();
    UpdateSunLight();
    return drawn;
}

bool TCvn3DForm::SetDrapeMap(const TCvnMapInfo& record) {
    // Whatever the record, the instruments and the sun follow.
    const auto settled = qScopeGuard([this] {
        UpdateZoomButtons();
        UpdateInstruments();
        UpdateSunLight();
    });
    if (!record.IsVectorMap || !vectorMap_) return false;
    TMapSource source{.Path = record.FileName};
    if (HasExtension(record.FileName, ".000")) {
        // A collection, or the cells that the record names.
        source.Record = &record;
    } else if (HasExtension(record.FileName, ".img")) {
        if (ListImgMapsBeside) source.Cells = ListImgMapsBeside(record);
    } else if (!HasExtension(record.FileName, ".gmf")) {
        return false;
    }
    const THourglass hourglass;
    vectorMap_->OpenMap(source);
    TDrapeTexture frame;
    frame.Image = QImage(scene_.DetailTextureSize, QImage::Format_RGB32);
    frame.Image.fill(Qt::white);
    const TLatLongBox bounds = vectorMap_->GetMapBounds();
    const TLatLong middle = NormalizeLongitude(
        {(bounds.North + bounds.South) / 2, (bounds.West + bounds.East + (bounds.West > bounds.East ? 360 : 0)) / 2});
    frame.Projection = RenderVectorArea(*vectorMap_, frame.Image, middle, VectorDrapeScale, false);
    if (!frame.Projection) return false;
    TCvnMap* map = vectorMap_;
    scene_.SetVectorDrape(
        [map](TDrapeTexture& texture, const TLatLong& centre) {
            texture.Projection = RenderVectorArea(*map, texture.Image, centre, VectorDrapeScale);
            return texture.Projection.has_value();
        },
        std::move(frame));
    flatMap_->ShowVectorMap([map](QImage& picture, const TLatLong& centre,
                                  double scale) { return RenderVectorArea(*map, picture, centre, scale); },
                            FlatMapScale, VectorDrapeScale);
    // The 2D pane shows the map in place of the raster view.
    if (drapeMap_) drapeMap_->hide();
    flatMap_->show();
    return true;
}

void TCvn3DForm::UpdateZoomButtons() {
    const bool zooms = scene_.DrapeKind() == TDrapeKind::Vector || (drapeMap_ && !drapeMap_->isHidden());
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

void TCvn3DForm::SetNavigating(bool on) {
    navigating_ = on;
    // In NAVIGATE mode a click on the pages, which take no input then, brings EDIT mode.
    for (QWidget* pages : {static_cast<QWidget*>(options_), instruments_}) {
        QWidget*& cover = pages == options_ ? optionsCover_ : instrumentsCover_;
        if (!cover) {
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
    for (QSpinBox* box : {altitudeEdit_, heightEdit_, headingEdit_, pitchEdit_}) box->setEnabled(!on);
    // The first tick in the new mode only starts the clocks, so that no movement builds up over the pause.
    throttleClock_.invalidate();
    joystickClock_.invalidate();
    if (on && viewer_) viewer_->setFocus();
}

void TCvn3DForm::UpdateInstruments() {
    const auto quietly = [](QSpinBox* box, int value) {
        const QSignalBlocker quiet(box);
        if (box->value() != value) box->setValue(value);
    };
    quietly(headingEdit_, static_cast<int>(std::lround(scene_.GetHeading())) % 360);
    quietly(pitchEdit_, static_cast<int>(std::lround(scene_.GetPitch())));
    if (scene_.HasDrape()) {
        const QVector3D camera = scene_.CameraPosition();
        const double metres = camera.z() / scene_.GetVerticalExaggeration() * scene_.MetresPerUnit();
        quietly(altitudeEdit_, static_cast<int>(std::lround(metres)));
        quietly(heightEdit_, static_cast<int>(std::lround(scene_.GetCameraHeight() * scene_.MetresPerUnit())));
        cameraPane_->setText(Translate("3D00020", "Camera:") + ' ' + FormatLocation(scene_.GetCameraLocation()));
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
        // A map need not have north up.
        const double north = scene_.Texture().Projection->NorthAngle();
        scene_.SunDirection = SunDirectionAt(local, scene_.GetCameraLocation(), north);
    }
    if (!viewer_) return;
    viewer_->Ambient = ambient_->value() / 100.0;
    viewer_->Diffuse = diffuse_->value() / 100.0;
    viewer_->update();
}

void TCvn3DForm::ThrottleTick() {
    if (!mouseThrottle_->isChecked() || !navigating_ || !isActiveWindow()) {
        throttleClock_.invalidate();
        return;
    }
    if (!throttleClock_.isValid()) {
        throttleClock_.start();
        return;
    }
    const double seconds = throttleClock_.restart() / 1000.0;
    const int p = scene_.ThrottlePosition();
    if (p == 0) {
        if (scene_.JoystickSpeed() <= 0) speedLabel_->setText(FormatSpeed(0));
    } else if (scene_.JoystickSpeed() <= 0) {
        speedLabel_->setText(FormatSpeed(p * p * scene_.MetresPerUnit() * 0.001 * 3600));
    }
    scene_.ThrottleStep(seconds, fixedMouseHeight_->isChecked());
}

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
    column->removeWidget(lower_);
    column->removeWidget(bar_);
    column->insertWidget(bottom ? 1 : 0, bar_);
    column->insertWidget(bottom ? 2 : 0, lower_);
    ShowCollapseArrow();
}

bool TCvn3DForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == optionsCover_ || watched == instrumentsCover_) && event->type() == QEvent::MouseButtonPress) {
        SetNavigating(false);
        return true;
    }
    if ((watched == options_ || watched == instruments_) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        QWidget* cover = watched == options_ ? optionsCover_ : instrumentsCover_;
        if (cover) cover->setGeometry(static_cast<QWidget*>(watched)->geometry());
    }
    if (watched == bar_ && event->type() == QEvent::MouseButtonDblClick) {
        SetBottomLayout(!bottomLayout_);
        Settings(ProgramKey).Sub("3D").WriteBool("BottomLayout", bottomLayout_);
        return true;
    }
    // The window previews the keys: in NAVIGATE mode they fly the camera whichever control has the focus.
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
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
}

void TCvn3DForm::EndFirstFrameWait() {
    if (std::exchange(waitingForFrame_, false)) EndHourglass();
}

void TCvn3DForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    EndFirstFrameWait();
    throttleTimer_->stop();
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
        return user_.ReadBool(name, machine_.ReadBool(name, fallback));
    }
    int ReadInt(const QString& name, int fallback) const {
        return user_.ReadInt(name, machine_.ReadInt(name, fallback));
    }
    double ReadDouble(const QString& name, double fallback) const {
        return user_.ReadDouble(name, machine_.ReadDouble(name, fallback));
    }

private:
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
    exaggeration_->setValue(view.ReadInt("VerticalExaggeration", 15) / 10.0);
    statusBarBox_->setChecked(view.ReadBool("StatusBar", true));
    statusBar_->setVisible(statusBarBox_->isChecked());
    const int sky = view.ReadInt("SkyColor", 15181180);
    if (viewer_) viewer_->SkyColor = QColor(sky & 0xFF, (sky >> 8) & 0xFF, (sky >> 16) & 0xFF);
    ambient_->setValue(view.ReadInt("Ambient", 50));
    diffuse_->setValue(view.ReadInt("Diffuse", 100));
    minHeight_->setValue(static_cast<int>(std::lround(view.ReadDouble("Min Camera Height", 10))));
    joyEnabled_->setChecked(view.ReadBool("Joystick", false));
    autoLevel_->setChecked(view.ReadBool("AutoLevel", false));
    gamePad_->setChecked(view.ReadBool("Gamepad", false));
    zoom_->setValue(view.ReadInt("Camera Zoom", 20));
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
        if (code >= 0 && code <= static_cast<int>(NavFunction::ExaggerateLess))
            scene_.MouseActions[i] = static_cast<NavFunction>(code);
    }
    mouseFunction_->setCurrentIndex(static_cast<int>(scene_.MouseActions[0]));
}

void TCvn3DForm::SaveSettings() const {
    const Settings view = Settings(ProgramKey).Sub("3D");
    view.WriteInt("VerticalExaggeration", static_cast<int>(std::lround(scene_.GetVerticalExaggeration() * 10)));
    view.WriteBool("StatusBar", statusBarBox_->isChecked());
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

void TCvn3DForm::RequestTrennikMesh() {
    if (!mapElevation_ || !mapElevation_->isChecked() || !IsTrennikDatasetOpen() || !scene_.HasDrape()) return;
    const TLatLong camera = scene_.GetCameraLocation();
    TTrennikMesh::TVector position{0, 0, static_cast<float>(scene_.GetCameraHeight())};
    if (!Trennik::LatLonToTrennikMercatorF(position[0], position[1], camera.Latitude, camera.Longitude)) return;
    const QVector3D direction = scene_.CameraDirection();
    meshWorker_.PostRequest(position, {direction.x(), direction.y(), direction.z()}, scene_.GetDetailBounds());
}

void TCvn3DForm::LoadTrennikMesh(TTrennikMesh& mesh) {
    meshPane_->setVisible(mesh.GetVertexCount() == 0 && mapElevation_->isChecked());
    scene_.LoadTrennikMesh(mesh);
}
