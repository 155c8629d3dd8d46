/*
 * Builds the dashboard's tabs and keeps them in step with a chart reader that it borrows. The
 * constructor makes the pages, InitControls fills the layer list and restores the stored options,
 * and LoadPortsAndServices then takes the reader and sends it the layer ticks, so they are needed
 * in that order. Until a reader is set, reader_ is null and the methods that use it test for that.
 * The query position ties the chart to the tabs: the context menu sets it before it opens a page,
 * and RefreshChart sets it again after a change of time zone. The destructor writes back the
 * changed options and the splitter heights.
 */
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
    // The page is the scroll area, not the widget inside it, because the tab widget knows only the
    // former: currentWidget and indexOf are compared with this pointer.
    optionsPage_ = options;
    pages_->addTab(featuresPage_, Translate("SelvarinDash.FeaturesTab", "Features"));
    pages_->addTab(portsPage_, Translate("SelvarinDash.PortsTab", "Ports"));
    pages_->addTab(servicesPage_, Translate("SelvarinDash.ServicesTab", "Services"));
    pages_->addTab(optionsPage_, Translate("SelvarinDash.OptionsTab", "Options"));
    tides_ = Make<TStationTablesTab>(pages_, "TidesTabSheet", TStationTablesTab::Kind::Tides);
    currents_ = Make<TStationTablesTab>(pages_, "CurrentsTabSheet", TStationTablesTab::Kind::Currents);
    // Shown while the query position has stations.
    pages_->insertTab(pages_->indexOf(optionsPage_), tides_, Translate("SelvarinDash.TidesTab", "Tides"));
    // Options has moved one place by now, so its index is asked for again. The order becomes
    // Features 0, Ports 1, Services 2, Tides 3, Currents 4, Options 5; hidden tabs keep their
    // index.
    pages_->insertTab(pages_->indexOf(optionsPage_), currents_, Translate("SelvarinDash.CurrentsTab", "Currents"));
    pages_->setTabVisible(pages_->indexOf(tides_), false);
    pages_->setTabVisible(pages_->indexOf(currents_), false);
    // Chosen before the page-change handler below is connected, so the first page does not run it.
    // InitControls loads the aerial settings for that page instead.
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
    // Read from the chart-card key itself, not through Options(), and taken as on while nothing is
    // stored. The destructor does not write it.
    infill_->setChecked(Settings(ChartCardKey).Sub("Infill").ReadBool("Enabled", true));
    // Only an edition with a GPS measures from it.
    portsGps_->setVisible(GetAppProfile().GpsEnabled);
    servicesGps_->setVisible(GetAppProfile().GpsEnabled);
    popup_ = new QMenu(this);
    popup_->setObjectName("SelvarinPopupMenu");
    // Filled at each opening, so the entries belong to the place the menu is opened for; until
    // then GetPopupMenu may hand out an empty menu.
    connect(popup_, &QMenu::aboutToShow, this, [this] { FillPopupMenu(); });
}

// The child widgets are deleted by the base class's destructor, after this body, so the boxes and
// splitters can still be read here.
TSelvarinDashFrame::~TSelvarinDashFrame() {
    const Settings options = Options();
    // Compared with readOptions_ by index, so the order must be the one in which InitControls
    // fills that array. Depth units read as 1 and still 1 are not written; changed to 2, they are.
    const std::array<std::pair<const char*, int>, 3> current{
        {{"Overzoom", OverzoomMode()}, {"Depth Units", DepthUnitCode()}, {"Presentation", Presentation()}}};
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i].second != readOptions_[i]) options.WriteInt(current[i].first, current[i].second);
    }
    for (const TSplitterSetting& setting : SplitterSettings()) {
        // A hidden pane reports a height of 0. Storing that would lose the height the user had
        // set, so the earlier value stays.
        if (const QList<int> sizes = setting.Splitter->sizes(); !sizes.isEmpty() && sizes.front() > 0)
            options.Sub(setting.Section).WriteInt(setting.Value, sizes.front());
    }
}

