#include "handheld/pocketpc/ui/pocketpc_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <exception>
#include <functional>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/exchange_page.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "handheld/link/handheld_text.h"
#include "handheld/pocketpc/map_names.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_progress.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

constexpr int HelpContext = 3070;
/// Points nearer than this are the same place, in metres.
constexpr double SamePlace = 0.1;
constexpr int DeviceRouteNameLength = 8;

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QMessageBox::StandardButton Ask(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons) {
    return ShowMessageBox(text, kind, buttons);
}

/// Brackets the update of device lists, and then shows them as the handheld reads them again, also when an error
/// (a full handheld) ends the run early; an error of the showing is then left unsaid for the one on its way.
class TDeviceUpdate {
public:
    TDeviceUpdate(TCEInfoBase& device, std::vector<DeviceList> lists, std::function<void()> show)
        : device_(device), lists_(std::move(lists)), show_(std::move(show)) {
        for (const DeviceList list : lists_) device_.BeginUpdate(list);
    }
    ~TDeviceUpdate() noexcept(false) {
        for (auto list = lists_.rbegin(); list != lists_.rend(); ++list) device_.EndUpdate(*list);
        if (std::uncaught_exceptions() == exceptions_) {
            show_();
            return;
        }
        try {
            show_();
        } catch (...) {
        }
    }
    TDeviceUpdate(const TDeviceUpdate&) = delete;
    TDeviceUpdate& operator=(const TDeviceUpdate&) = delete;

private:
    TCEInfoBase& device_;
    std::vector<DeviceList> lists_;
    std::function<void()> show_;
    int exceptions_ = std::uncaught_exceptions();
};

