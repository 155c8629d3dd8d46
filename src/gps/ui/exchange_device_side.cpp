/*
 * Fills the device side of the exchange window from the records a device has read, and gathers
 * them again when they are wanted back. FillDeviceSide sorts the device's data into three trees,
 * for waypoints, routes and tracks, under a top folder named after the file or device, and then
 * clears the device. From there on renames, deletes and copies work on the trees, and DeviceData
 * turns them back into flat records with their group paths. Route points are tied to waypoints by
 * name and nearness, so the waypoint tree has to be filled before the routes.
 */
#include <algorithm>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/formats/exchange_records.h"
#include "libraries/routes/route.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

// Ignores case, so "Home" and "HOME" count as the same name.
bool SameName(const QString& first, const QString& second) {
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

double DistanceBetween(const TLatLong& first, const TLatLong& second) {
    return SolveGeodesic(first, second).Distance;
}

/// The records of the tree in folder order and, within a folder, in the order added.
template <class Record>
std::vector<Record*> AllRecords(const TRecordTree<Record>& tree) {
    // The pointers lead to the tree's own records, so rely on them only while those items stay in
    // the tree.
    std::vector<Record*> records;
    for (const TFolder* folder : tree.Folders()) {
        for (TItemId id : folder->ItemIds()) records.push_back(&TRecordTree<Record>::ItemOf(id));
    }
    return records;
}

/// The folder's path below the tree's top folder, as a record keeps it.
QString GroupOf(const TFolder& folder) {
    QString path = folder.Path();
    // For a top folder "Trip" this is "\Trip", five characters. The path "\Trip\Day 1" is then cut
    // from its sixth index on, past the next separator, which leaves "Day 1". The top folder
    // itself gives an empty text, because the cut starts beyond its end.
    const QString top = '\\' + [&] {
        const TFolder* at = &folder;
        while (at->Parent()) at = at->Parent();
        return at->Name();
    }();
    return path.mid(top.size() + 1);
}

// Puts a record into the folder its Folder text names: "Day 1" under the top folder "Trip" goes to
// "Trip\Day 1", and an empty Folder means the top folder itself.
template <class Record>
void AddRecord(TRecordTree<Record>& tree, const QString& topFolder, Record record) {
    const QString path = record.Folder.isEmpty() ? topFolder : topFolder + '\\' + record.Folder;
    // The tree now keeps the place, and Collect writes it back from there. A text left here could
    // disagree with it.
    record.Folder.clear();
    tree.Add(tree.FolderOfPath(path), std::make_shared<Record>(std::move(record)));
}

// The reverse of AddRecord: gives copies of the records, each with its group path filled in from
// the folder it sits in now.
template <class Record>
std::vector<Record> Collect(const TRecordTree<Record>& tree) {
    std::vector<Record> records;
    for (const TFolder* folder : tree.Folders()) {
        for (TItemId id : folder->ItemIds()) {
            records.push_back(TRecordTree<Record>::ItemOf(id));
            records.back().Folder = GroupOf(*folder);
        }
    }
    return records;
}

// A waypoint counts as one point. FillDeviceSide uses the difference between two such counts, not
// the count itself.
std::size_t PointCount(const TExchangeData& data) {
    std::size_t count = data.Waypoints.size();
    for (const TCvnExchangeRoute& route : data.Routes) count += route.Points.size();
    for (const TCvnExchangeTrack& track : data.Tracks) count += track.Points.size();
    return count;
}

// Adds up the legs between neighbouring points. Starting at the second point makes a route with no
// point or just one come out as 0.
double RouteLength(const TCvnExchangeRoute& route) {
    double length = 0;
    for (std::size_t i = 1; i < route.Points.size(); ++i) {
        length += DistanceBetween(route.Points[i - 1].Location, route.Points[i].Location);
    }
    return length;
}

}  // namespace