// One table serves both InitControls and the destructor, so a height is read from the same place
// it is written to. The value names repeat between the two tabs, and the section keeps them apart.
// The splitters must have been made before this is called.
std::array<TSelvarinDashFrame::TSplitterSetting, 4> TSelvarinDashFrame::SplitterSettings() const {
    return {{{portsSplitter_, "Ports", "Splitter1", 344},
             {portsButtonsSplitter_, "Ports", "Splitter2", 595},
             {servicesSplitter_, "Services", "Splitter1", 277},
             {servicesButtonsSplitter_, "Services", "Splitter2", 315}}};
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
        // Setting a tick makes the list emit itemChanged for each row; the blocker holds that back
        // while the list is rebuilt. The list's model is a separate object and still tells it of
        // the new rows.
        const QSignalBlocker quiet(layers_);
        layers_->clear();
        for (int i = 0; i < ChartCardLayerGroupCount; ++i) {
            auto* item = new QListWidgetItem(Translate(groups[static_cast<std::size_t>(i)]), layers_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The ticks start from the profile each time; the destructor does not save them.
            item->setCheckState(GetAppProfile().LayerInitiallyOn(i) ? Qt::Checked : Qt::Unchecked);
        }
    }
    const Settings options = Options();
    // Before the map kind listens: what these fire reaches only the dashboard itself.
    SetOverzoomMode(options.ReadInt("Overzoom", 1));
    SetDepthUnitCode(options.ReadInt("Depth Units", 1));
    SetPresentation(options.ReadInt("Presentation", 0));
    // Read back from the controls, not taken from the settings: if a control could not take a
    // stored number, that number is not overwritten at closing unless the user changes the choice.
    readOptions_ = {OverzoomMode(), DepthUnitCode(), Presentation()};
    const QSignalBlocker d(boundaries_), e(lightSectors_);
    boundaries_->setChecked(options.ReadBool("Boundaries", true));
    lightSectors_->setChecked(options.ReadBool("Light Sectors", true));
    // Each upper pane keeps its height; the lower takes the rest.
    for (const TSplitterSetting& setting : SplitterSettings()) {
        setting.Splitter->setStretchFactor(0, 0);
        setting.Splitter->setStretchFactor(1, 1);
        // A missing height takes the table's default, such as 344 for the port list, and one below
        // 20 is raised to 20, so the upper pane is never asked to be almost closed.
        setting.Splitter->setSizes(
            {std::max(options.Sub(setting.Section).ReadInt(setting.Value, setting.Default), 20), 1});
    }
    UpdateSafetyDepthDisplay();
    UpdateTimeZoneLabel();
    // The stored mode and blend, shown from the start on whichever page the dashboard opens.
    LoadAerialSettings();
    EndUpdate();
}

// Nothing in the dashboard changes here, even after OK; the label and the chart's times are
// brought up to date by RefreshChart.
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
    // Qt counts seconds east of Greenwich, while FormatGmtOffset wants minutes west, hence the
    // minus sign: 19800 seconds become -330. The offset is that of the present moment, so summer
    // time is included.
    const QString offset = FormatGmtOffset(-now.offsetFromUtc() / 60);
    timeZone_->setText(zoneName.isEmpty() ? offset : "(" + offset + ") " + zoneName);
    tides_->SetTimeZoneText(timeZone_->text());
}

