#include <algorithm>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/formats/exchange_records.h"
#include "libraries/formats/import_records.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

/// The ids of the rows, selected or all, in list order.
std::vector<TItemId> RowsOf(const TLibraryBrowser& browser, bool all) {
    if (!all) return browser.SelectedIds();
    std::vector<TItemId> rows;
    for (int row = 0; row < browser.List().rowCount(); ++row) rows.push_back(browser.List().ItemAt(row));
    return rows;
}

/// Every item of the side, in whichever of its folders, in the order of the tree: copying all from a file whose items
/// sit in several folders takes them all, not only those of the folder shown.
std::vector<TItemId> AllItemsOf(const TFolderTree& tree) {
    std::vector<TItemId> items;
    for (const TFolder* folder : tree.Folders()) std::ranges::copy(folder->ItemIds(), std::back_inserter(items));
    return items;
}

/// Gives whether to go on: only Cancel stops.
bool SayNotCopied(const QString& text) {
    return ShowMessageBox(text, MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Cancel;
}

/// Gives Yes, No or Cancel.
QMessageBox::StandardButton AskToReplace(const QString& text) {
    return ShowMessageBox(text, MessageKind::Error, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

enum class Put { Added, Kept, Cancelled };

/// Adds `record` to the folder shown on the device side. An item of its name there gives way only when the user says
/// Yes to `question` (which follows the name); No keeps it and adds nothing.
template <class Tree, class Record>
Put PutReplacing(Tree& tree, Record record, const QString& question) {
    if (TItemId existing = tree.CurrentFolder()->FindItemId(record.Name)) {
        const auto answer = AskToReplace(record.Name + question);
        if (answer != QMessageBox::Yes) return answer == QMessageBox::No ? Put::Kept : Put::Cancelled;
        tree.RemoveItem(existing);
    }
    record.Folder.clear();
    tree.Add(*tree.CurrentFolder(), std::make_shared<Record>(std::move(record)));
    return Put::Added;
}

/// Imports `record` into the current folder of the library of its kind, which `list` of the data names.
template <class Record>
void ImportIntoCurrentFolder(const TLibraries& libraries, std::vector<Record> TExchangeData::*list, Record record) {
    record.Folder.clear();
    TExchangeData data;
    (data.*list).push_back(std::move(record));
    ImportRecords(libraries, std::move(data));
}

}  // namespace

void TCvn4ExchangeDlg::CopyToDevice(ExchangePage page, bool all) {
    const THourglass wait;
    const std::vector<TItemId> rows = RowsOf(LibrarySide(page), all);
    if (page == ExchangePage::Waypoints) {
        if (const auto full = device_->CheckWaypointRoom(waypoints_.ItemCount() + rows.size())) throw ECvn4Dev(*full);
    }
    const TTreeUpdate update(DeviceTree(page));
    // A waypoint copy changes no route, so the names of their points are gathered once.
    const QSet<QString> routePointNames = page == ExchangePage::Waypoints ? DeviceRoutePointNames() : QSet<QString>();
    // The questions below let the library change between items: each stays in memory until the copy ends, and one
    // that has left the library meanwhile is passed over.
    const TFolderTree& library = LibraryTree(page);
    for (const std::shared_ptr<void>& held : library.Hold(rows)) {
        if (!library.FolderOf(held.get())) continue;
        const TItemId row = held.get();
        const bool goOn = page == ExchangePage::Waypoints
                              ? CopyWaypointToDevice(TWaypointLibrary::ItemOf(row), routePointNames)
                          : page == ExchangePage::Routes ? CopyRouteToDevice(TRouteLibrary::ItemOf(row))
                                                         : CopyTrackToDevice(TTrackLibrary::ItemOf(row));
        if (!goOn) break;
    }
    UpdateButtons();
}

bool TCvn4ExchangeDlg::CopyWaypointToDevice(const TCvnBaseWaypoint& waypoint, const QSet<QString>& routePointNames) {
    const QString& name = waypoint.Name();
    if (routePointNames.contains(name.toCaseFolded())) {
        return SayNotCopied(name + Translate("Exchange.WaypointInRoute",
                                             ": A waypoint with this name already exists in a route.\r\n\r\n"
                                             "The waypoint will not be copied."));
    }
    const TCvnExchangeWaypoint record = ToExchangeRecord(waypoint);
    if (!device_->CanPutWaypoint(record)) return true;
    if (TCvnExchangeWaypoint* existing = FindDeviceWaypointByName(name)) {
        const auto answer = AskToReplace(name + Translate("Exchange.ReplaceWaypoint",
                                                          ": This waypoint already exists.\r\n\r\n"
                                                          "Replace the existing waypoint?"));
        if (answer != QMessageBox::Yes) return answer == QMessageBox::No;
        waypoints_.RemoveItem(existing);
    }
    TCvnExchangeWaypoint copy = record;
    copy.Folder.clear();
    copy.Record.clear();
    waypoints_.Add(*waypoints_.CurrentFolder(), std::make_shared<TCvnExchangeWaypoint>(std::move(copy)));
    SetModified(true);
    return true;
}

bool TCvn4ExchangeDlg::CopyRouteToDevice(const TCvnBaseRoute& route) {
    TCvnExchangeRoute record = NamePointsAfterWaypoints(ToExchangeRecord(route));
    if (!device_->CanPutRoute(record)) return true;
    if (const auto full = device_->CheckRouteRoom(record)) throw ECvn4Dev(*full);
    const Put put = PutReplacing(
        routes_, std::move(record),
        Translate("Exchange.ReplaceRoute", ": This route already exists.\r\n\r\nReplace the existing route?"));
    if (put == Put::Added) SetModified(true);
    return put != Put::Cancelled;
}

bool TCvn4ExchangeDlg::CopyTrackToDevice(const TCvnBaseTrack& track) {
    TCvnExchangeTrack record = ToExchangeRecord(track);
    if (!device_->CanPutTrack(record)) return true;
    if (const auto full = device_->CheckTrackRoom(record)) throw ECvn4Dev(*full);
    const Put put = PutReplacing(
        tracks_, std::move(record),
        Translate("Exchange.ReplaceTrack", ": This track already exists.\r\n\r\nReplace the existing track?"));
    if (put == Put::Added) SetModified(true);
    return put != Put::Cancelled;
}

void TCvn4ExchangeDlg::CopyToLibrary(ExchangePage page, bool all) {
    if (!LibraryTree(page).CurrentFolder()) return;
    const THourglass wait;
    std::vector<TCvnExchangeWaypoint> copied;
    {
        // The lists of the library are filled again once at the end, not once for each item that comes in.
        const TTreeUpdate update(LibraryTree(page));
        for (TItemId row : all ? AllItemsOf(DeviceTree(page)) : RowsOf(DeviceSide(page), false)) {
            const bool goOn = page == ExchangePage::Waypoints
                                  ? CopyWaypointToLibrary(TDeviceWaypoints::ItemOf(row), copied)
                              : page == ExchangePage::Routes ? CopyRouteToLibrary(TDeviceRoutes::ItemOf(row))
                                                             : CopyTrackToLibrary(TDeviceTracks::ItemOf(row));
            if (!goOn) break;
        }
    }
    // Whether one or all were copied, their photos come along.
    if (!copied.empty()) device_->ExtractMedia(copied);
    UpdateButtons();
}

bool TCvn4ExchangeDlg::CopyWaypointToLibrary(const TCvnExchangeWaypoint& record,
                                             std::vector<TCvnExchangeWaypoint>& copied) {
    if (libraries_.Waypoints.CurrentFolder()->HasItemNamed(record.Name)) {
        return SayNotCopied(record.Name + Translate("Exchange.WaypointExists",
                                                    ": This waypoint already exists.\r\n\r\n"
                                                    "The waypoint will not be copied."));
    }
    ImportIntoCurrentFolder(libraries_, &TExchangeData::Waypoints, record);
    copied.push_back(record);
    return true;
}

bool TCvn4ExchangeDlg::CopyRouteToLibrary(const TCvnExchangeRoute& record) {
    if (libraries_.Routes.CurrentFolder()->HasItemNamed(record.Name)) {
        return SayNotCopied(record.Name + Translate("Exchange.RouteExists",
                                                    ": A route with this name already exists.\r\n\r\n"
                                                    "The route will not be copied."));
    }
    TCvnExchangeRoute route = record;
    for (TCvnExchangeRoutePoint& point : route.Points) {
        // A point keeps its own place unless it has none: a name alone never moves it.
        const TCvnExchangeWaypoint* named = point.Name.isEmpty() ? nullptr : FindDeviceWaypointByName(point.Name);
        if (!IsValidLatLong(point.Location) && named) point.Location = named->Location;
        point.Waypoint.reset();
    }
    std::erase_if(route.Points, [](const auto& point) { return !IsValidLatLong(point.Location); });
    ImportIntoCurrentFolder(libraries_, &TExchangeData::Routes, std::move(route));
    return true;
}

bool TCvn4ExchangeDlg::CopyTrackToLibrary(const TCvnExchangeTrack& record) {
    if (libraries_.Tracks.CurrentFolder()->HasItemNamed(record.Name)) {
        return SayNotCopied(record.Name + Translate("Exchange.TrackExists",
                                                    ": A track with this name already exists.\r\n\r\n"
                                                    "The track will not be copied."));
    }
    ImportIntoCurrentFolder(libraries_, &TExchangeData::Tracks, record);
    return true;
}
