/*
 * Runs an exchange session between the libraries on the PC and a docked handheld. ConnectDevice
 * connects, fills the lists, shows the window until it is closed and then drops device_, which the
 * transfers share and test before use. The constructor hooks each library page's actions to the
 * upload, download and delete methods. Uploads gather the names that failed inside a
 * TDeviceUpdate, whose end refreshes the lists before the failures are reported. Where a step
 * depends on what the handheld holds, ListsKnown first refuses to work from a list that was not
 * read.
 */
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
#include "core/ui/transfer_errors.h"
#include "core/units/measurement_text.h"
#include "handheld/link/handheld_text.h"
#include "handheld/pocketpc/map_names.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_progress.h"
#include "handheld/pocketpc/ui/pocketpc_window_lists.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

using namespace PocketPcLists;

namespace PocketPcLists {

// The handheld's names are matched without regard to case: Camp and CAMP are the same item.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The list owns the new item and gets it at its end. index, the entry's position in the source
// list, goes under Qt::UserRole of the first column.
QTreeWidgetItem* Row(QTreeWidget& list, const QStringList& texts, int index, const QIcon& icon) {
    auto* item = new QTreeWidgetItem(&list, texts);
    item->setData(0, Qt::UserRole, index);
    item->setIcon(0, icon);
    return item;
}

// The loop reads lists_ and not lists, which has been moved from by then. Lists are begun in the
// order given and ended in reverse.
TDeviceUpdate::TDeviceUpdate(TCEInfoBase& device, std::vector<DeviceList> lists, std::function<void()> show)
    : device_(device), lists_(std::move(lists)), show_(std::move(show)) {
    for (const DeviceList list : lists_) device_.BeginUpdate(list);
}

// noexcept(false) lets an error of the last refresh reach the caller when the block ends normally.
// When it ends through an exception, a second one leaving this destructor would terminate the
// program, so errors of show_ are dropped then and the first exception carries on.
TDeviceUpdate::~TDeviceUpdate() noexcept(false) {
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

}  // namespace PocketPcLists

namespace {

constexpr int HelpContext = 3070;
// Longer names are cut: Mountain Loop and Mountain Hut both arrive as Mountain.
constexpr int DeviceRouteNameLength = 8;

}  // namespace

// Builds the pages but connects to nothing: device_ is set later by Connect. progress_ is made
// along with the window, so copies report there for as long as the window exists.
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
    // Both structures must exist before the page builders run, which fill them through references.
    // The order of the Build calls gives the order of the tabs.
    mapLists_ = std::make_unique<TMapLists>();
    exportedLists_ = std::make_unique<TMapLists>();
    BuildMapsPage();
    BuildExportedMapsPage();