// Compares widgets, not tab indexes, so the tabs can be reordered without disturbing the topics.
// Options has no test of its own and takes the last number.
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
    // The reader must have the new zone before the position is queried again, or the stations
    // would be listed with the old offset.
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
        // The pen is 4 wide and reaches 2 pixels to either side of the outline, so an inset of 3
        // keeps the ring 1 pixel inside the image, from 1 to 31.
        painter.drawEllipse(QRectF(3, 3, MarkerSize - 6, MarkerSize - 6));
        painter.drawLine(QPointF(MarkerSize / 2.0, 0), QPointF(MarkerSize / 2.0, MarkerSize));
        painter.drawLine(QPointF(0, MarkerSize / 2.0), QPointF(MarkerSize, MarkerSize / 2.0));
    }
    QImage marker(mask.size(), QImage::Format_ARGB32);
    for (int y = 0; y < mask.height(); ++y) {
        // The format does not premultiply, so the blue stays at 192 whatever the alpha. A full
        // mask value of 255 gives an alpha of 127, and the smoothed edges fade out in proportion.
        for (int x = 0; x < mask.width(); ++x) marker.setPixel(x, y, qRgba(0, 0, 192, qGray(mask.pixel(x, y)) / 2));
    }
    return marker;
}

void TSelvarinDashFrame::LoadPortsAndServices(TCvnSelvarinMap* reader) {
    reader_ = reader;
    serviceFilter_->clear();
    if (!reader) return ports_.SetReader(nullptr);
    // With a valid GPS the ports are first sorted by distance from it; the next line then sorts by
    // name unless the reader is in that order already, so the list opens by name either way.
    if (GetGpsValid()) reader->SortPortsByDistance(true, GetGpsPosition());
    if (reader->GetPortSortMode() != PortSortMode::NameAscending) reader->SortPortsByName(true);
    // A-Z, though the user has chosen no order yet: the first click on "Port" sorts A-Z, the second Z-A.
    sortMode_ = PortSortMode::Unsorted;
    // Handed over only once the order is settled, so the model starts with the rows as they will
    // be shown.
    ports_.SetReader(reader);
    reader->QueryServices();
    const QSignalBlocker quiet(serviceFilter_);
    QTreeWidgetItem* topLevel = nullptr;
    for (int i = 0; i < reader->GetServiceCount(); ++i) {
        const TCvnSlvService* service = reader->GetService(i);
        // Relies on the reader listing sub-services right after their main service. For A, B
        // (sub), C (sub), D, the items B and C go under A, and D starts a new branch. A
        // sub-service that comes before any main one is shown at the top level.
        const bool sub = service->IsSubService() && topLevel;
        auto* item = sub ? new QTreeWidgetItem(topLevel) : new QTreeWidgetItem(serviceFilter_);
        if (!sub) topLevel = item;
        item->setText(0, service->Name);
        // The place in the tree is not the reader's index: in that example D is the second
        // top-level row but service 3. The index is therefore kept with the item.
        item->setData(0, Qt::UserRole, i);
        item->setCheckState(0, Qt::Unchecked);
    }
    ApplyLayers();
    // Without pilot books the port's services are all its tabs show.
    portPages_->setTabVisible(portPages_->indexOf(pilotPage_), reader->HasPilotBook());
    if (!reader->HasPilotBook()) portPages_->setCurrentIndex(0);
    // The port shown before belonged to the previous state of the list, so the panel is drawn or
    // its note chosen anew.
    ShowPilotBook();
}

void TSelvarinDashFrame::ApplyLayers() {
    if (!reader_) return;
    // The row is passed as the layer group, so the list must not be sorted or filtered: a tick on
    // row 3, "Cables", shows group 3.
    for (int i = 0; i < layers_->count(); ++i)
        reader_->SetLayerVisible(i, layers_->item(i)->checkState() == Qt::Checked);
    emit OnChange();
}

// Pages.

void TSelvarinDashFrame::ShowPage(QWidget* page) {
    // Turning to a different page runs the page-change handler at once, which clears the plot;
    // when the page is already the current one, nothing is emitted.
    pages_->setCurrentWidget(page);
    show();
    Expand();
}

void TSelvarinDashFrame::ShowFeatures() {
    ShowPage(featuresPage_);
}