bool ErrorGoesOn(const QString& text) {
    return Ask(text, MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

QTreeWidgetItem* Row(QTreeWidget& list, const QStringList& texts, int index, const QIcon& icon = {}) {
    auto* item = new QTreeWidgetItem(&list, texts);
    item->setData(0, Qt::UserRole, index);
    item->setIcon(0, icon);
    return item;
}

/// Each kind of data shows its own picture beside its name, on both sides.
QIcon WaypointIcon() {
    return ToolIcon("map-pin");
}

QIcon RouteIcon() {
    return ToolIcon("route");
}

QIcon TrackIcon() {
    return ToolIcon("footprints");
}

QTreeWidget* MakeList(QWidget* parent, const QString& name, const QStringList& columns) {
    auto* list = Make<QTreeWidget>(parent, name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels(columns);
    return list;
}

double DeviceTrackLength(const TCETrack& track) {
    double metres = 0;
    for (std::size_t index = 1; index < track.Points.size(); ++index) {
        if (track.Points[index].SegmentStart) continue;
        metres += GreatCircleDistanceBearing({track.Points[index - 1].Latitude, track.Points[index - 1].Longitude},
                                             {track.Points[index].Latitude, track.Points[index].Longitude})
                      .Distance;
    }
    return metres;
}

/// Writes the whole map, or the view's selection, in the small tiles of a handheld. Throws ECorvane.
void ExportForHandheld(TCvnMap& view, const QString& path, bool useSelection) {
    if (view.HostAs<TMapScrollBox>()) {
        ExportRasterArea(view, path, {.UseSelection = useSelection, .ForHandheld = true});
    } else {
        ExportVectorArea(view, path, useSelection);
    }
}

}  // namespace

struct TPocketPCExchangeForm::TMapLists {
    QGroupBox* MainGroup = nullptr;
    QGroupBox* CardGroup = nullptr;
    QTreeWidget* Main = nullptr;
    QTreeWidget* Card = nullptr;
    QComboBox* Cards = nullptr;
    QPushButton* UploadMain = nullptr;
    QPushButton* DeleteMain = nullptr;
    QPushButton* UploadCard = nullptr;
    QPushButton* DeleteCard = nullptr;
};

TPocketPCExchangeForm::TPocketPCExchangeForm(QWidget* parent, TWaypointLibrary& waypoints, TRouteLibrary& routes,
                                             TTrackLibrary& tracks, TPocketPcMaps maps)
    : TDialog(parent, "PocketPCExchangeForm", Translate("F0307100", "Windows Mobile Data Exchange"),
              QDialogButtonBox::NoButton),
      waypoints_(waypoints),
      routes_(routes),
      tracks_(tracks),
      maps_(std::move(maps)),
      progress_(std::make_unique<TPocketPCProgressForm>(this)) {
    pages_ = Make<QTabWidget>(this, "PageControl1");
    Body()->addWidget(pages_, 1);
    mapLists_ = std::make_unique<TMapLists>();
    exportedLists_ = std::make_unique<TMapLists>();
    BuildMapsPage();
    BuildExportedMapsPage();

    const auto browserOf = MakeExchangeBrowser;
    const auto ofWaypoint = [](TItemId id) -> const TCvnWP& { return TWaypointLibrary::ItemOf(id); };
    auto& waypointPage = BuildDataPage(
        WaypointsPage,
        browserOf(waypoints_, {{.Title = Translate("F0307116", "Name"),
                                .Text = [=](TItemId id) { return ofWaypoint(id).Name(); },
                                .Icon = [](TItemId) { return WaypointIcon(); }},
                               {.Title = Translate("F0307117", "Comment"),
                                .Text = [=](TItemId id) { return ofWaypoint(id).Comment(); }},
                               {.Title = Translate("F0307118", "Time"),
                                .Text = [=](TItemId id) { return FormatDateTimeOrNA(ofWaypoint(id).Time); }}}),
        Translate("F0307120", "Waypoints"),
        {Translate("F0307116", "Name"), Translate("F0307117", "Comment"), Translate("F0307118", "Time")});
    waypointPage.UploadItems = [this] { UploadWaypoints(); };
    waypointPage.DownloadItems = [this] { DownloadWaypoints(); };
    waypointPage.DeleteItems = [this] { DeleteWaypoints(); };

    const QStringList lineColumns{Translate("F0307116", "Name"), Translate("F0307115", "Size"),
                                  Translate("F0307119", "Distance")};
    const auto ofRoute = [](TItemId id) -> const TCvnRoute& { return TRouteLibrary::ItemOf(id); };
    auto& routePage = BuildDataPage(
        RoutesPage,
        browserOf(routes_, {{.Title = Translate("F0307116", "Name"),
                             .Text = [=](TItemId id) { return ofRoute(id).Name; },
                             .Icon = [](TItemId) { return RouteIcon(); }},
                            {.Title = Translate("F0307115", "Size"),
                             .Text = [=](TItemId id) { return QString::number(ofRoute(id).Count()); },
                             .Width = 6},
                            {.Title = Translate("F0307119", "Distance"),
                             .Text = [=](TItemId id) { return FormatDistance(ofRoute(id).TotalLength()); }}}),
        Translate("F0307130", "Routes"), lineColumns);
    routePage.UploadItems = [this] { UploadRoutes(); };
    routePage.DownloadItems = [this] { DownloadRoutes(); };
    routePage.DeleteItems = [this] { DeleteRoutes(); };

    const auto ofTrack = [](TItemId id) -> const TCvn3Track& { return TTrackLibrary::ItemOf(id); };
    auto& trackPage = BuildDataPage(
        TracksPage,
        browserOf(tracks_, {{.Title = Translate("F0307116", "Name"),
                             .Text = [=](TItemId id) { return ofTrack(id).Name; },
                             .Icon = [](TItemId) { return TrackIcon(); }},
                            {.Title = Translate("F0307115", "Size"),
                             .Text = [=](TItemId id) { return QString::number(ofTrack(id).Points().size()); },
                             .Width = 6},
                            {.Title = Translate("F0307119", "Distance"),
                             .Text = [=](TItemId id) { return FormatDistanceFine(ofTrack(id).GetLength()); }}}),
        Translate("F0307140", "Tracks"), lineColumns);
    trackPage.UploadItems = [this] { UploadTracks(); };
    trackPage.DownloadItems = [this] { DownloadTracks(); };
    trackPage.DeleteItems = [this] { DeleteTracks(); };

    auto* close = Buttons()->addButton(Translate("G09870", "&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("CancelButton");
    AddHelpButton(*this, HelpContext);
    resize(fontMetrics().averageCharWidth() * 140, fontMetrics().height() * 32);
}

TPocketPCExchangeForm::~TPocketPCExchangeForm() = default;

QString TPocketPCExchangeForm::ExportedMapsFolder() {
    return GetAppDataFolder() + "Corvane/PocketPC/Maps/";
}

TExchangePage& TPocketPCExchangeForm::BuildDataPage(Page page, TLibraryBrowser* browser, const QString& title,
                                                    QStringList deviceColumns) {
    auto& built = *dataPages_.emplace_back(std::make_unique<TExchangePage>());
    const QString singular = page == WaypointsPage ? "Waypoint" : page == RoutesPage ? "Route" : "Track";
    built.SelectionChanged = [this] { RefreshButtons(); };
    QWidget* sheet = built.Build(browser, {.SheetName = singular + "sTabSheet",
                                           .LibraryTitle = GetAppProfile().GetProductName(),
                                           .OtherTitle = "PDA",
                                           .OtherName = "PdaGroupBox",
                                           .UploadName = "Upload" + singular + "Button",
                                           .DownloadName = "Download" + singular + "Button",
                                           .DeleteName = "Delete" + singular + "Button",
                                           .ListName = "PPC" + singular + "ListView",
                                           .Columns = std::move(deviceColumns),
                                           .UploadTip = Translate("PocketPc.Upload", "Copy to the PDA"),
                                           .DownloadTip = Translate("PocketPc.Download", "Copy to Corvane"),
                                           .DeleteTip = Translate("PocketPc.Delete", "Delete from the PDA"),
                                           .CopyCaption = Translate("PocketPc.CopyTo", "&Copy to Corvane")});
    pages_->addTab(sheet, title);
    return built;
}

QWidget* TPocketPCExchangeForm::BuildMapLists(TMapLists& lists, bool exportedPage) {
    const QString suffix = exportedPage ? "2" : "";
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList columns{Translate("F0307112", "Map"), Translate("F0307115", "Size")};
    const auto group = [&](bool card) {
        auto* box = Make<QGroupBox>(
            side, exportedPage ? (card ? "GroupBox11" : "GroupBox10") : (card ? "GroupBox9" : "GroupBox8"));
        auto* row = new QHBoxLayout(box);
        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        const QString place = card ? "Card" : "Ram";
        QPushButton* upload =
            MakeButton(box, "UploadPpc" + place + "MapButton" + suffix, {}, [this, exportedPage, card] {
                if (exportedPage) {
                    UploadExportedMaps(card);
                } else {
                    UploadLibraryMaps(card);
                }
            });
        upload->setIcon(ToolIcon("arrow-right"));
        upload->setToolTip(Translate("PocketPc.UploadMap", "Copy the map to the PDA"));
        QPushButton* remove = MakeButton(box, "DeletePpc" + place + "MapButton" + suffix, {},
                                         [this, exportedPage, card] { DeleteDeviceMaps(card, exportedPage); });
        remove->setIcon(ToolIcon("circle-x"));
        remove->setToolTip(Translate("PocketPc.DeleteMap", "Delete the map from the PDA"));
        buttons->addWidget(upload);
        buttons->addSpacing(8);
        buttons->addWidget(remove);
        buttons->addStretch();
        row->addLayout(buttons);
        auto* listColumn = new QVBoxLayout;
        if (card) {
            lists.Cards = Make<QComboBox>(box, "PpcCardMapComboBox" + suffix);
            connect(lists.Cards, &QComboBox::currentIndexChanged, this, [this] { RefreshDeviceMaps(); });
            listColumn->addWidget(lists.Cards);
        }
        QTreeWidget* list = MakeList(box, "Ppc" + place + "MapListView" + suffix, columns);
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
        // A handheld's maps are only deleted here, so the menu of its lists has nothing to copy back.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QTreeWidget::customContextMenuRequested, this, [this, list, card, exportedPage](QPoint at) {
            QMenu menu(this);
            menu.setObjectName("PopupMenu1");
            QAction* remove = MakeAction(&menu, "Delete1", Translate("F0010100", "&Delete"), {},
                                         [this, card, exportedPage] { DeleteDeviceMaps(card, exportedPage); });
            remove->setEnabled(!list->selectedItems().isEmpty());
            menu.addAction(remove);
            menu.exec(list->viewport()->mapToGlobal(at));
        });
        auto* deleteKey = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(deleteKey, &QShortcut::activated, this, [this, remove, card, exportedPage] {
            if (remove->isEnabled()) ReportErrors([&] { DeleteDeviceMaps(card, exportedPage); });
        });
        listColumn->addWidget(list, 1);
        row->addLayout(listColumn, 1);
        column->addWidget(box, 1);
        (card ? lists.CardGroup : lists.MainGroup) = box;
        (card ? lists.Card : lists.Main) = list;
        (card ? lists.UploadCard : lists.UploadMain) = upload;
        (card ? lists.DeleteCard : lists.DeleteMain) = remove;
    };
    group(false);
    group(true);
    return side;
}

void TPocketPCExchangeForm::BuildMapsPage() {
    auto* sheet = new QWidget;
    sheet->setObjectName("MapsTabSheet");
    auto* row = new QHBoxLayout(sheet);
    if (maps_.Library) {
        const auto of = [](TItemId id) -> const TCvnMapInfo& { return TItemTree<TCvnMapInfo>::ItemOf(id); };
        mapBrowser_ = new TLibraryBrowser(
            *maps_.Library,
            {{.Title = Translate("F0307112", "Map"),
              .Text = [=](TItemId id) { return of(id).Name; },
              .Icon = maps_.Icon ? std::function<QIcon(TItemId)>([=, this](TItemId id) { return maps_.Icon(of(id)); })
                                 : nullptr},
             {.Title = Translate("F0307113", "Scale"), .Text = [=](TItemId id) { return FormatScale(of(id).Scale); }},
             {.Title = Translate("F0307114", "Rev. Date"),
              .Text =
                  [=](TItemId id) {
                      return of(id).EditionDate
                                 ? QLocale().toString(ToQDateTime(of(id).EditionDate).date(), QLocale::ShortFormat)
                                 : QString();
                  }}},
            sheet);
        mapBrowser_->setObjectName("MapListView");
        mapBrowser_->RenameItem = {};
        mapBrowser_->RenameFolder = {};
        mapBrowser_->MoveItems = {};
        mapBrowser_->MoveFolder = {};
        connect(mapBrowser_, &TLibraryBrowser::SelectionChanged, this, [this] { RefreshButtons(); });
        row->addWidget(mapBrowser_, 3);
    }
    row->addWidget(BuildMapLists(*mapLists_, false), 2);
    pages_->addTab(sheet, Translate("F0307110", "Maps"));
}

void TPocketPCExchangeForm::BuildExportedMapsPage() {
    exportedSheet_ = new QWidget;
    exportedSheet_->setObjectName("MapsTabSheet2");
    auto* row = new QHBoxLayout(exportedSheet_);
    exportedFiles_ =
        MakeList(exportedSheet_, "ListView3", {Translate("F0307112", "Map"), Translate("F0307115", "Size")});
    connect(exportedFiles_, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
    exportedFiles_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(exportedFiles_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName("PopupMenu2");
        QAction* remove =
            MakeAction(&menu, "Delete2", Translate("F0010100", "&Delete"), {}, [this] { DeleteExportedMaps(); });
        remove->setEnabled(!exportedFiles_->selectedItems().isEmpty());
        menu.addAction(remove);
        menu.exec(exportedFiles_->viewport()->mapToGlobal(at));
    });
    auto* deleteKey = new QShortcut(QKeySequence::Delete, exportedFiles_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { ReportErrors([this] { DeleteExportedMaps(); }); });
    row->addWidget(exportedFiles_, 3);
    row->addWidget(BuildMapLists(*exportedLists_, true), 2);
    pages_->addTab(exportedSheet_, Translate("F0307111", "Exported Maps"));
}

void TPocketPCExchangeForm::ShowPage(Page page) {
    const QString names[] = {"MapsTabSheet", "MapsTabSheet2", "WaypointsTabSheet", "RoutesTabSheet", "TracksTabSheet"};
    for (int index = 0; index < pages_->count(); ++index) {
        if (pages_->widget(index)->objectName() == names[page]) pages_->setCurrentIndex(index);
    }
}

TDeviceProbe TPocketPCExchangeForm::OfferConversion(TDeviceProbe probe) {
    const bool old = probe.HasDbVolume || probe.HasAppPPC || probe.HasRapiLib;
    if (probe.OsMajorVersion != 5 || !old || probe.Converted || !TCvnPPCConversionDlg(this).Execute()) return probe;
    if (probe.HasWM5Data) {
        ShowMessageBox(Translate("PocketPc.WM5DataExists", "Can not convert - WM5 data already exists."),
                       MessageKind::Error);
        return probe;
    }
    const QString folder = PocketPcPackageFolder();
    bool converted = false;
    try {
        const THourglass hourglass;
        converted =
            TCEInfo().ConvertToWM5(folder + "App") && TWM5Info().InstallApplication(folder + "App", folder + "Maps");
    } catch (const ECEException&) {
        converted = false;
    }
    if (!converted) {
        ShowMessageBox(Translate("PocketPc.NotConverted",
                                 "The PDA could not be upgraded completely. Its Pocket PC 2003 application stays in "
                                 "place unless the Windows Mobile 5 one was installed."),
                       MessageKind::Error);
    }
    return ProbePocketPc();
}

bool TPocketPCExchangeForm::Connect() {
    device_.reset();
    const TDeviceProbe probe = OfferConversion(ProbePocketPc());
    const THourglass hourglass;
    device_ = ConnectPocketPc(probe);
    if (!device_) return false;
    if (!device_->Connected()) {
        device_.reset();
        ShowMessageBox(Translate("PocketPc.NoConnection", "Could not connect to PocketPC."), MessageKind::Error);
        return false;
    }
    for (QComboBox* cards : {mapLists_->Cards, exportedLists_->Cards}) {
        const QSignalBlocker blocker(cards);
        cards->clear();
        for (int index = 0; index < device_->CardCount(); ++index) {
            cards->addItem(Translate("PocketPc.MemoryCard", "Memory Card ") + QString::number(index));
        }
        cards->setVisible(device_->CardCount() > 1);
    }
    for (TMapLists* lists : {mapLists_.get(), exportedLists_.get()})
        lists->CardGroup->setVisible(device_->CardCount() > 0);
    if (maps_.RefreshLibrary) maps_.RefreshLibrary();
    FillExportedMaps();
    FillDeviceLists();
    return true;
}

bool TPocketPCExchangeForm::ConnectDevice() {
    if (!Connect()) return false;
    const bool closed = Execute();
    device_.reset();
    return closed;
}

void TPocketPCExchangeForm::FillExportedMaps() {
    exportedFiles_->clear();
    const QStringList files = FindFiles(ExportedMapsFolder(), "*.CX4");
    for (int index = 0; index < files.size(); ++index) {
        Row(*exportedFiles_, {BaseNameOf(files[index]), FormatByteSize(QFileInfo(files[index]).size())}, index)
            ->setData(1, Qt::UserRole, files[index]);
    }
    pages_->setTabVisible(pages_->indexOf(exportedSheet_), !files.isEmpty());
}

void TPocketPCExchangeForm::FillDeviceLists() {
    if (!device_) return;
    const quint32 os = device_->OsMajorVersion();
    QTreeWidget& waypoints = *dataPages_[0]->List;
    waypoints.clear();
    for (int index = 0; const TCEWaypoint& waypoint : device_->Waypoints()) {
        Row(waypoints,
            {waypoint.Name, waypoint.Comment, FormatDateTimeOrNA(DateTimeOfDeviceSeconds(waypoint.TimeStamp, os))},
            index++, WaypointIcon());
    }
    QTreeWidget& routes = *dataPages_[1]->List;
    routes.clear();
    for (int index = 0; const TCERoute& route : device_->Routes()) {
        Row(routes, {route.Name, QString::number(route.PointNames.size()), FormatDistance(DeviceRouteLength(route))},
            index++, RouteIcon());
    }
    QTreeWidget& tracks = *dataPages_[2]->List;
    tracks.clear();
    for (int index = 0; const TCETrack& track : device_->Tracks()) {
        Row(tracks, {track.Name, QString::number(track.Points.size()), FormatDistance(DeviceTrackLength(track))},
            index++, TrackIcon());
    }
    RefreshDeviceMaps();
}

int TPocketPCExchangeForm::ChosenCard(const QComboBox& selector) const {
    return selector.isVisible() || !selector.isHidden() ? std::max(0, selector.currentIndex()) : 0;
}

QString TPocketPCExchangeForm::CardFolder(const QComboBox& selector) const {
    return device_ ? device_->GetCardName(ChosenCard(selector)) : QString();
}

void TPocketPCExchangeForm::RefreshDeviceMaps() {
    if (!device_) return;
    for (TMapLists* lists : {mapLists_.get(), exportedLists_.get()}) {
        lists->Main->clear();
        lists->Card->clear();
        const bool choosing = device_->CardCount() > 1;
        const int card = ChosenCard(*lists->Cards);
        for (int index = 0; const TCEMapRec& map : device_->Maps()) {
            const QStringList texts{map.FileName, FormatByteSize(map.Size)};
            if (map.Location == "MM") {
                Row(*lists->Main, texts, index);
            } else if (!choosing || map.Location.compare(QString("X%1").arg(card), Qt::CaseInsensitive) == 0) {
                Row(*lists->Card, texts, index);
            }
            ++index;
        }
        const QString free = " " + Translate("F0307170", "Free") + ")";
        lists->MainGroup->setTitle(Translate("F0307150", "PDA Main Memory") + " (" +
                                   FormatByteSize(device_->GetFreeSpace()) + free);
        lists->CardGroup->setTitle(Translate("F0307160", "PDA Memory Card") + " (" +
                                   FormatByteSize(device_->GetCardFreeSpace(choosing ? card : 0)) + free);
    }
    RefreshButtons();
}

void TPocketPCExchangeForm::RefreshButtons() {
    for (const auto& page : dataPages_) page->RefreshButtons(device_ != nullptr);
    const bool libraryMaps = device_ && mapBrowser_ && mapBrowser_->SelectedCount() > 0;
    mapLists_->UploadMain->setEnabled(libraryMaps);
    mapLists_->UploadCard->setEnabled(libraryMaps && device_->CardCount() > 0);
    const bool exported = device_ && !exportedFiles_->selectedItems().isEmpty();
    exportedLists_->UploadMain->setEnabled(exported);
    exportedLists_->UploadCard->setEnabled(exported && device_->CardCount() > 0);
    for (TMapLists* lists : {mapLists_.get(), exportedLists_.get()}) {
        lists->DeleteMain->setEnabled(device_ && !lists->Main->selectedItems().isEmpty());
        lists->DeleteCard->setEnabled(device_ && !lists->Card->selectedItems().isEmpty());
    }
}

void TPocketPCExchangeForm::ReportFailures(const QStringList& items) {
    if (items.isEmpty()) return;
    ShowMessageBox(
        Translate("PocketPc.NotTransferred", "These items were not transferred:") + "\n\n" + items.join('\n'),
        MessageKind::Error);
}

int TPocketPCExchangeForm::FindDeviceWaypoint(const QString& name) const {
    const auto& list = device_->Waypoints();
    const auto found =
        std::ranges::find_if(list, [&](const TCEWaypoint& waypoint) { return SameName(waypoint.Name, name); });
    return found == list.end() ? -1 : int(found - list.begin());
}

int TPocketPCExchangeForm::FindDeviceWaypointAt(const TLatLong& position) const {
    int nearest = -1;
    double best = SamePlace;
    for (int index = 0; const TCEWaypoint& waypoint : device_->Waypoints()) {
        const double distance = GreatCircleDistanceBearing(position, {waypoint.Latitude, waypoint.Longitude}).Distance;
        if (distance < best) {
            best = distance;
            nearest = index;
        }
        ++index;
    }
    return nearest;
}

bool TPocketPCExchangeForm::IsWaypointInDeviceRoute(const QString& name) const {
    return std::ranges::any_of(device_->Routes(), [&](const TCERoute& route) {
        return std::ranges::any_of(route.PointNames, [&](const QString& point) { return SameName(point, name); });
    });
}

double TPocketPCExchangeForm::DeviceRouteLength(const TCERoute& route) const {
    double metres = 0;
    std::optional<TLatLong> previous;
    for (const QString& name : route.PointNames) {
        const int index = FindDeviceWaypoint(name);
        // A point whose waypoint the handheld does not list adds nothing.
        if (index < 0) continue;
        const TLatLong here{device_->Waypoints()[index].Latitude, device_->Waypoints()[index].Longitude};
        if (previous) metres += GreatCircleDistanceBearing(*previous, here).Distance;
        previous = here;
    }
    return metres;
}

namespace {

TCEWaypoint DeviceWaypointOf(const TCvnBaseWaypoint& waypoint, quint32 os, bool withMedia) {
    TCEWaypoint record;
    record.Latitude = waypoint.Location().Latitude;
    record.Longitude = waypoint.Location().Longitude;
    record.Altitude = waypoint.Altitude;
    record.TimeStamp = DeviceSecondsOf(waypoint.Time, os);
    record.Proximity = std::int32_t(std::lround(waypoint.Proximity()));
    record.Name = waypoint.Name();
    record.Comment = waypoint.Comment();
    record.Description = waypoint.Description;
    if (withMedia) {
        if (const auto* library = dynamic_cast<const TCvnWP*>(&waypoint); library && !library->Links().isEmpty()) {
            record.MediaFile = FileNameOf(library->Links().front());
        }
    }
    return record;
}

QString FirstLink(const TCvnWP& waypoint) {
    return waypoint.Links().isEmpty() ? QString() : waypoint.Links().front();
}

}  // namespace

void TPocketPCExchangeForm::UploadWaypoints() {
    if (!device_) return;
    const THourglass hourglass;
    QStringList failed;
    {
        const TDeviceUpdate update(*device_, {DeviceList::Waypoints}, [this] { FillDeviceLists(); });
        for (const TCvnWP* waypoint : TWaypointLibrary::Typed(dataPages_[0]->Library->SelectedIds())) {
            const QString name = waypoint->Name();
            bool replace = false;
            if (IsWaypointInDeviceRoute(name)) {
                if (!ErrorGoesOn(name +
                                 Translate("PocketPc.InRoute",
                                           ": A waypoint with this name already exists in a route.\r\n\r\n") +
                                 Translate("PocketPc.NotCopied", "The waypoint will not be copied."))) {
                    break;
                }
                continue;
            }
            if (FindDeviceWaypoint(name) >= 0) {
                const auto answer = Ask(name + Translate("PocketPc.Exists", ": This waypoint already exists.\r\n\r\n") +
                                            Translate("PocketPc.Replace", "Replace the existing waypoint?"),
                                        MessageKind::Error, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                if (answer == QMessageBox::Cancel) break;
                if (answer == QMessageBox::No) continue;
                replace = true;
            }
            TCEWaypoint record = DeviceWaypointOf(*waypoint, device_->OsMajorVersion(), true);
            if (replace) record.Name = device_->Waypoints()[FindDeviceWaypoint(name)].Name;
            const bool sent =
                replace ? device_->ReplaceWaypoint(record) : device_->AddWaypoint(record, FirstLink(*waypoint));
            if (!sent) failed << name;
        }
    }
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DownloadWaypoints() {
    TFolder* folder = waypoints_.CurrentFolder();
    if (!device_ || !folder) return;
    const THourglass hourglass;
    for (const int row : dataPages_[0]->SelectedRows()) {
        const TCEWaypoint& record = device_->GetWaypoint(row);
        if (waypoints_.FindWaypointInFolder(folder, record.Name)) {
            if (!ErrorGoesOn(record.Name + Translate("PocketPc.Exists", ": This waypoint already exists.\r\n\r\n") +
                             Translate("PocketPc.NotCopied", "The waypoint will not be copied."))) {
                break;
            }
            continue;
        }
        TCvnWP& waypoint =
            waypoints_.AddWaypoint(folder, record.Name, {record.Latitude, record.Longitude}, record.Altitude);
        waypoint.SetComment(record.Comment);
        waypoint.Description = record.Description;
        waypoint.Altitude = record.Altitude;
        waypoint.Time = DateTimeOfDeviceSeconds(record.TimeStamp, device_->OsMajorVersion());
        waypoint.SetProximity(record.Proximity);
    }
}

void TPocketPCExchangeForm::DeleteWaypoints() {
    if (!device_ || Ask(Translate("PocketPc.DeleteWaypoints", "Delete selected PDA waypoints?"),
                        MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    const THourglass hourglass;
    QStringList failed;
    std::vector<QString> names;
    for (const int row : dataPages_[0]->SelectedRows()) names.push_back(device_->GetWaypoint(row).Name);
    device_->BeginUpdate(DeviceList::Waypoints);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (IsWaypointInDeviceRoute(*name)) {
            if (Ask(*name +
                        Translate("PocketPc.PartOfRoute", ": This waypoint is part of a route, and cannot be deleted."),
                    MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
                break;
            }
            continue;
        }
        if (!device_->DeleteWaypoint(*name)) failed << *name;
    }
    device_->EndUpdate(DeviceList::Waypoints);
    FillDeviceLists();
    ReportFailures(failed);
}

void TPocketPCExchangeForm::UploadRoutes() {
    if (!device_) return;
    const THourglass hourglass;
    QStringList failed;
    {
        const TDeviceUpdate update(*device_, {DeviceList::Routes, DeviceList::Waypoints}, [this] {
            device_->ReadRoutes();
            FillDeviceLists();
        });
        for (TCvnRoute* route : TRouteLibrary::Typed(dataPages_[1]->Library->SelectedIds())) {
            const QString deviceName = route->Name.left(DeviceRouteNameLength);
            const auto existing = std::ranges::find_if(
                device_->Routes(), [&](const TCERoute& other) { return SameName(other.Name, deviceName); });
            QString replaced;
            if (existing != device_->Routes().end()) {
                const auto answer =
                    Ask(deviceName + Translate("PocketPc.RouteExists", ": This route already exists.\r\n\r\n") +
                            Translate("PocketPc.ReplaceRoute", "Replace the existing route?"),
                        MessageKind::Error, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                if (answer == QMessageBox::Cancel) break;
                if (answer == QMessageBox::No) continue;
                replaced = existing->Name;
            }
            route->LinkPointsToLibrary(waypoints_);
            // Every waypoint first: a route that cannot be built whole leaves the old one on the handheld.
            TCERoute sent{.Name = deviceName};
            bool complete = true;
            for (const TCvnRoutePoint& point : route->Points()) {
                int index = FindDeviceWaypointAt(point.Location());
                if (index < 0) {
                    const auto hit = waypoints_.FindNearestWaypoint(point.Location());
                    if (hit && hit->Distance <= SamePlace) {
                        if (device_->AddWaypoint(DeviceWaypointOf(*hit->Waypoint, device_->OsMajorVersion(), false))) {
                            index = FindDeviceWaypoint(hit->Waypoint->Name());
                        }
                    }
                }
                if (index < 0) {
                    complete = false;
                    break;
                }
                sent.PointNames.push_back(device_->Waypoints()[index].Name);
            }
            if (!complete) {
                ShowMessageBox(
                    deviceName +
                        Translate("PocketPc.PointsMissing",
                                  ": Some waypoints from this route could not be created.\r\n\r\n") +
                        Translate("PocketPc.PointsMissing2",
                                  "Please check to make sure different waypoints with the same name as the\r\n"
                                  "source route waypoints do not already exist in the PDA data."),
                    MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel);
                break;
            }
            if (!replaced.isEmpty() && !device_->DeleteRoute(replaced)) {
                failed << deviceName;
                continue;
            }
            sent.PointCount = int(sent.PointNames.size());
            if (!device_->AddRoute(sent)) failed << deviceName;
        }
    }
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DownloadRoutes() {
    const TFolder* folder = routes_.CurrentFolder();
    if (!device_ || !folder) return;
    const THourglass hourglass;
    for (const int row : dataPages_[1]->SelectedRows()) {
        const TCERoute& record = device_->GetRoute(row);
        if (routes_.FindItem(*folder, record.Name)) {
            if (!ErrorGoesOn(record.Name +
                             Translate("PocketPc.RouteThere", ": A route with this name already exists.\r\n\r\n") +
                             Translate("PocketPc.RouteNotCopied", "The route will not be copied."))) {
                break;
            }
            continue;
        }
        TCvnRoute& route = routes_.NewRouteInFolderPath(record.Name, folder->Path());
        const TUpdateLock lock(route);
        for (const QString& name : record.PointNames) {
            const int index = FindDeviceWaypoint(name);
            if (index < 0) continue;
            const TLatLong location{device_->Waypoints()[index].Latitude, device_->Waypoints()[index].Longitude};
            TCvnRoutePoint& added = route.AddPoint(location, name);
            if (const auto hit = waypoints_.FindNearestWaypoint(location); hit && hit->Distance <= SamePlace) {
                added.SetWaypoint(hit->Waypoint);
            }
        }
    }
}

void TPocketPCExchangeForm::DeleteRoutes() {
    if (!device_ || Ask(Translate("PocketPc.DeleteRoutes", "Delete selected PDA routes?"), MessageKind::Confirmation,
                        QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    const THourglass hourglass;
    QStringList failed;
    std::vector<QString> names;
    for (const int row : dataPages_[1]->SelectedRows()) names.push_back(device_->GetRoute(row).Name);
    device_->BeginUpdate(DeviceList::Routes);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!device_->DeleteRoute(*name)) failed << *name;
    }
    device_->EndUpdate(DeviceList::Routes);
    FillDeviceLists();
    ReportFailures(failed);
}

void TPocketPCExchangeForm::UploadTracks() {
    if (!device_) return;
    const THourglass hourglass;
    QStringList failed;
    {
        const TDeviceUpdate update(*device_, {DeviceList::Tracks}, [this] { FillDeviceLists(); });
        for (const TCvn3Track* track : TTrackLibrary::Typed(dataPages_[2]->Library->SelectedIds())) {
            // The handheld keeps a track under its plain file name, so that is the name to find there.
            const QString deviceName = PlainFileName(track->Name).value_or(track->Name);
            if (std::ranges::any_of(device_->Tracks(),
                                    [&](const TCETrack& other) { return SameName(other.Name, deviceName); })) {
                const auto answer =
                    Ask(track->Name + Translate("PocketPc.TrackExists", ": This track already exists.\r\n\r\n") +
                            Translate("PocketPc.ReplaceTrack", "Replace the existing track?"),
                        MessageKind::Error, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                if (answer == QMessageBox::Cancel) break;
                if (answer == QMessageBox::No) continue;
            }
            TCETrack sent{.Name = track->Name};
            for (int index = 0; const TCvnTrackPoint& point : track->Points()) {
                sent.Points.push_back({.Index = index++,
                                       .SegmentStart = std::uint8_t(point.StartsSegment() ? 1 : 0),
                                       .Speed = point.Speed,
                                       .Course = point.Course,
                                       .Altitude = point.Altitude,
                                       .Latitude = point.Location.Latitude,
                                       .Longitude = point.Location.Longitude,
                                       .Time = point.Time});
            }
            if (!device_->UploadTrack(sent, track->Name)) failed << track->Name;
        }
    }
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DownloadTracks() {
    const TFolder* folder = tracks_.CurrentFolder();
    if (!device_ || !folder) return;
    const THourglass hourglass;
    for (const int row : dataPages_[2]->SelectedRows()) {
        const TCETrack& record = device_->GetTrack(row);
        if (tracks_.FindItem(*folder, record.Name)) {
            if (!ErrorGoesOn(record.Name +
                             Translate("PocketPc.TrackThere", ": A track with this name already exists.\r\n\r\n") +
                             Translate("PocketPc.TrackNotCopied", "The track will not be copied."))) {
                break;
            }
            continue;
        }
        std::vector<TCvnTrackPoint> points;
        for (const TCETrackPoint& point : record.Points) {
            TCvnTrackPoint added;
            added.SetStartsSegment(point.SegmentStart);
            added.Location = {point.Latitude, point.Longitude};
            added.Altitude = float(point.Altitude);
            added.Time = point.Time;
            added.Speed = float(point.Speed);
            added.Course = float(point.Course);
            points.push_back(added);
        }
        tracks_.NewTrackInFolderPath(record.Name, folder->Path()).SetPoints(std::move(points));
    }
}

void TPocketPCExchangeForm::DeleteTracks() {
    if (!device_ || Ask(Translate("PocketPc.DeleteTracks", "Delete selected PDA tracks?"), MessageKind::Confirmation,
                        QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    const THourglass hourglass;
    QStringList failed;
    std::vector<QString> names;
    for (const int row : dataPages_[2]->SelectedRows()) names.push_back(device_->GetTrack(row).Name);
    device_->BeginUpdate(DeviceList::Tracks);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!device_->DeleteTrack(*name)) failed << *name;
    }
    device_->EndUpdate(DeviceList::Tracks);
    FillDeviceLists();
    ReportFailures(failed);
}

void TPocketPCExchangeForm::UploadLibraryMaps(bool toCard) {
    if (!device_ || !mapBrowser_ || !maps_.MakeView) return;
    const THourglass hourglass;
    QStringList failed;
    const QString card = CardFolder(*mapLists_->Cards);
    for (const TCvnMapInfo* record : TItemTree<TCvnMapInfo>::Typed(mapBrowser_->SelectedIds())) {
        if (record->IsVectorMap || record->FileName.isEmpty()) continue;
        const QString name = toCard ? CleanMapFileName31(record->Name) : CleanMapFileName(record->Name);
        const QString local = PcExchangeFolder() + (name.isEmpty() ? "Map" : name) + ".CX4";
        {
            std::unique_ptr<TCvnMap> view = maps_.MakeView();
            view->OpenMapRecord(*record);
            ExportForHandheld(*view, local, false);
        }
        const bool sent = toCard ? device_->UploadMapToCard(card, local) : device_->UploadMap(local);
        QFile::remove(local);
        if (!sent) failed << record->Name;
    }
    RefreshDeviceMaps();
    ReportFailures(failed);
}

void TPocketPCExchangeForm::UploadExportedMaps(bool toCard) {
    if (!device_) return;
    const THourglass hourglass;
    QStringList failed;
    const QString card = CardFolder(*exportedLists_->Cards);
    for (const QTreeWidgetItem* item : exportedFiles_->selectedItems()) {
        const QString file = item->data(1, Qt::UserRole).toString();
        if (!(toCard ? device_->UploadMapToCard(card, file) : device_->UploadMap(file))) failed << item->text(0);
    }
    RefreshDeviceMaps();
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DeleteDeviceMaps(bool onCard, bool exportedPage) {
    if (!device_) return;
    TMapLists& lists = exportedPage ? *exportedLists_ : *mapLists_;
    if (Ask(onCard ? Translate("PocketPc.DeleteCardMaps", "Delete selected PDA maps from memory card?")
                   : Translate("PocketPc.DeleteRamMaps", "Delete selected PDA maps from main memory?"),
            MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    QStringList failed;
    std::vector<TCEMapRec> chosen;
    for (const int row : SelectedRowIndices(onCard ? *lists.Card : *lists.Main)) chosen.push_back(device_->GetMap(row));
    device_->BeginUpdate(DeviceList::Maps);
    for (auto map = chosen.rbegin(); map != chosen.rend(); ++map) {
        if (!device_->DeleteMap(map->Folder, map->FileName)) failed << map->FileName;
    }
    device_->EndUpdate(DeviceList::Maps);
    RefreshDeviceMaps();
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DeleteExportedMaps() {
    const auto selected = exportedFiles_->selectedItems();
    if (selected.isEmpty()) return;
    if (Ask(selected.size() == 1 ? Translate("PocketPc.DeleteExported", "Delete The Selected Map?")
                                 : Translate("PocketPc.DeleteExportedMany", "Delete Selected Maps?"),
            MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    for (const QTreeWidgetItem* item : selected) QFile::remove(item->data(1, Qt::UserRole).toString());
    FillExportedMaps();
}