// Leaves the user renaming and deleting of items on the device side; the handlers for moving and
// for renaming folders are emptied. A new name that is blank, or that another item anywhere in the
// tree has, is dropped without a message.
void TCvn4ExchangeDlg::SetUpDeviceBrowser(ExchangePage page, TLibraryBrowser& browser) {
    browser.MoveFolder = {};
    browser.MoveItems = {};
    browser.RenameFolder = {};
    browser.RenameItem = [this, page](TItemId item, const QString& name) {
        TFolderTree& tree = DeviceTree(page);
        const QString trimmed = name.trimmed();
        // This comparison minds case, unlike the one below, so changing "home" to "Home" still
        // goes through as a rename.
        if (trimmed.isEmpty() || trimmed == tree.NameOf(item)) return;
        for (const TFolder* folder : tree.Folders()) {
            for (TItemId other : folder->ItemIds()) {
                // Compared as file names, since some devices keep each item in a file of its name.
                if (other != item && SameName(tree.NameOf(other), trimmed)) return;
            }
        }
        tree.RenameItem(item, trimmed);
        SetModified(true);
    };
    connect(&browser, &TLibraryBrowser::SelectionChanged, this, &TCvn4ExchangeDlg::UpdateButtons);
    connect(&browser, &TLibraryBrowser::DeleteItemsRequested, this, [this, page] { DeleteDeviceItems(page); });
    connect(&browser, &TLibraryBrowser::ItemMenuRequested, this, [this, page, &browser](const QPoint& at) {
        ShowItemMenu(browser, at, [this, page] { DeleteDeviceItems(page); });
    });
}

void TCvn4ExchangeDlg::FillDeviceSide() {
    Clear();
    // Has to be counted before ResolvePositions, which takes out the points it cannot place. With
    // 120 points before and 117 after, 3 are reported as left out.
    const std::size_t read = PointCount(device_->Data);
    ResolvePositions(device_->Data);
    const QString top =
        device_->IsFile() && !device_->FileName.isEmpty() ? FileNameOf(device_->FileName) : device_->Caption();
    const auto unplaced = static_cast<int>(read - PointCount(device_->Data));
    // Set anew on every fill. Saving over a file whose points were partly left out would lose
    // them, so this marks the file as one to keep.
    keepsFile_ = unplaced > 0 && device_->IsFile();
    if (unplaced > 0) {
        QString text =
            Format(Translate("Exchange.Unplaced", "%d points of %s have no possible position and are left out."),
                   unplaced, top);
        if (keepsFile_)
            text += ' ' + Translate("Exchange.FileKept", "The file is kept as it is: Save asks for another file.");
        ShowWarningBox(text);
    }
    {
        // The three updates last until the end of this block, so the lists are filled once, before
        // the folder views and captions are settled.
        const TTreeUpdate waypoints(waypoints_), routes(routes_), tracks(tracks_);
        for (const TCvnExchangeWaypoint& waypoint : device_->Data.Waypoints) AddRecord(waypoints_, top, waypoint);
        // Every route of the file is listed, whatever its name: the replace question is only for copies.
        for (const TCvnExchangeRoute& route : device_->Data.Routes) {
            // Looks up waypoints in their tree, so this loop must stay below the one that adds
            // them.
            AddRecord(routes_, top, NamePointsAfterWaypoints(route));
        }
        for (const TCvnExchangeTrack& track : device_->Data.Tracks) AddRecord(tracks_, top, track);
        const auto addGroups = [&top](TFolderTree& tree, const QStringList& groups) {
            // Groups without items appear in these lists alone, so their folders are made here.
            // For a group that AddRecord has met already, this finds the same folder.
            for (const QString& group : groups) tree.FolderOfPath(top + '\\' + group);
        };
        addGroups(waypoints_, device_->Data.WaypointGroups);
        addGroups(routes_, device_->Data.RouteGroups);
        addGroups(tracks_, device_->Data.TrackGroups);
        for (TFolderTree* tree : {static_cast<TFolderTree*>(&waypoints_), static_cast<TFolderTree*>(&routes_),
                                  static_cast<TFolderTree*>(&tracks_)}) {
            // Items that all sit in groups open at the first group, so that the list is not empty.
            const std::vector<TFolder*> folders = tree->Folders(&tree->FolderOfPath(top));
            const auto first =
                std::ranges::find_if(folders, [](TFolder* folder) { return !folder->ItemIds().empty(); });
            // With nothing in the tree, the view falls back to the first folder of the list.
            // FolderOfPath above sees to it that the top folder exists even then.
            tree->SetCurrentFolder(first != folders.end() ? **first : *folders.front());
        }
    }
    // A file without groups needs no folder view.
    for (int i = 0; i < 3; ++i) {
        const auto page = static_cast<ExchangePage>(i);
        // The top folder counts as one, so more than one means that there are groups.
        DeviceSide(page).FolderView().setVisible(DeviceTree(page).Folders().size() > 1);
    }
    // Comes last, since the loops above read device_->Data. From here on the trees hold the
    // working state.
    device_->Clear();
    UpdateCaptions();
}

