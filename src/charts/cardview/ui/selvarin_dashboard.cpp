#include "charts/cardview/ui/selvarin_dashboard.h"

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

constexpr int MarkerSize = 32;

QComboBox* Choice(QWidget* parent, const QString& name, const std::vector<std::pair<QString, int>>& items) {
    auto* box = Make<QComboBox>(parent, name);
    for (const auto& [text, value] : items) box->addItem(text, value);
    return box;
}

}  // namespace

// The dashboard.

TSelvarinDashFrame::TSelvarinDashFrame(QWidget* parent)
    : TDashboardFrame(Translate("SEL00010", "Selvarin\u00ae"), parent) {
    setObjectName("SelvarinDashFrame");
    setMinimumWidth(280);
    auto* column = new QVBoxLayout(DashPanel());
    column->setContentsMargins(2, 2, 2, 2);
    pages_ = Make<QTabWidget>(DashPanel(), "PageControl");
    column->addWidget(pages_);
    featuresPage_ = MakeFeaturesPage();
    portsPage_ = MakePortsPage();
    servicesPage_ = MakeServicesPage();
    // The options take more room than the dock offers, and scroll.
    auto* options = Make<QScrollArea>(pages_, "OptionsScrollArea");
    options->setWidgetResizable(true);
    options->setFrameShape(QFrame::NoFrame);
    options->setWidget(MakeOptionsPage());
    optionsPage_ = options;
    pages_->addTab(featuresPage_, Translate("SelvarinDash.FeaturesTab", "Features"));
    pages_->addTab(portsPage_, Translate("SelvarinDash.PortsTab", "Ports"));
    pages_->addTab(servicesPage_, Translate("SelvarinDash.ServicesTab", "Services"));
    pages_->addTab(optionsPage_, Translate("SelvarinDash.OptionsTab", "Options"));
    tides_ = Make<TStationTablesTab>(pages_, "TidesTabSheet", TStationTablesTab::Kind::Tides);
    currents_ = Make<TStationTablesTab>(pages_, "CurrentsTabSheet", TStationTablesTab::Kind::Currents);
    // Shown while the query position has stations.
    pages_->insertTab(pages_->indexOf(optionsPage_), tides_, Translate("SelvarinDash.TidesTab", "Tides"));
    pages_->insertTab(pages_->indexOf(optionsPage_), currents_, Translate("SelvarinDash.CurrentsTab", "Currents"));
    pages_->setTabVisible(pages_->indexOf(tides_), false);
    pages_->setTabVisible(pages_->indexOf(currents_), false);
    pages_->setCurrentWidget(GetAppProfile().ChartDashOpensPorts ? portsPage_ : optionsPage_);
    // One Help button beside the tabs opens the guide at the page shown.
    auto* help = Button(pages_, "HelpSpeedButton", Translate("G00141", "Help"));
    pages_->setCornerWidget(help, Qt::TopRightCorner);
    connect(help, &QToolButton::clicked, this, [this] { ShowHelp(PageHelpContext()); });
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        emit OnClearPlot();
        if (pages_->currentWidget() == servicesPage_) FillServicesList();
        if (pages_->currentWidget() == tides_) UpdateTimeZoneLabel();
        LoadAerialSettings();
    });
    infill_->setChecked(Settings(ChartCardKey).Sub("Infill").ReadBool("Enabled", true));
    // Only an edition with a GPS measures from it.
    portsGps_->setVisible(GetAppProfile().GpsEnabled);
    servicesGps_->setVisible(GetAppProfile().GpsEnabled);
    popup_ = new QMenu(this);
    popup_->setObjectName("SelvarinPopupMenu");
    connect(popup_, &QMenu::aboutToShow, this, [this] { FillPopupMenu(); });
}