void TSelvarinDashFrame::ListStations(TCvnSelvarinMap* reader) {
    // Limited before the cast, so a code outside the three known units cannot pass through: 5
    // would count as 2, fathoms.
    const auto units = static_cast<ChartCardDepthUnits>(std::clamp(DepthUnitCode(), 0, 2));
    for (TStationTablesTab* tab : {tides_, currents_}) {
        tab->SetDepthUnits(units);
        tab->SetStations(reader);
        const int index = pages_->indexOf(tab);
        // Asked before the tab is hidden, because the tab widget turns to another page by itself
        // when its current tab disappears, and the test would then come too late to choose Ports.
        const bool active = pages_->currentIndex() == index;
        pages_->setTabVisible(index, tab->HasStations());
        if (active && !tab->HasStations()) pages_->setCurrentWidget(portsPage_);
    }
}

void TSelvarinDashFrame::ShowTides() {
    ShowStations(*tides_);
}

void TSelvarinDashFrame::ShowCurrents() {
    ShowStations(*currents_);
}

void TSelvarinDashFrame::ShowStations(TStationTablesTab& tab) {
    // The tab is hidden while it has no stations, so the dashboard is neither opened nor turned to
    // it.
    if (!tab.HasStations()) return;
    ShowPage(&tab);
    tab.ShowNow();
}

void TSelvarinDashFrame::ShowPorts() {
    ShowPage(portsPage_);
    // The distances are kept by the reader, so they are brought up to date before the model is
    // told to refresh.
    if (reader_) reader_->UpdatePortDistances(DistanceReference());
    ports_.Refresh();
}

void TSelvarinDashFrame::ShowServices() {
    ShowPage(servicesPage_);
    if (reader_) reader_->UpdatePortDistances(DistanceReference());
    // If the page has just been turned to, the handler has already filled the list, but before the
    // distances were updated. If it was current already, this is the only fill.
    FillServicesList();
}

void TSelvarinDashFrame::ShowOptions() {
    ShowPage(optionsPage_);
}

void TSelvarinDashFrame::SetMapInfoHandler(std::function<void()> handler) {
    mapInfoHandler_ = std::move(handler);
    // Tests the member, since the parameter has been moved from. An empty handler switches the
    // button off again.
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
        // While a note stands in its place the label is hidden and has nothing to redraw. The
        // event is not consumed, so the label still handles its own resize.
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
    // The tests go from the chart to the port to its book, so the note names the broadest reason;
    // the later ones need a port that is not null.
    if (!reader_ || !reader_->HasPilotBook())
        return note(Translate("SelvarinDash.NoPilotBooks", "Pilot Book Data is not included on this chart product"));
    if (!port) return note(Translate("SelvarinDash.NoPort", "No Port Selected"));
    // Comes before the data and drawing calls, neither of which is given the port's id.
    if (Sv2GetPilotbooksCount(port->Id) < 1)
        return note(Translate("SelvarinDash.NoPilotBook", "Pilot Book Data is not available for the selected Port"));
    QString text;
    Sv2GetPilotbooksData(0, text);
    // A label that has not been laid out may have no width or height, and an image of that size
    // would be null. A size of 0 by 300 becomes 64 by 300.
    QImage page(pilotBook_->size().expandedTo({64, 64}), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the drawing leaves untouched needs a
    // background.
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
    // Deletes the actions of the previous opening too, as the menu owns them. Without a reader or
    // a query area the menu then stays empty.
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
        // The action outlives this method, so it holds copies of the position and the method
        // pointer. The query runs first, because ShowTides and ShowCurrents do nothing until it
        // has found stations.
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
    // Needs both a photo at the position and a handler to show it; unlike the entries above, it
    // leaves the query position alone.
    if (found.PanoramicPhoto && OnShowPanorama) {
        QAction* photo = popup_->addAction(Translate("SelvarinDash.PanoramicPhoto", "Display Panoramic Photo"), this,
                                           [this, position] { OnShowPanorama(position); });
        photo->setObjectName("DisplayPanoramicPhoto");
    }
}