TExchangeData TCvn4ExchangeDlg::DeviceData() const {
    TExchangeData data;
    data.Waypoints = Collect(waypoints_);
    data.Routes = Collect(routes_);
    data.Tracks = Collect(tracks_);
    // The groups go too, emptied ones among them, for a device that keeps each group as a file of its own.
    for (const TFolder* folder : waypoints_.Folders()) {
        if (const QString group = GroupOf(*folder); !group.isEmpty()) data.WaypointGroups << group;
    }
    for (TCvnExchangeRoute& route : data.Routes) {
        for (TCvnExchangeRoutePoint& point : route.Points) {
            // The routes in data are copies, so linking and moving points here leaves the trees as
            // they are.
            const TCvnExchangeWaypoint* named = point.Name.isEmpty() ? nullptr : FindDeviceWaypointByName(point.Name);
            // A name alone is not enough: a waypoint of the same name farther off than
            // RouteLinkDistance is another place. A point without a valid position has nothing to
            // compare and takes the waypoint by name, which also keeps such a position out of
            // DistanceBetween.
            const bool isThere = named && (!IsValidLatLong(point.Location) ||
                                           DistanceBetween(named->Location, point.Location) < RouteLinkDistance);
            if (isThere) {
                point.Waypoint = *named;
                point.Waypoint->Folder.clear();
                // The point moves onto its waypoint, so that both agree exactly and not just to
                // within RouteLinkDistance.
                point.Location = named->Location;
            } else {
                point.Waypoint.reset();
            }
        }
        // Points that had no position and found no waypoint to take one from are dropped.
        std::erase_if(route.Points, [](const auto& point) { return !IsValidLatLong(point.Location); });
    }
    return data;
}

// Works on its own copy of the route. Both filling the window and copying a route from the library
// go through here.
TCvnExchangeRoute TCvn4ExchangeDlg::NamePointsAfterWaypoints(TCvnExchangeRoute route) const {
    for (TCvnExchangeRoutePoint& point : route.Points) {
        // A point that no waypoint of the device stands for keeps the name that the device gave it.
        if (const TCvnExchangeWaypoint* near = FindDeviceWaypointNear(point.Location)) point.Name = near->Name;
        // DeviceData links the points afresh from the waypoints present at that time, so no link
        // is carried along.
        point.Waypoint.reset();
    }
    route.Length = RouteLength(route);
    return route;
}

// Gives null when no folder has the name. If several do, the first in folder order wins.
TCvnExchangeWaypoint* TCvn4ExchangeDlg::FindDeviceWaypointByName(const QString& name) const {
    // Each folder's index of names finds its first one without a look at every record.
    for (const TFolder* folder : waypoints_.Folders()) {
        if (TCvnExchangeWaypoint* found = waypoints_.FindItem(*folder, name)) return found;
    }
    return nullptr;
}

TCvnExchangeWaypoint* TCvn4ExchangeDlg::FindDeviceWaypointNear(const TLatLong& location) const {
    TCvnExchangeWaypoint* nearest = nullptr;
    // Starting from the limit makes one loop do both jobs: a waypoint must be closer than
    // RouteLinkDistance, and closer than the best so far. At equal distance the earlier one stays.
    double best = RouteLinkDistance;
    if (!IsValidLatLong(location)) return nullptr;
    // Measures the distance to every waypoint, for each point asked about: 50 points against 1000
    // waypoints take 50,000 measurements.
    for (TCvnExchangeWaypoint* waypoint : AllRecords(waypoints_)) {
        const double distance = DistanceBetween(waypoint->Location, location);
        if (distance < best) {
            best = distance;
            nearest = waypoint;
        }
    }
    return nearest;
}

// The names are case-folded, and CopyWaypointToDevice folds the name it looks for in the same way.
// The set is a snapshot that does not follow later changes to the routes.
QSet<QString> TCvn4ExchangeDlg::DeviceRoutePointNames() const {
    QSet<QString> names;
    for (const TCvnExchangeRoute* route : AllRecords(routes_)) {
        for (const TCvnExchangeRoutePoint& point : route->Points) names.insert(point.Name.toCaseFolded());
    }
    return names;
}