TSelvarinDashFrame::~TSelvarinDashFrame() {
    const Settings options = Options();
    options.WriteInt("Overzoom", OverzoomMode());
    options.WriteInt("Depth Units", DepthUnitCode());
    options.WriteInt("Presentation", Presentation());
    for (const TSplitterSetting& setting : SplitterSettings()) {
        if (const QList<int> sizes = setting.Splitter->sizes(); !sizes.isEmpty() && sizes.front() > 0)
            options.Sub(setting.Section).WriteInt(setting.Value, sizes.front());
    }
}

std::array<TSelvarinDashFrame::TSplitterSetting, 4> TSelvarinDashFrame::SplitterSettings() const {
    return {{{portsSplitter_, "Ports", "Splitter1", 344},
             {portsButtonsSplitter_, "Ports", "Splitter2", 595},
             {servicesSplitter_, "Services", "Splitter1", 277},
             {servicesButtonsSplitter_, "Services", "Splitter2", 315}}};
}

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
    safetyDepthEdit_->setEnabled(false);
    form->addRow(boundaries_);
    form->addRow(lightSectors_);
    form->addRow(infill_);
    form->addRow(Translate("SEL01000", "Overzoom:"), overzoom_);
    form->addRow(Make<QLabel>(display, "DepthUnitsLabel", Translate("SEL01100", "Depth Units:")), depthUnits_);
    form->addRow(Translate("SEL01200", "Presentation:"), presentation_);
    form->addRow(safetyDepthBox_, safetyDepthEdit_);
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
    changeZone->setText("<a href=\"zone\">" +
                        Translate("SelvarinDash.ChangeTimeZone", "Change Time Zone").toHtmlEscaped() + "</a>");
    changeZone->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    changeZone->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    connect(changeZone, &QLabel::linkActivated, this, [this] { ChangeTimeZone(); });
    auto* zoneColumn = new QVBoxLayout(zone);
    zoneColumn->addWidget(timeZone_);
    zoneColumn->addWidget(changeZone);
    mapInfo_ = Button(page, "MapInfoSpeedButton", Translate("SEL02680", "Map Information"));
    mapInfo_->setEnabled(false);
    connect(mapInfo_, &QToolButton::clicked, this, [this] {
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

    connect(boundaries_, &QCheckBox::toggled, this, [this] { emit OnBoundariesChanged(); });
    connect(lightSectors_, &QCheckBox::toggled, this, [this] { emit OnLightSectorsChanged(); });
    connect(infill_, &QCheckBox::toggled, this, [this](bool on) { SetInfillEnabled(on); });
    connect(overzoom_, &QComboBox::currentIndexChanged, this, [this] { emit OnOverzoomChanged(); });
    connect(depthUnits_, &QComboBox::currentIndexChanged, this, [this] {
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
        const double metres = DepthUnitCode() == 0   ? value
                              : DepthUnitCode() == 1 ? value * MetresPerFoot
                                                     : value * MetresPerFoot * FeetPerFathom;
        SetSafetyDepth(metres);
    });
    connect(direction_, &QComboBox::currentIndexChanged, this, [this] {
        ports_.SetBearings(direction_->currentData().toInt() == 1);
        FillServicesList();
    });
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
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(layers_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QMenu menu(layers_);
        int checked = 0;
        for (int i = 0; i < layers_->count(); ++i) checked += layers_->item(i)->checkState() == Qt::Checked;
        const auto setAll = [this](bool on) {
            const QSignalBlocker quiet(layers_);
            for (int i = 0; i < layers_->count(); ++i)
                layers_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            ApplyLayers();
        };
        QAction* enable =
            menu.addAction(Translate("SelvarinDash.EnableLayers", "Enable All Layers"), [setAll] { setAll(true); });
        enable->setObjectName("EnableAllLayers");
        enable->setEnabled(checked < layers_->count());
        QAction* disable =
            menu.addAction(Translate("SelvarinDash.DisableLayers", "Disable All Layers"), [setAll] { setAll(false); });
        disable->setObjectName("DisableAllLayers");
        disable->setEnabled(checked > 0);
        menu.exec(layers_->viewport()->mapToGlobal(point));
    });
    return page;
}