    const auto browserOf = MakeExchangeBrowser;
    const auto ofWaypoint = [](TItemId id) -> const TCvnWP& { return TWaypointLibrary::ItemOf(id); };
    auto& waypointPage = BuildDataPage(
        DataKind::Waypoints,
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
        DataKind::Routes,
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
        DataKind::Tracks,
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

// Defaulted here, where TMapLists and TPocketPCProgressForm are complete types, as destroying a
// unique_ptr to them requires.
TPocketPCExchangeForm::~TPocketPCExchangeForm() = default;

QString TPocketPCExchangeForm::ExportedMapsFolder() {
    return GetAppDataFolder() + "Corvane/PocketPC/Maps/";
}

// Returns the probe untouched unless the handheld runs OS version 5, still carries the older
// application, has not been converted, and the user agrees. The tests run left to right, so the
// dialog appears only once the others have passed. With OsMajorVersion 4, for example, nothing is
// asked.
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
        // The new application is installed only after the conversion succeeded, because && stops
        // at the first false. An ECEException from either step counts as a failure too.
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
    // A conversion can change what is on the handheld, even one that stopped halfway, so Connect
    // must go on from a fresh probe and not the old one.
    return ProbePocketPc();
}

// Any earlier connection is dropped first. A null result from ConnectPocketPc ends quietly, while
// a device that reports no connection gets a message; in both cases device_ is null afterwards,
// which the other methods test.
bool TPocketPCExchangeForm::Connect() {
    device_.reset();
    const TDeviceProbe probe = OfferConversion(ProbePocketPc());
    // Comes after the offer to convert, so that its questions are not asked under a wait cursor.
    const THourglass hourglass;
    device_ = ConnectPocketPc(probe);
    if (!device_) return false;
    if (!device_->Connected()) {
        device_.reset();
        ShowMessageBox(Translate("PocketPc.NoConnection", "Could not connect to PocketPC."), MessageKind::Error);
        return false;
    }
    for (QComboBox* cards : {mapLists_->Cards, exportedLists_->Cards}) {
        // Clearing and filling a selector changes its current index, and each change would make
        // RefreshDeviceMaps rebuild the map lists midway.
        const QSignalBlocker blocker(cards);
        cards->clear();
        for (int index = 0; index < device_->CardCount(); ++index) {
            cards->addItem(Translate("PocketPc.MemoryCard", "Memory Card ") + QString::number(index));
        }
        // One card needs no choice: the selector is hidden and ChosenCard then answers 0.
        cards->setVisible(device_->CardCount() > 1);
    }
    for (TMapLists* lists : {mapLists_.get(), exportedLists_.get()})
        lists->CardGroup->setVisible(device_->CardCount() > 0);
    if (maps_.RefreshLibrary) maps_.RefreshLibrary();
    // The lists are filled before ReportUnread, whose message says that the unread items are not
    // listed.
    FillExportedMaps();
    FillDeviceLists();
    ReportUnread();
    return true;
}

QString TPocketPCExchangeForm::ListTitle(DeviceList list) {
    switch (list) {
        case DeviceList::Waypoints: return Translate("F0307120", "Waypoints");
        case DeviceList::Routes: return Translate("F0307130", "Routes");
        case DeviceList::Tracks: return Translate("F0307140", "Tracks");
        case DeviceList::Maps: break;
    }
    return Translate("F0307110", "Maps");
}

// Gathers everything into one message. A list that failed as a whole gives a single line, and its
// names are not asked for. Maps are not covered.
void TPocketPCExchangeForm::ReportUnread() {
    QStringList lines;
    for (const DeviceList list : {DeviceList::Waypoints, DeviceList::Routes, DeviceList::Tracks}) {
        if (!device_->ListRead(list)) {
            lines << ListTitle(list) + ": " + Translate("PocketPc.WholeList", "the whole list");
            continue;
        }
        for (const QString& name : device_->UnreadNames(list)) {
            lines << (list == DeviceList::Routes ? Translate("PocketPc.RouteAccess", "Error accessing route: ") + name
                                                 : ListTitle(list) + ": " + name);
        }
    }
    if (lines.isEmpty()) return;
    ShowMessageBox(Translate("PocketPc.NotRead", "These items on the PDA could not be read, and are not listed:") +
                       "\n\n" + lines.join('\n'),
                   MessageKind::Error);
}

// Guards a transfer against acting on an incomplete picture of the handheld. read names lists that
// must have been read, whole those that must have been read without gaps. The first one that fails
// is reported and ends the check. device_ must be set, which the callers test beforehand in the
// same condition.
bool TPocketPCExchangeForm::ListsKnown(std::initializer_list<DeviceList> read,
                                       std::initializer_list<DeviceList> whole) {
    for (const auto& [lists, known] :
         {std::pair{read, &TCEInfoBase::ListRead}, std::pair{whole, &TCEInfoBase::ListWhole}}) {
        for (const DeviceList list : lists) {
            if ((device_.get()->*known)(list)) continue;
            ShowMessageBox(Format(Translate("PocketPc.ListNotRead",
                                            "This needs the PDA's list of %s, which could not be read in full, so "
                                            "nothing was changed. Close this window and connect the PDA again."),
                                  ListTitle(list)),
                           MessageKind::Error);
            return false;
        }
    }
    return true;
}

// The handheld stays connected while the window is open and is released right after. False also
// stands for a connection that failed, in which case the window is not shown.
bool TPocketPCExchangeForm::ConnectDevice() {
    if (!Connect()) return false;
    const bool closed = Execute();
    device_.reset();
    return closed;
}

// Must run whenever a selection or the device changes, since the Delete key in the handheld's map
// lists relies on the button states as well. Without a device every map button is off.
void TPocketPCExchangeForm::RefreshButtons() {
    libraryPages_.RefreshButtons(device_ != nullptr);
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

// An empty list means success and shows nothing, so callers need not test it.
void TPocketPCExchangeForm::ReportFailures(const QStringList& items) {
    if (items.isEmpty()) return;
    ShowMessageBox(
        Translate("PocketPc.NotTransferred", "These items were not transferred:") + "\n\n" + items.join('\n'),
        MessageKind::Error);
}

namespace {

// os is needed because DeviceSecondsOf depends on the handheld's version. withMedia is true for
// waypoints sent on their own and false for those sent as part of a route.
TCEWaypoint DeviceWaypointOf(const TCvnBaseWaypoint& waypoint, quint32 os, bool withMedia) {
    TCEWaypoint record;
    record.Latitude = waypoint.Location().Latitude;
    record.Longitude = waypoint.Location().Longitude;
    record.Altitude = waypoint.Altitude;
    record.TimeStamp = DeviceSecondsOf(waypoint.Time, os);
    // The record keeps a whole number: 12.4 becomes 12 and 12.5 becomes 13.
    record.Proximity = std::int32_t(std::lround(waypoint.Proximity()));
    record.Name = waypoint.Name();
    record.Comment = waypoint.Comment();
    record.Description = waypoint.Description;
    if (withMedia) {
        // The links are reached through TCvnWP, so the cast picks those waypoints out. The record
        // takes the bare file name of the first link; the full link travels separately, through
        // FirstLink.
        if (const auto* library = dynamic_cast<const TCvnWP*>(&waypoint); library && !library->Links().isEmpty()) {
            record.MediaFile = FileNameOf(library->Links().front());
        }
    }
    return record;
}

// An unlinked waypoint gives an empty string, as calling front on an empty list is not allowed.
QString FirstLink(const TCvnWP& waypoint) {
    return waypoint.Links().isEmpty() ? QString() : waypoint.Links().front();
}

}  // namespace

// Sends the selected waypoints one at a time. Each is checked against the handheld's routes first
// and its waypoints second, and the answer to a question may end the run; what was sent before
// stays sent.
void TPocketPCExchangeForm::UploadWaypoints() {
    // A waypoint that the handheld has, or that one of its routes uses, must be found before one is sent.
    if (!device_ || !ListsKnown({DeviceList::Waypoints}, {DeviceList::Routes})) return;
    const THourglass hourglass;
    QStringList failed;
    {
        // This block ends the update and refills the lists before ReportFailures opens its
        // message.
        const TDeviceUpdate update(*device_, {DeviceList::Waypoints}, [this] { FillDeviceLists(); });
        for (const auto& held : waypoints_.Hold(libraryPages_.Of(DataKind::Waypoints).Library->SelectedIds())) {
            // The questions below let the library change between waypoints.
            if (!waypoints_.FolderOf(held.get())) continue;
            const TCvnWP* waypoint = held.get();
            const QString name = waypoint->Name();
            bool replace = false;
            // A waypoint used by a route on the handheld is refused outright, without the offer to
            // replace it. True from ErrorGoesOn moves on to the next waypoint, false ends the run.
            if (IsWaypointInDeviceRoute(name)) {
                if (!ErrorGoesOn(name +
                                 Translate("PocketPc.InRoute",
                                           ": A waypoint with this name already exists in a route.\r\n\r\n") +
                                 Translate("PocketPc.NotCopied", "The waypoint will not be copied."))) {
                    break;
                }
                continue;
            }
            // A route point keeps only the start of a long name: the route would lose the point that it could no
            // longer tell from this waypoint.
            if (const QStringList confused = device_->RoutesConfusedBy(name);
                !confused.isEmpty() && FindDeviceWaypoint(name) < 0) {
                // Reached only for a name new to the handheld: replacing a waypoint adds no name,
                // so it cannot make a route point ambiguous.
                if (!ErrorGoesOn(name +
                                 Translate("PocketPc.ConfusesRoute",
                                           ": A point of a PDA route begins with the same name and could no longer "
                                           "be told from this waypoint: ") +
                                 confused.join(", ") + ".\r\n\r\n" +
                                 Translate("PocketPc.NotCopied", "The waypoint will not be copied."))) {
                    break;
                }
                continue;
            }
            if (FindDeviceWaypoint(name) >= 0) {
                const TCopyStep step =
                    AskReplace(name + Translate("PocketPc.Exists", ": This waypoint already exists.\r\n\r\n") +
                               Translate("PocketPc.Replace", "Replace the existing waypoint?"));
                if (step == TCopyStep::Stop) break;
                // It may have left the library while the question was open.
                if (step == TCopyStep::Skip || !waypoints_.FolderOf(waypoint)) continue;
                replace = true;
            }
            TCEWaypoint record = DeviceWaypointOf(*waypoint, device_->OsMajorVersion(), true);
            // Keeps the handheld's spelling: if it has CAMP and the library sends Camp, the record
            // goes out as CAMP. The index is looked up again here, after the question.
            if (replace) record.Name = device_->Waypoints()[FindDeviceWaypoint(name)].Name;
            const bool sent = replace ? device_->ReplaceWaypoint(record, FirstLink(*waypoint))
                                      : device_->AddWaypoint(record, FirstLink(*waypoint));
            if (!sent) failed << name;
        }
    }
    ReportFailures(failed);
}

// The name is looked for in the destination folder alone, so the same name elsewhere in the
// library does not block the copy. Without a current folder nothing is copied.
void TPocketPCExchangeForm::DownloadWaypoints() {
    TFolder* folder = waypoints_.CurrentFolder();
    if (!device_ || !folder) return;
    const THourglass hourglass;
    CopyNewRecords<TCEWaypoint>(
        libraryPages_.Of(DataKind::Waypoints).SelectedRows(),
        [this](int row) -> const TCEWaypoint& { return device_->GetWaypoint(row); },
        [&](const QString& name) { return waypoints_.FindWaypointInFolder(folder, name) != nullptr; },
        Translate("PocketPc.Exists", ": This waypoint already exists.\r\n\r\n") +
            Translate("PocketPc.NotCopied", "The waypoint will not be copied."),
        [&](const TCEWaypoint& record) {
            TCvnWP& waypoint =
                waypoints_.AddWaypoint(folder, record.Name, {record.Latitude, record.Longitude}, record.Altitude);
            waypoint.SetComment(record.Comment);
            waypoint.Description = record.Description;
            waypoint.Altitude = record.Altitude;
            // Reverses DeviceSecondsOf, so it must be given the same OS version.
            waypoint.Time = DateTimeOfDeviceSeconds(record.TimeStamp, device_->OsMajorVersion());
            waypoint.SetProximity(record.Proximity);
        });
}

void TPocketPCExchangeForm::DeleteWaypoints() {
    // A waypoint that a route of the handheld uses stays, so every route must be known.
    if (!device_ || !ListsKnown({}, {DeviceList::Routes})) return;
    DeleteSelected(
        DeviceList::Waypoints, libraryPages_.Of(DataKind::Waypoints),
        Translate("PocketPc.DeleteWaypoints", "Delete selected PDA waypoints?"),
        [this](int row) { return device_->GetWaypoint(row).Name; },
        [this](const QString& name) { return device_->DeleteWaypoint(name); });
}

// Handles each route in stages: settle the name, find a waypoint for every point, send the missing
// waypoints, and only then remove the old route and add the new one. A failure before that last
// stage leaves the old route in place.
void TPocketPCExchangeForm::UploadRoutes() {
    if (!device_ || !ListsKnown({DeviceList::Routes, DeviceList::Waypoints}, {})) return;
    const THourglass hourglass;
    QStringList failed;
    {
        // Both lists are updated because sending a route can add waypoints. Routes are read back
        // from the handheld before the lists are filled, so the window shows what it really holds.
        const TDeviceUpdate update(*device_, {DeviceList::Routes, DeviceList::Waypoints}, [this] {
            device_->ReadRoutes();
            FillDeviceLists();
        });
        for (const auto& held : routes_.Hold(libraryPages_.Of(DataKind::Routes).Library->SelectedIds())) {
            if (!routes_.FolderOf(held.get())) continue;
            TCvnRoute* route = held.get();
            // The cut name is used for the comparisons below, since that is the name the route is
            // sent under.
            const QString deviceName = route->Name.left(DeviceRouteNameLength);
            const auto existing = std::ranges::find_if(
                device_->Routes(), [&](const TCERoute& other) { return SameName(other.Name, deviceName); });
            QString replaced;
            if (device_->UnreadNames(DeviceList::Routes).contains(deviceName, Qt::CaseInsensitive)) {
                // Nothing is known of its points, so it cannot be taken off the handheld as a route must be.
                if (!ErrorGoesOn(deviceName + Translate("PocketPc.RouteNotRead",
                                                        ": This route is on the PDA but could not be read, so it is "
                                                        "not replaced."))) {
                    break;
                }
                continue;
            }
            if (existing != device_->Routes().end()) {
                const TCopyStep step =
                    AskReplace(deviceName + Translate("PocketPc.RouteExists", ": This route already exists.\r\n\r\n") +
                               Translate("PocketPc.ReplaceRoute", "Replace the existing route?"));
                if (step == TCopyStep::Stop) break;
                if (step == TCopyStep::Skip || !routes_.FolderOf(route)) continue;
                // Taken in the handheld's own spelling for DeleteRoute below; an empty string
                // means there is nothing to replace.
                replaced = existing->Name;
            }
            route->LinkPointsToLibrary(waypoints_);
            // Every waypoint first: a route that cannot be built whole leaves the old one on the handheld. Each point
            // is the handheld's waypoint there, or the library's that is to be sent.
            TCERoute sent{.Name = deviceName};
            std::vector<const TCvnWP*> toSend;
            bool complete = true;
            for (const TCvnRoutePoint& point : route->Points()) {
                // Points are matched by place, not by name, so a waypoint already there under
                // another name is used as it is and none is sent for it.
                if (const int index = FindDeviceWaypointAt(point.Location()); index >= 0) {
                    sent.PointNames.push_back(device_->Waypoints()[index].Name);
                    continue;
                }
                const auto hit = waypoints_.FindNearestWaypoint(point.Location());
                // A point farther than SamePlace from the nearest library waypoint has nothing to
                // send, so the route cannot be built and none of its waypoints are sent.
                if (!hit || hit->Distance > SamePlace) {
                    complete = false;
                    break;
                }
                sent.PointNames.push_back(hit->Waypoint->Name());
                // A round trip over A, B and A again lists three point names but sends at most two
                // waypoints.
                if (std::ranges::find(toSend, hit->Waypoint) == toSend.end()) toSend.push_back(hit->Waypoint);
            }
            // A route point keeps only the start of a long waypoint name: points that it cannot tell apart would be
            // lost on the handheld. Told before anything is sent for the route.
            if (complete) {
                if (const QStringList alike = device_->PointsNotToldApart(sent.PointNames); !alike.isEmpty()) {
                    // The clashing names go into the report and the run continues with the next
                    // route.
                    failed << deviceName + ": " + alike.join(", ");
                    continue;
                }
            }
            // Stops at the first refusal; waypoints sent before it stay on the handheld.
            for (const TCvnWP* waypoint : toSend) {
                if (!complete) break;
                // Refused for a name that the handheld has for another place.
                complete = device_->AddWaypoint(DeviceWaypointOf(*waypoint, device_->OsMajorVersion(), false));
            }
            // As the handheld lists them, whose names may differ in case.
            for (QString& name : sent.PointNames) {
                // Relies on AddWaypoint having added to Waypoints() already, though the update is
                // still open. After an earlier failure the index is -1, which leads straight to
                // the message.
                const int index = complete ? FindDeviceWaypoint(name) : -1;
                if (index < 0) {
                    complete = false;
                    break;
                }
                name = device_->Waypoints()[index].Name;
            }
            // Ends the whole run, unlike a clash of names, which skips one route.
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
            // The old route goes only now, when every waypoint of the new one has been found on
            // the handheld. If it cannot be removed, the new one is not added, since the name is
            // still taken.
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

// A device route holds names without places, so each point takes its position from the handheld's
// waypoint of that name. A name that is not found has no position, and its point is left out.
void TPocketPCExchangeForm::DownloadRoutes() {
    const TFolder* folder = routes_.CurrentFolder();
    if (!device_ || !folder) return;
    const THourglass hourglass;
    CopyNewRecords<TCERoute>(
        libraryPages_.Of(DataKind::Routes).SelectedRows(),
        [this](int row) -> const TCERoute& { return device_->GetRoute(row); },
        [&](const QString& name) { return routes_.FindItem(*folder, name) != nullptr; },
        Translate("PocketPc.RouteThere", ": A route with this name already exists.\r\n\r\n") +
            Translate("PocketPc.RouteNotCopied", "The route will not be copied."),
        [&](const TCERoute& record) {
            TCvnRoute& route = routes_.NewRouteInFolderPath(record.Name, folder->Path());
            const TUpdateLock lock(route);
            for (const QString& name : record.PointNames) {
                const int index = FindDeviceWaypoint(name);
                if (index < 0) continue;
                const TLatLong location{device_->Waypoints()[index].Latitude, device_->Waypoints()[index].Longitude};
                TCvnRoutePoint& added = route.AddPoint(location, name);
                // Linked by place: a library waypoint at most SamePlace away is attached whatever
                // its name, and otherwise the point stands on its own.
                if (const auto hit = waypoints_.FindNearestWaypoint(location); hit && hit->Distance <= SamePlace) {
                    added.SetWaypoint(hit->Waypoint);
                }
            }
        });
}

void TPocketPCExchangeForm::DeleteRoutes() {
    DeleteSelected(
        DeviceList::Routes, libraryPages_.Of(DataKind::Routes),
        Translate("PocketPc.DeleteRoutes", "Delete selected PDA routes?"),
        [this](int row) { return device_->GetRoute(row).Name; },
        [this](const QString& name) { return device_->DeleteRoute(name); });
}

// Sends each track whole. Replacing has no separate deletion here: UploadTrack is called the same
// way for a new and an existing track.
void TPocketPCExchangeForm::UploadTracks() {
    if (!device_ || !ListsKnown({DeviceList::Tracks}, {})) return;
    const THourglass hourglass;
    QStringList failed;
    {
        const TDeviceUpdate update(*device_, {DeviceList::Tracks}, [this] { FillDeviceLists(); });
        for (const auto& held : tracks_.Hold(libraryPages_.Of(DataKind::Tracks).Library->SelectedIds())) {
            if (!tracks_.FolderOf(held.get())) continue;
            const TCvn3Track* track = held.get();
            // The handheld keeps a track under its plain file name, so that is the name to find there.
            const QString deviceName = PlainFileName(track->Name).value_or(track->Name);
            // A track that could not be copied from the handheld is there all the same.
            if (std::ranges::any_of(device_->Tracks(),
                                    [&](const TCETrack& other) { return SameName(other.Name, deviceName); }) ||
                device_->UnreadNames(DeviceList::Tracks).contains(deviceName, Qt::CaseInsensitive)) {
                const TCopyStep step =
                    AskReplace(track->Name + Translate("PocketPc.TrackExists", ": This track already exists.\r\n\r\n") +
                               Translate("PocketPc.ReplaceTrack", "Replace the existing track?"));
                if (step == TCopyStep::Stop) break;
                if (step == TCopyStep::Skip || !tracks_.FolderOf(track)) continue;
            }
            TCETrack sent{.Name = track->Name};
            // Counts through the whole track and not per segment: two segments of three points are
            // numbered 0 to 5, and SegmentStart alone marks where the second begins.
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

// The points of a track are gathered first and handed over in one call. As with routes, a name
// counts as taken only if the current folder has it.
void TPocketPCExchangeForm::DownloadTracks() {
    const TFolder* folder = tracks_.CurrentFolder();
    if (!device_ || !folder) return;
    const THourglass hourglass;
    CopyNewRecords<TCETrack>(
        libraryPages_.Of(DataKind::Tracks).SelectedRows(),
        [this](int row) -> const TCETrack& { return device_->GetTrack(row); },
        [&](const QString& name) { return tracks_.FindItem(*folder, name) != nullptr; },
        Translate("PocketPc.TrackThere", ": A track with this name already exists.\r\n\r\n") +
            Translate("PocketPc.TrackNotCopied", "The track will not be copied."),
        [&](const TCETrack& record) {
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
        });
}

void TPocketPCExchangeForm::DeleteTracks() {
    DeleteSelected(
        DeviceList::Tracks, libraryPages_.Of(DataKind::Tracks),
        Translate("PocketPc.DeleteTracks", "Delete selected PDA tracks?"),
        [this](int row) { return device_->GetTrack(row).Name; },
        [this](const QString& name) { return device_->DeleteTrack(name); });
}

// Common to waypoints, routes and tracks. It asks first, then works from names and reports what
// failed after the lists are refilled. nameOf turns a row of the device's list into a name, and
// remove deletes by that name.
void TPocketPCExchangeForm::DeleteSelected(DeviceList list, const TExchangePage& page, const QString& question,
                                           const std::function<QString(int row)>& nameOf,
                                           const std::function<bool(const QString& name)>& remove) {
    if (!device_ || !ConfirmDeletion(question)) return;
    const THourglass hourglass;
    QStringList failed;
    std::vector<QString> names;
    // Row numbers can shift as entries go, so all names are fixed before the first deletion.
    for (const int row : page.SelectedRows()) names.push_back(nameOf(row));
    device_->BeginUpdate(list);
    RemoveLastFirst(
        names.size(),
        [&](std::size_t item) {
            // Gives the reason why an item must stay, or an empty string when nothing stands in
            // its way. The route test applies to waypoints alone.
            return list == DeviceList::Waypoints && IsWaypointInDeviceRoute(names[item])
                       ? names[item] + Translate("PocketPc.PartOfRoute",
                                                 ": This waypoint is part of a route, and cannot be deleted.")
                       : QString();
        },
        [&](std::size_t item) {
            if (!remove(names[item])) failed << names[item];
        });
    device_->EndUpdate(list);
    FillDeviceLists();
    ReportFailures(failed);
}
