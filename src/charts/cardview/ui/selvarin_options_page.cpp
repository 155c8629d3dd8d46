/*
 * Builds the page of chart display options and translates between its controls and the codes and
 * units used elsewhere. Most options live in the widgets themselves: the getters read them, the
 * setters change them, and signals tell the chart that something moved. The safety depth is the
 * exception, held in metres in safetyDepth_ and merely shown in the chosen unit. Infill and aerial
 * photo choices are also written to the settings when they change. Blockers separate a display
 * update from a choice by the user, so one must not be dropped without checking what its signal
 * would set off.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charts/cards/chart_card_library.h"
#include "charts/cards/ui/station_tables_tab.h"
#include "charts/cardview/ui/dashboard_controls.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "core/units/display_settings.h"
#include "core/units/measurement_text.h"
#include "platform/clock.h"
#include "platform/launch.h"
#include "platform/settings.h"

using namespace SelvarinDashControls;

namespace {

// Each entry carries its code as item data, because codes do not follow the order on screen: in
// the overzoom box "No" stands third but has code 0. Readers must therefore use currentData and
// not the index.
QComboBox* Choice(QWidget* parent, const QString& name, const std::vector<std::pair<QString, int>>& items) {
    auto* box = Make<QComboBox>(parent, name);
    for (const auto& [text, value] : items) box->addItem(text, value);
    return box;
}

}  // namespace

QWidget* TSelvarinDashFrame::MakeOptionsPage() {
    auto* page = Make<QWidget>(pages_, "OptionsTabSheet");
    auto* row = new QVBoxLayout(page);
    auto* display = Make<QGroupBox>(page, "ChartDisplayGroup", Translate("SelvarinDash.ChartDisplay", "Chart Display"));
    auto* form = new QFormLayout(display);
    boundaries_ = Make<QCheckBox>(display, "BoundariesCheckBox", Translate("SEL01300", "Chart Boundaries"));
    lightSectors_ = Make<QCheckBox>(display, "LightSectorsCheckBox", Translate("SEL01310", "Light Sectors"));
    infill_ = Make<QCheckBox>(display, "InfillCheckBox", Translate("SEL01320", "Infill With Reduced Data"));
    overzoom_ = Choice(
        display, "OverzoomComboBox",
        {{Translate("SEL01010", "Yes"), 1}, {Translate("SEL01020", "Partial"), 2}, {Translate("SEL01030", "No"), 0}});
    depthUnits_ = Choice(
        display, "DepthUnitsComboBox",
        {{Translate("G01680", "Meters"), 0}, {Translate("G01650", "Feet"), 1}, {Translate("G01660", "Fathoms"), 2}});
    presentation_ = Choice(display, "PresentationComboBox",
                           {{Translate("SEL01210", "British Admiralty"), 0}, {Translate("SEL01230", "USA"), 2}});
    safetyDepthBox_ =
        Make<QCheckBox>(display, "SafetyDepthCheckBox", Translate("SelvarinDash.SafetyDepth", "Safety Depth"));
    safetyDepthEdit_ = Make<QSpinBox>(display, "SafetyDepthSpinEdit");
    safetyDepthEdit_->setRange(0, 9999);
    // The number can be edited only while the box beside it is ticked; the toggled handler below
    // keeps the two in step.
    safetyDepthEdit_->setEnabled(false);
    form->addRow(boundaries_);
    form->addRow(lightSectors_);
    form->addRow(infill_);
    form->addRow(Translate("SEL01000", "Overzoom:"), overzoom_);
    form->addRow(Make<QLabel>(display, "DepthUnitsLabel", Translate("SEL01100", "Depth Units:")), depthUnits_);
    form->addRow(Translate("SEL01200", "Presentation:"), presentation_);
    form->addRow(safetyDepthBox_, safetyDepthEdit_);
    // The controls are hidden but still created, because the getters and UpdateSafetyDepthDisplay
    // use them without a null check.
    if (GetAppProfile().HideSafetyDepth) {
        safetyDepthBox_->hide();
        safetyDepthEdit_->hide();
    }

    auto* side = new QVBoxLayout;
    auto* portsGroup = Make<QGroupBox>(page, "PortsGroupBox", Translate("SelvarinDash.PortsGroup", "Ports / Services"));
    direction_ = Choice(
        portsGroup, "DirectionDisplayComboBox",
        {{Translate("SelvarinDash.Cardinal", "Cardinal"), 0}, {Translate("SelvarinDash.Bearing", "Bearing"), 1}});
    (new QVBoxLayout(portsGroup))->addWidget(direction_);
    auto* aerial = Make<QGroupBox>(page, "AerialGroupBox", Translate("SelvarinDash.AerialGroup", "Aerial Photography"));
    auto* aerialForm = new QFormLayout(aerial);
    aerialMode_ = Choice(aerial, "AerialphotoComboBox",
                         {{Translate("SEL04020", "Disabled"), 0},
                          {Translate("SEL04030", "Land (Safety Depth)"), 2},
                          {Translate("SEL04040", "Full"), 1}});
    aerialBlend_ = Make<QSpinBox>(aerial, "AerialphotoSpinEdit");
    aerialBlend_->setRange(0, 100);
    aerialBlend_->setSingleStep(10);
    aerialBlend_->setSuffix(" %");
    aerialForm->addRow(Translate("SEL04010", "Aerial Photos:"), aerialMode_);
    aerialForm->addRow(aerialBlend_);
    auto* zone = Make<QGroupBox>(page, "TimeZoneGroupBox", Translate("SelvarinDash.TimeZone", "Time Zone"));
    timeZone_ = Make<QLabel>(zone, "OptionsTimeZoneLabel");
    auto* changeZone = Make<QLabel>(zone, "ChangeTimeZoneLabel");
    // The translation is escaped, so a character such as & or < in it shows as text and does not
    // break the link's markup.
    changeZone->setText("<a href=\"zone\">" +
                        Translate("SelvarinDash.ChangeTimeZone", "Change Time Zone").toHtmlEscaped() + "</a>");
    changeZone->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Maximum width keeps the label from growing past its text when the column is wider.
    changeZone->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    connect(changeZone, &QLabel::linkActivated, this, [this] { ChangeTimeZone(); });
    auto* zoneColumn = new QVBoxLayout(zone);
    zoneColumn->addWidget(timeZone_);
    zoneColumn->addWidget(changeZone);
    mapInfo_ = Button(page, "MapInfoSpeedButton", Translate("SEL02680", "Map Information"));
    mapInfo_->setEnabled(false);
    connect(mapInfo_, &QToolButton::clicked, this, [this] {
        // The handler is optional; with none set a click does nothing.
        if (mapInfoHandler_) mapInfoHandler_();
    });
    side->addWidget(portsGroup);
    side->addWidget(zone);
    side->addWidget(aerial);
    side->addWidget(mapInfo_, 0, Qt::AlignLeft);
    // Tried out in beta builds only: both put the depth tints back to the library's three and redraw.
    for (const auto& [name, caption] :
         {std::pair{"BetaButton1", TText{"SelvarinDash.LogRender", "Log render information"}},
          {"BetaButton2", TText{"SelvarinDash.RotationFix", "Rotation Zoom Out Bug Fix"}}}) {
        QToolButton* beta = Button(page, name, Translate(caption));
        beta->setVisible(IsOddReleaseBuild());
        beta->setEnabled(IsOddReleaseBuild());
        connect(beta, &QToolButton::clicked, this, [this] {
            ReportErrors([this] {
                // The three values are set before the signal, so whoever redraws on it already
                // works with them.
                Sv2SetNoOfDepthTints(3);
                Sv2SetDepthAreaFillMode(1);
                Sv2SetSafetyContourValue(5);
                emit OnPresentationChanged();
            });
        });
        side->addWidget(beta, 0, Qt::AlignLeft);
    }
    side->addStretch();

    auto* layersGroup = Make<QGroupBox>(page, "LayersGroupBox", Translate("SelvarinDash.ChartLayers", "Chart Layers"));
    layers_ = Make<QListWidget>(layersGroup, "LayersCheckListBox");
    layers_->setContextMenuPolicy(Qt::CustomContextMenu);
    (new QVBoxLayout(layersGroup))->addWidget(layers_);
    row->addWidget(display);
    row->addLayout(side);
    row->addWidget(layersGroup, 1);
    layers_->setMinimumHeight(160);

    // These connections are made after the boxes are filled and the ranges set. Adding the first
    // entry to an empty combo box makes it current, which would otherwise emit change signals
    // while the page is still being built.
    connect(boundaries_, &QCheckBox::toggled, this, [this] { emit OnBoundariesChanged(); });
    connect(lightSectors_, &QCheckBox::toggled, this, [this] { emit OnLightSectorsChanged(); });
    // The box has already changed when this runs; SetInfillEnabled then stores the value and
    // announces it.
    connect(infill_, &QCheckBox::toggled, this, [this](bool on) { SetInfillEnabled(on); });
    connect(overzoom_, &QComboBox::currentIndexChanged, this, [this] { emit OnOverzoomChanged(); });
    connect(depthUnits_, &QComboBox::currentIndexChanged, this, [this] {
        // A new unit changes how the depth is shown, not the depth itself, so safetyDepth_ is left
        // alone.
        UpdateSafetyDepthDisplay();
        emit OnDepthUnitsChanged();
    });
    connect(presentation_, &QComboBox::currentIndexChanged, this, [this] {
        emit OnPresentationChanged();
        // The colour scheme resets the safety depth.
        emit OnSafetyDepthChanged();
    });
    connect(safetyDepthBox_, &QCheckBox::toggled, this, [this](bool on) {
        safetyDepthEdit_->setEnabled(on);
        emit OnSafetyDepthChanged();
    });
    connect(safetyDepthEdit_, &QSpinBox::valueChanged, this, [this](int value) {
        // The typed number is turned into metres by the current unit: 0 is metres, 1 feet,
        // anything else fathoms. With 0.3048 m to the foot and 6 feet to the fathom, 5 fathoms
        // become 9.144 m, which SetSafetyDepth rounds back to 5 for the display.
        const double metres = DepthUnitCode() == 0   ? value
                              : DepthUnitCode() == 1 ? value * MetresPerFoot
                                                     : value * MetresPerFoot * FeetPerFathom;
        SetSafetyDepth(metres);
    });
    connect(direction_, &QComboBox::currentIndexChanged, this, [this] {
        ports_.SetBearings(direction_->currentData().toInt() == 1);
        // The services list is filled again here, while the ports model repaints itself from
        // SetBearings.
        FillServicesList();
    });
    // activated comes from a choice by the user and not from code, so selecting a mode in
    // LoadAerialSettings does not write it back.
    connect(aerialMode_, &QComboBox::activated, this, [this] {
        Settings(AerialKey).WriteInt("Mode", AerialMode());
        emit OnAerialModeChanged();
    });
    connect(aerialBlend_, &QSpinBox::valueChanged, this, [this](int value) {
        Settings(AerialKey).WriteInt("Blending", value);
        emit OnAerialBlendChanged();
    });
    connect(layers_, &QListWidget::itemChanged, this, [this] { ApplyLayers(); });
    // A double click on a layer switches it too, as a click on its box does.
    connect(layers_, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        // Changing the tick emits itemChanged, and that connection calls ApplyLayers.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(layers_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // No parent: the list goes with its chart, which another map may replace while the menu is open.
        QMenu menu;
        // exec() runs its own event loop, in which the list can be destroyed; closing the menu
        // then ends the loop.
        connect(layers_, &QObject::destroyed, &menu, &QMenu::close);
        // The frame may go away during that loop too. The pointer turns null when it does, and
        // setAll checks it before using any member.
        const QPointer<TSelvarinDashFrame> self(this);
        int checked = 0;
        for (int i = 0; i < layers_->count(); ++i) checked += layers_->item(i)->checkState() == Qt::Checked;
        const auto setAll = [this, self](bool on) {
            if (!self) return;
            // Without the blocker each changed tick would run ApplyLayers through itemChanged; so
            // all ticks are set first and applied once.
            const QSignalBlocker quiet(layers_);
            for (int i = 0; i < layers_->count(); ++i)
                layers_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            ApplyLayers();
        };
        QAction* enable =
            menu.addAction(Translate("SelvarinDash.EnableLayers", "Enable All Layers"), [setAll] { setAll(true); });
        enable->setObjectName("EnableAllLayers");
        // Each action is offered only if it would change something. With 5 of 5 layers ticked just
        // the second is enabled; with an empty list neither is.
        enable->setEnabled(checked < layers_->count());
        QAction* disable =
            menu.addAction(Translate("SelvarinDash.DisableLayers", "Disable All Layers"), [setAll] { setAll(false); });
        disable->setObjectName("DisableAllLayers");
        disable->setEnabled(checked > 0);
        // No member is used after exec() returns, as the frame may be gone by then.
        menu.exec(layers_->viewport()->mapToGlobal(point));
    });
    return page;
}

// Options.

int TSelvarinDashFrame::OverzoomMode() const {
    return overzoom_->currentIndex() < 0 ? 0 : overzoom_->currentData().toInt();
}

int TSelvarinDashFrame::DepthUnitCode() const {
    // With nothing selected the unit counts as feet. The index has to be tested, since the empty
    // data would convert to 0, the code for metres.
    return depthUnits_->currentIndex() < 0 ? 1 : depthUnits_->currentData().toInt();
}

int TSelvarinDashFrame::Presentation() const {
    return presentation_->currentIndex() < 0 ? 0 : presentation_->currentData().toInt();
}

bool TSelvarinDashFrame::Boundaries() const {
    return boundaries_->isChecked();
}

bool TSelvarinDashFrame::LightSectors() const {
    return lightSectors_->isChecked();
}

bool TSelvarinDashFrame::InfillOn() const {
    return infill_->isChecked();
}

bool TSelvarinDashFrame::SafetyDepthOn() const {
    return safetyDepthBox_->isChecked();
}

int TSelvarinDashFrame::AerialMode() const {
    // With nothing selected the empty data converts to 0, which is the code for "Disabled".
    return aerialMode_->currentData().toInt();
}

double TSelvarinDashFrame::AerialBlend() const {
    // The percentage becomes a fraction of the maximum, so 80 gives 0.8. The cast prevents an
    // integer division, which would give 0 for anything below 100.
    return aerialBlend_->value() / static_cast<double>(aerialBlend_->maximum());
}

QString TSelvarinDashFrame::GetDepthUnits() const {
    return depthUnits_->currentText();
}

void TSelvarinDashFrame::SetOverzoomMode(int mode) {
    // The index test matters for mode 0: with no entry selected the empty data also reads as 0,
    // and the mode would seem to be set already. The two setters below follow the same pattern.
    if (overzoom_->currentData().toInt() != mode || overzoom_->currentIndex() < 0) Select(*overzoom_, mode);
}

void TSelvarinDashFrame::SetDepthUnitCode(int code) {
    if (depthUnits_->currentData().toInt() != code || depthUnits_->currentIndex() < 0) Select(*depthUnits_, code);
}

void TSelvarinDashFrame::SetPresentation(int presentation) {
    if (presentation_->currentData().toInt() != presentation || presentation_->currentIndex() < 0)
        Select(*presentation_, presentation);
}

void TSelvarinDashFrame::SetInfillEnabled(bool enabled) {
    {
        // The toggled signal leads back to this method, so it is held while the box is set. The
        // setting is stored and the signal emitted once, whether the call came from the box or
        // from code.
        const QSignalBlocker quiet(infill_);
        infill_->setChecked(enabled);
    }
    Settings(ChartCardKey).Sub("Infill").WriteBool("Enabled", enabled);
    emit OnPresentationChanged();
}

void TSelvarinDashFrame::SetInfillAvailable(bool available) {
    // Only the box is greyed; its tick and the stored setting stay as they were.
    infill_->setEnabled(available);
}

// The depth is stored before the display is updated and the signal emitted, so a listener that
// reads it back gets the new value.
void TSelvarinDashFrame::SetSafetyDepth(double metres) {
    safetyDepth_ = metres;
    UpdateSafetyDepthDisplay();
    emit OnSafetyDepthChanged();
}

void TSelvarinDashFrame::UpdateSafetyDepthDisplay() {
    // valueChanged would send the rounded number back as a new depth. With 0.3048 m to the foot,
    // 10 m is shown as 33 feet, and without the blocker the stored depth would drift to about
    // 10.06 m.
    const QSignalBlocker quiet(safetyDepthEdit_);
    const double feet = safetyDepth_ / MetresPerFoot;
    const int code = DepthUnitCode();
    // The spin box holds whole numbers from 0 to 9999, so it shows a rounded or clamped value
    // while safetyDepth_ keeps the exact one.
    safetyDepthEdit_->setValue(static_cast<int>(std::lround(code == 0   ? safetyDepth_
                                                            : code == 1 ? feet
                                                                        : feet / FeetPerFathom)));
    safetyDepthEdit_->setSuffix(" " + GetDepthUnits());
}

void TSelvarinDashFrame::LoadAerialSettings() {
    // The blockers must come before the defaults: setting 80 would otherwise write it to
    // "Blending" before the stored value has been read.
    const QSignalBlocker a(aerialMode_), b(aerialBlend_);
    Select(*aerialMode_, 2);
    aerialBlend_->setValue(80);
    const Settings aerial(AerialKey);
    bool number = false;
    // toInt sets number, so it has to be called before number is tested. Text that is no number,
    // or a mode of 3 or more, leaves mode 2 selected.
    if (const auto mode = aerial.Find("Mode"); mode && mode->toInt(&number) < 3 && number)
        Select(*aerialMode_, mode->toInt());
    if (const auto blend = aerial.Find("Blending")) {
        const int value = blend->toInt(&number);
        // A stored 35 is taken, while 150 or unreadable text leaves the blend at 80.
        if (number && value >= 0 && value <= 100) aerialBlend_->setValue(value);
    }
}