void TSelvarinDashFrame::InitControls() {
    BeginUpdate();
    SetQueryPosition(InvalidLatLong);
    // Item i is the reader's layer group i.
    static const std::array<TText, ChartCardLayerGroupCount> groups{{
        TText{"SEL02400", "Anchorage area"},
        TText{"SEL02410", "Annotation Text"},
        TText{"SEL02420", "Buildings and Settlements"},
        TText{"SEL02430", "Cables"},
        TText{"SEL02440", "Control Points"},
        TText{"SEL02450", "Cultural Features"},
        TText{"SEL02460", "Depth Contours"},
        TText{"SEL02470", "Depth Soundings"},
        TText{"SEL02480", "Land Marks"},
        TText{"SEL02490", "Military and Restricted Areas"},
        TText{"SEL02500", "Nature of Seabed"},
        TText{"SEL02510", "Navaids"},
        TText{"SEL02520", "Obstructions, Rocks"},
        TText{"SEL02530", "Offshore Structures"},
        TText{"SEL02540", "Pipelines"},
        TText{"SEL02550", "Depth Areas"},
        TText{"SEL02560", "Railways and Roads"},
        TText{"SEL02570", "Tracks, Routes and Water Lines"},
        TText{"SEL02580", "Transportation"},
        TText{"SEL02590", "Unsurveyed Areas"},
        TText{"SEL02600", "Vegetation"},
        TText{"SEL02610", "Waste Areas"},
        TText{"SEL02620", "Ports"},
        TText{"SEL02630", "Tides"},
        TText{"SEL02640", "Currents"},
        TText{"SEL02650", "Services"},
        TText{"SEL02660", "Panoramic Photos"},
        TText{"SEL02670", "Other Points of Interest"},
    }};
    {
        const QSignalBlocker quiet(layers_);
        layers_->clear();
        for (int i = 0; i < ChartCardLayerGroupCount; ++i) {
            auto* item = new QListWidgetItem(Translate(groups[static_cast<std::size_t>(i)]), layers_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(GetAppProfile().LayerInitiallyOn(i) ? Qt::Checked : Qt::Unchecked);
        }
    }
    const Settings options = Options();
    // Before the map kind listens: what these fire reaches only the dashboard itself.
    SetOverzoomMode(options.ReadInt("Overzoom", 1));
    SetDepthUnitCode(options.ReadInt("Depth Units", 1));
    SetPresentation(options.ReadInt("Presentation", 0));
    const QSignalBlocker d(boundaries_), e(lightSectors_);
    boundaries_->setChecked(options.ReadBool("Boundaries", true));
    lightSectors_->setChecked(options.ReadBool("Light Sectors", true));
    // Each upper pane keeps its height; the lower takes the rest.
    for (const TSplitterSetting& setting : SplitterSettings()) {
        setting.Splitter->setStretchFactor(0, 0);
        setting.Splitter->setStretchFactor(1, 1);
        setting.Splitter->setSizes(
            {std::max(options.Sub(setting.Section).ReadInt(setting.Value, setting.Default), 20), 1});
    }
    UpdateSafetyDepthDisplay();
    UpdateTimeZoneLabel();
    const QSignalBlocker f(aerialMode_);
    if (const auto mode = Settings(AerialKey).Find("Mode")) {
        bool number = false;
        const int value = mode->toInt(&number);
        if (number) Select(*aerialMode_, value);
    }
    EndUpdate();
}

void TSelvarinDashFrame::ChangeTimeZone() {
    if (ShowMessageBox(Translate("SelvarinDash.ChangeTimeZoneWarning",
                                 "Changing the time zone will apply to the entire computer\r\nand will affect other "
                                 "applications."),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The chart's times follow the new zone once the PC has it.
    if (!StartTimeZoneSettings())
        ShowInformationBox(Translate("Preferences.NoZonePanel", "Change the time zone in your desktop's settings."));
}

void TSelvarinDashFrame::UpdateTimeZoneLabel() {
    const QDateTime now = ToQDateTime(NowUtc()).toLocalTime();
    const QString zoneName = now.timeZoneAbbreviation();
    const QString offset = FormatGmtOffset(-now.offsetFromUtc() / 60);
    timeZone_->setText(zoneName.isEmpty() ? offset : "(" + offset + ") " + zoneName);
    tides_->SetTimeZoneText(timeZone_->text());
}

int TSelvarinDashFrame::PageHelpContext() const {
    const QWidget* page = pages_->currentWidget();
    if (page == featuresPage_) return 3270;
    if (page == portsPage_) return 3250;
    if (page == servicesPage_) return 3260;
    if (page == tides_) return 3280;
    if (page == currents_) return 3290;
    return 3300;
}

void TSelvarinDashFrame::RefreshChart() {
    UpdateTimeZoneLabel();
    if (!reader_) return;
    reader_->ApplyPcTimeZone();
    if (const TLatLong position = GetQueryPosition(); IsValidLatLong(position)) SetQueryPosition(position);
}

QImage TSelvarinDashFrame::GetQueryMarkerBitmap() const {
    // A ring of 32 pixels, its mask's value halved for the alpha.
    QImage mask(MarkerSize, MarkerSize, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 4));
        painter.drawEllipse(QRectF(3, 3, MarkerSize - 6, MarkerSize - 6));
        painter.drawLine(QPointF(MarkerSize / 2.0, 0), QPointF(MarkerSize / 2.0, MarkerSize));
        painter.drawLine(QPointF(0, MarkerSize / 2.0), QPointF(MarkerSize, MarkerSize / 2.0));
    }
    QImage marker(mask.size(), QImage::Format_ARGB32);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) marker.setPixel(x, y, qRgba(0, 0, 192, qGray(mask.pixel(x, y)) / 2));
    }
    return marker;
}

void TSelvarinDashFrame::LoadPortsAndServices(TCvnSelvarinMap* reader) {
    reader_ = reader;
    serviceFilter_->clear();
    if (!reader) return ports_.SetReader(nullptr);
    if (GetGpsValid()) reader->SortPortsByDistance(true, GetGpsPosition());
    if (reader->GetPortSortMode() != PortSortMode::NameAscending) reader->SortPortsByName(true);
    // A-Z, though the user has chosen no order yet: the first click on "Port" sorts A-Z, the second Z-A.
    sortMode_ = PortSortMode::Unsorted;
    ports_.SetReader(reader);
    reader->QueryServices();
    const QSignalBlocker quiet(serviceFilter_);
    QTreeWidgetItem* topLevel = nullptr;
    for (int i = 0; i < reader->GetServiceCount(); ++i) {
        const TCvnSlvService* service = reader->GetService(i);
        const bool sub = service->IsSubService() && topLevel;
        auto* item = sub ? new QTreeWidgetItem(topLevel) : new QTreeWidgetItem(serviceFilter_);
        if (!sub) topLevel = item;
        item->setText(0, service->Name);
        item->setData(0, Qt::UserRole, i);
        item->setCheckState(0, Qt::Unchecked);
    }
    ApplyLayers();
    // Without pilot books the port's services are all its tabs show.
    portPages_->setTabVisible(portPages_->indexOf(pilotPage_), reader->HasPilotBook());
    if (!reader->HasPilotBook()) portPages_->setCurrentIndex(0);
    ShowPilotBook();
}

void TSelvarinDashFrame::ApplyLayers() {
    if (!reader_) return;
    for (int i = 0; i < layers_->count(); ++i)
        reader_->SetLayerVisible(i, layers_->item(i)->checkState() == Qt::Checked);
    emit OnChange();
}

// Options.

int TSelvarinDashFrame::OverzoomMode() const {
    return overzoom_->currentIndex() < 0 ? 0 : overzoom_->currentData().toInt();
}

int TSelvarinDashFrame::DepthUnitCode() const {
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
    return aerialMode_->currentData().toInt();
}

double TSelvarinDashFrame::AerialBlend() const {
    return aerialBlend_->value() / static_cast<double>(aerialBlend_->maximum());
}

QString TSelvarinDashFrame::GetDepthUnits() const {
    return depthUnits_->currentText();
}

void TSelvarinDashFrame::SetOverzoomMode(int mode) {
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
        const QSignalBlocker quiet(infill_);
        infill_->setChecked(enabled);
    }
    Settings(ChartCardKey).Sub("Infill").WriteBool("Enabled", enabled);
    emit OnPresentationChanged();
}

void TSelvarinDashFrame::SetSafetyDepth(double metres) {
    safetyDepth_ = metres;
    UpdateSafetyDepthDisplay();
    emit OnSafetyDepthChanged();
}

void TSelvarinDashFrame::UpdateSafetyDepthDisplay() {
    const QSignalBlocker quiet(safetyDepthEdit_);
    const double feet = safetyDepth_ / MetresPerFoot;
    const int code = DepthUnitCode();
    safetyDepthEdit_->setValue(static_cast<int>(std::lround(code == 0   ? safetyDepth_
                                                            : code == 1 ? feet
                                                                        : feet / FeetPerFathom)));
    safetyDepthEdit_->setSuffix(" " + GetDepthUnits());
}

void TSelvarinDashFrame::LoadAerialSettings() {
    const QSignalBlocker a(aerialMode_), b(aerialBlend_);
    Select(*aerialMode_, 2);
    aerialBlend_->setValue(80);
    const Settings aerial(AerialKey);
    bool number = false;
    if (const auto mode = aerial.Find("Mode"); mode && mode->toInt(&number) < 3 && number)
        Select(*aerialMode_, mode->toInt());
    if (const auto blend = aerial.Find("Blending")) {
        const int value = blend->toInt(&number);
        if (number && value >= 0 && value <= 100) aerialBlend_->setValue(value);
    }
}

// Pages.

void TSelvarinDashFrame::ShowFeatures() {
    pages_->setCurrentWidget(featuresPage_);
    show();
    Expand();
}

void TSelvarinDashFrame::ListStations(TCvnSelvarinMap* reader) {
    const auto units = static_cast<ChartCardDepthUnits>(std::clamp(DepthUnitCode(), 0, 2));
    for (TStationTablesTab* tab : {tides_, currents_}) {
        tab->SetDepthUnits(units);
        tab->SetStations(reader);
        const int index = pages_->indexOf(tab);
        const bool active = pages_->currentIndex() == index;
        pages_->setTabVisible(index, tab->HasStations());
        if (active && !tab->HasStations()) pages_->setCurrentWidget(portsPage_);
    }
}

void TSelvarinDashFrame::ShowTides() {
    if (!tides_->HasStations()) return;
    pages_->setCurrentWidget(tides_);
    show();
    Expand();
    tides_->ShowNow();
}

void TSelvarinDashFrame::ShowCurrents() {
    if (!currents_->HasStations()) return;
    pages_->setCurrentWidget(currents_);
    show();
    Expand();
    currents_->ShowNow();
}

void TSelvarinDashFrame::ShowPorts() {
    pages_->setCurrentWidget(portsPage_);
    if (reader_) reader_->UpdatePortDistances(DistanceReference());
    show();
    Expand();
    ports_.Refresh();
}

void TSelvarinDashFrame::ShowServices() {
    pages_->setCurrentWidget(servicesPage_);
    if (reader_) reader_->UpdatePortDistances(DistanceReference());
    show();
    Expand();
    FillServicesList();
}

void TSelvarinDashFrame::ShowOptions() {
    show();
    Expand();
    pages_->setCurrentWidget(optionsPage_);
}

void TSelvarinDashFrame::SetMapInfoHandler(std::function<void()> handler) {
    mapInfoHandler_ = std::move(handler);
    mapInfo_->setEnabled(static_cast<bool>(mapInfoHandler_));
}

QString TSelvarinDashFrame::FormatGmtOffset(int biasMinutes) {
    // A bias is minutes west of Greenwich, as the system keeps it.
    return QString("GMT%1%2%3%4")
        .arg(biasMinutes < 0 ? "+" : "-")
        .arg(std::abs(biasMinutes) / 60, 2, 10, QChar('0'))
        .arg(QLocale().timeFormat(QLocale::ShortFormat).contains('.') ? "." : ":")
        .arg(std::abs(biasMinutes) % 60, 2, 10, QChar('0'));
}

bool TSelvarinDashFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pilotBook_ && event->type() == QEvent::Resize) {
        if (pilotBook_->isVisible()) ShowPilotBook();
        return false;
    }
    return TDashboardFrame::eventFilter(watched, event);
}

void TSelvarinDashFrame::ShowPilotBook() {
    const TCvnSlvPort* port = SelectedPort();
    const auto note = [this](const QString& text) {
        pilotBook_->hide();
        pilotBookNote_->setText(text);
        pilotBookNote_->show();
    };
    if (!reader_ || !reader_->HasPilotBook())
        return note(Translate("SelvarinDash.NoPilotBooks", "Pilot Book Data is not included on this chart product"));
    if (!port) return note(Translate("SelvarinDash.NoPort", "No Port Selected"));
    if (Sv2GetPilotbooksCount(port->Id) < 1)
        return note(Translate("SelvarinDash.NoPilotBook", "Pilot Book Data is not available for the selected Port"));
    QString text;
    Sv2GetPilotbooksData(0, text);
    QImage page(pilotBook_->size().expandedTo({64, 64}), QImage::Format_RGB32);
    page.fill(Qt::white);
    Sv2DisplayPilotBooks(page, port->Name, 0, 0, page.width(), page.height());
    pilotBook_->setPixmap(QPixmap::fromImage(page));
    pilotBook_->setToolTip(text);
    pilotBookNote_->hide();
    pilotBook_->show();
}

// The chart's context menu.

QMenu* TSelvarinDashFrame::GetPopupMenu() {
    return popup_;
}

void TSelvarinDashFrame::FillPopupMenu() {
    popup_->clear();
    const auto area = OnGetQueryArea ? OnGetQueryArea() : std::nullopt;
    if (!reader_ || !area) return;
    const TLatLong position = area->Position;
    QAction* query =
        popup_->addAction(Translate("SelvarinDash.FeaturesHere", "Chart Features Here"), this, [this, position] {
            SetQueryPosition(position);
            ShowFeatures();
        });
    query->setObjectName("QuerySelvarinFeatures");
    const TSelvarinFeaturesAt found = DescribeSelvarinFeaturesAt(*reader_, position);
    const auto addStations = [&](const QString& name, const QString& caption, void (TSelvarinDashFrame::*show)()) {
        QAction* action = popup_->addAction(caption, this, [this, position, show] {
            SetQueryPosition(position);
            (this->*show)();
        });
        action->setObjectName(name);
    };
    if (found.CurrentStations > 0)
        addStations("SelvarinCurrentInformation", Translate("SelvarinDash.CurrentInformation", "Current Information"),
                    &TSelvarinDashFrame::ShowCurrents);
    if (found.TideStations > 0)
        addStations("SelvarinTideInformation", Translate("SelvarinDash.TideInformation", "Tide Information"),
                    &TSelvarinDashFrame::ShowTides);
    if (found.PanoramicPhoto && OnShowPanorama) {
        QAction* photo = popup_->addAction(Translate("SelvarinDash.PanoramicPhoto", "Display Panoramic Photo"), this,
                                           [this, position] { OnShowPanorama(position); });
        photo->setObjectName("DisplayPanoramicPhoto");
    }
}
