/*
 * Keeps the user's routes as items of a folder tree, loads and saves them through a directory
 * storage, and holds two pieces of editing state: the route being drawn and the picked point. The
 * constructor listens to the tree's own signals, so that changes to a route are passed on as item
 * changes and its removal clears whichever state refers to it. Drawing goes through AddPolyline to
 * the drawn route or a new one. Point editing starts with Pick or PickNearestRoutePoint, and later
 * steps ask Picked again, as the point may be gone by then.
 */
#include "libraries/routes/route_library.h"

#include <QFileInfo>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/route_file.h"
#include "libraries/thinning.h"
#include "libraries/waypoints/waypoint.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

constexpr const char* RootPath = "\\Routes";
// A taken name gets a number padded with zeros: 7 gives "Ferry (007)" for a route, and "Ferry
// (07)" with the folder pattern below.
constexpr const char* RouteNumbering = "%s (%3.3d)";
constexpr const char* FolderNumbering = "%s (%2.2d)";

/// Every route is compared with its file at each save, as a change to a linked waypoint changes the file too. The
/// points of a file cut short are taken, and `cutShort` hears of it before the route is added; it throws to refuse
/// the file.
TItemFiles RouteFiles(TRouteLibrary& library, TWaypointLibrary& waypoints,
                      std::function<void(const QString& path, const TRouteFileRead& read)> cutShort) {
    // The route is filled before it is added, so that a throw from the reader or from `cutShort`
    // leaves no half-read route in the tree. The name comes from the caller, as the reader sets
    // none.
    const auto read = [&library, &waypoints, cutShort](TFolder& folder, const QString& name,
                                                       const QString& path) -> TItemId {
        auto route = std::make_shared<TCvnRoute>();
        const TRouteFileRead read = ReadAnyRouteFile(*route, path, &waypoints);
        if (read.CutShort) cutShort(path, read);
        route->Name = name;
        // The address of the route serves as its id for the storage.
        return &library.Add(folder, std::move(route));
    };
    // The version setting is looked up at each write, so a change to it takes effect with the next
    // save.
    return {
        .Extension = ".RTE",
        .BackupExtension = ".~TE",
        .CannotCreateDirectory = Translate("G01820", "Cannot create route directory"),
        .NotSaved = Translate("Route.NotSaved", "The routes could not be saved."),
        .Read = read,
        .Write = [](TItemId id) { return RouteFileBytes(TRouteLibrary::ItemOf(id), RouteFileVersionSetting.Get()); }};
}

/// Sub-folders come before the folder's own routes.
void CollectDeepestFirst(const TFolder& folder, std::vector<TCvnRoute*>& routes) {
    // With route A in the folder and route B in its sub-folder, the result is B, A.
    // PickNearestRoutePoint keeps the first of equally near points, so the order decides ties.
    for (const auto& child : folder.Children()) CollectDeepestFirst(*child, routes);
    std::ranges::copy(TRouteLibrary::ItemsOf(folder), std::back_inserter(routes));
}

// The searches rely on empty routes being gone: CollectRoutesInRect, for one, dereferences the
// bounds without a test.
std::vector<TCvnRoute*> WithPoints(std::vector<TCvnRoute*> routes, bool withHidden) {
    std::erase_if(routes,
                  [=](const TCvnRoute* route) { return route->Count() == 0 || (route->Hidden() && !withHidden); });
    return routes;
}

}  // namespace

TRouteLibrary::TRouteLibrary(TWaypointLibrary& waypoints)
    : TItemTree([](const TCvnRoute& route) { return route.Name; },
                [](TCvnRoute& route, const QString& name) { route.Name = name; }),
      waypoints_(waypoints),
      storage_(*this, RootPath, RouteFiles(*this, waypoints, [this](const QString& path, const TRouteFileRead& read) {
          // NoteCutShort uses `storage_` itself, so this must not run before the storage is
          // constructed. It runs while a file is being read.
          NoteCutShort(path, read);
      })) {
    SelectRootFolder();
    // Connecting on ItemAdded covers loaded, imported and drawn routes alike. The handlers hold
    // the route by reference, which is why RouteRemoving disconnects them.
    On(&TFolderTree::ItemAdded, this, [this](TCvnRoute& route) {
        for (const auto signal : {&TCvnBaseLine::OnChange, &TCvnBaseLine::OnStyleChange}) {
            connect(&route, signal, this, [this, &route] { RouteChanged(route); });
        }
    });
    On(&TFolderTree::ItemRemoving, this, [this](TCvnRoute& route) { RouteRemoving(route); });
}

TFolder& TRouteLibrary::RootFolder() {
    return FolderOfPath(RootPath);
}

void TRouteLibrary::RouteChanged(TCvnRoute& route) {
    // A hidden route cannot keep the pick, nor can one whose picked point has gone. The pick ends
    // before the change is announced, so listeners to the item change no longer find it.
    if (&route == pickedRoute_ && (route.Hidden() || !Picked())) Pick({});
    NotifyItemChanged(&route);
}

void TRouteLibrary::RouteRemoving(TCvnRoute& route) {
    // Others may still share the route after it leaves the tree; its later changes must not be
    // announced as those of a library route.
    route.disconnect(this);
    if (&route == pickedRoute_) Pick({});
    if (&route == drawn_) SetDrawnRoute(nullptr);
}

QStringList TRouteLibrary::LoadRouteLibrary(const QString& directory) {
    return storage_.Load(directory);
}

QStringList TRouteLibrary::ImportRouteLibrary(const QString& directory) {
    return storage_.Import(directory);
}

void TRouteLibrary::NoteCutShort(const QString& path, const TRouteFileRead& read) {
    const QString cut = Translate("Route.CutShort",
                                  "The route file %s is cut short: its first %d points are in the "
                                  "library.");
    // A file that states 10 points but holds 7 whole ones is reported with its first 7.
    QString notice = Format(cut, path, static_cast<int>(read.Read));
    // The library writes the route back to its own file, shorter; a file imported from elsewhere stays as it is.
    if (!storage_.Importing()) {
        notice += ' ' + Format(Translate("Route.KeptWhole", "The whole file is kept as %s."), KeepCopyAside(path));
    }
    // This comes last: when the copy cannot be made, the throw refuses the file and no notice
    // claims that its points came in.
    storage_.NoteCutShort(notice);
}

void TRouteLibrary::SaveRouteLibrary(const QString& directory) {
    // With a read-only library a save does nothing and reports nothing.
    if (!GetAppProfile().IsReadOnlyLibrary()) storage_.Save(directory);
}

TDirectoryStorage::TMoveReport TRouteLibrary::MoveRouteLibrary(const QString& from, const QString& to) {
    return storage_.MoveTo(from, to);
}

void TRouteLibrary::ClearLibrary() {
    const TTreeUpdate update(*this);
    EmptyFolder(RootFolder());
    // The current folder may have been one of those just removed, so the root is selected again.
    SelectRootFolder();
    storage_.Forget();
}

TCvnRoute& TRouteLibrary::AddRoute(TFolder& folder, std::shared_ptr<TCvnRoute> route) {
    const QString name = route->Name.trimmed();
    // The name is settled before the route enters the tree, which keeps names unique within the
    // folder. A name of blanks counts as empty.
    route->Name = UniqueItemName(folder, name.isEmpty() ? Translate("G01900", "New Route") : name, RouteNumbering);
    return Add(folder, std::move(route));
}

TCvnRoute& TRouteLibrary::NewRouteInFolder(TFolder& folder, const QString& name) {
    auto route = std::make_shared<TCvnRoute>();
    route->Name = name;
    return AddRoute(folder, std::move(route));
}

TCvnRoute& TRouteLibrary::NewRouteInSelectedFolder(const QString& name) {
    return NewRouteInFolder(*CurrentFolder(), name);
}

TCvnRoute& TRouteLibrary::NewRouteInFolderPath(const QString& name, const QString& folderPath) {
    // Refuses an empty path and one of backslashes alone, before a folder is created for it: ""
    // has 0 of 0 and "\\" 2 of 2, while "\Routes\Summer" has 2 of 14 and passes.
    if (folderPath.count('\\') == folderPath.size()) throw ECorvane("Route path not found");
    SetCurrentFolder(FolderOfPath(folderPath));
    return NewRouteInSelectedFolder(name);
}

TCvnRoute* TRouteLibrary::FindRouteInFolder(const QString& name, const QString& folderPath) const {
    const TFolder* folder = FindFolder(folderPath);
    return folder ? FindItem(*folder, name) : nullptr;
}

bool TRouteLibrary::ContainsRoute(const TCvnBaseRoute& route, TFolder* folder, bool deep) const {
    return std::ranges::any_of(deep ? AllItems(folder) : ItemsOf(folder ? *folder : *CurrentFolder()),
                               [&route](const TCvnRoute* other) { return HaveSamePoints(route, *other); });
}

std::optional<TRouteHit> TRouteLibrary::FindNearestRoute(const TLatLong& position, bool withHidden,
                                                         std::vector<TCvnRoute*>* near, double metres) const {
    std::optional<TRouteHit> best;
    // The nearest route is given even when it is farther than `metres`, which limits `near` alone.
    // With routes at 40, 25 and 25 metres and a limit of 30, the first at 25 is the result and
    // both at 25 are appended to `near`, which is not cleared first.
    for (TCvnRoute* route : WithPoints(AllItems(), withHidden)) {
        const TRouteDistance where = route->GetDistance(position);
        if (!best || where.Distance < best->Where.Distance) best = {route, where};
        if (near && where.Distance <= metres) near->push_back(route);
    }
    return best;
}

std::vector<TCvnRoute*> TRouteLibrary::CollectRoutesNear(const TLatLong& position, double metres,
                                                         bool withHidden) const {
    std::vector<TCvnRoute*> routes;
    FindNearestRoute(position, withHidden, &routes, metres);
    return routes;
}

std::vector<TCvnRoute*> TRouteLibrary::CollectRoutesInRect(const TLatLongBox& area, bool withHidden) const {
    std::vector<TCvnRoute*> routes = WithPoints(AllItems(), withHidden);
    // This compares bounding boxes, so an L-shaped route can be given although none of its legs
    // enters the area.
    std::erase_if(routes,
                  [&area](const TCvnRoute* route) { return !LatLongBoxesIntersect(*route->GetBounds(), area); });
    return routes;
}

void TRouteLibrary::DeleteRoute(TCvnRoute* route) {
    if (FolderOf(route)) RemoveItem(route);
}

void TRouteLibrary::RenameRoute(TCvnRoute& route, const QString& name) {
    const TFolder* folder = FolderOf(&route);
    if (!folder || name.trimmed().isEmpty()) return;
    const TCvnRoute* namesake = FindItem(*folder, name);
    // The route may be its own namesake, when the name is unchanged, and then passes.
    if (namesake && namesake != &route) throw ECorvane(Translate("G01810", "Route Name Exists"));
    RenameItem(&route, name);
}

void TRouteLibrary::MoveRoute(TCvnRoute& route, TFolder& folder) {
    // Without this return the route would be found under its own name in the folder and deleted as
    // the one to replace.
    if (FolderOf(&route) == &folder) return;
    DeleteRoute(FindItem(folder, route.Name));
    MoveItem(&route, folder);
}

TFolder& TRouteLibrary::AddFolder(TFolder& parent) {
    return AddNewFolder(parent, FolderNumbering);
}

void TRouteLibrary::DeleteFolder(TFolder& folder) {
    if (!folder.Parent()) throw ECorvane(Translate("G01870", "Cannot delete root folder"));
    RemoveFolder(folder);
}

void TRouteLibrary::SetDrawnRoute(TCvnRoute* route) {
    // The new value is stored before the signal, so listeners read it from DrawnRoute. Setting the
    // same route again is silent.
    if (std::exchange(drawn_, route) != route) emit DrawnRouteChanged();
}

TCvnRoute& TRouteLibrary::RouteToDrawOn() {
    // The new route is not made the drawn one here: until SetDrawnRoute is called, the next line
    // starts another route.
    return drawn_ ? *drawn_ : NewRouteInSelectedFolder();
}

void TRouteLibrary::AppendPointAt(const TLatLong& position, const TWaypointAt& waypointAt) {
    AddPolyline({&position, 1}, waypointAt);
}

void TRouteLibrary::AddPolyline(std::span<const TLatLong> positions, const TWaypointAt& waypointAt) {
    TLatLongArray line;
    for (const TLatLong& position : positions) {
        // Positions that are unset or out of range are dropped, and longitudes are normalised
        // before the line is thinned and compared.
        if (position != InvalidLatLong && IsValidLatLong(NormalizeLongitude(position))) {
            line.push_back(NormalizeLongitude(position));
        }
    }
    // Returning before RouteToDrawOn keeps an unusable line from leaving an empty route in the
    // library.
    if (line.empty()) return;
    // Two positions are a click with an unsteady hand.
    if (line.size() == 2) line.pop_back();

    TCvnRoute& route = RouteToDrawOn();
    const TUpdateLock lock(route);
    for (const int index : ThinDrawnLine(line, RouteDefaults::CrossTrackError.Get())) {
        TCvnWP* waypoint = WaypointPutOn(line[index], waypointAt);
        // The waypoint's own location counts, not the drawn one: two positions on the same
        // waypoint give equal places, and the second is skipped below. The test also covers a line
        // that starts where the route ended.
        const TLatLong place = waypoint ? waypoint->Location() : line[index];
        // A double click comes as two positions, and a leg of no length has no bearing to steer.
        if (route.Count() > 0 && route.GetPoint(route.Count() - 1).Location() == place) continue;
        if (waypoint) {
            route.AddWaypoint(*waypoint);
        } else {
            route.AddPoint(place);
        }
    }
}

std::optional<TRoutePick> TRouteLibrary::Picked() const {
    // The index is searched for each time, since it shifts: a point picked at 3 is found at 2 once
    // an earlier point is deleted. The life is tested first, as an address alone could belong to a
    // newer point. RouteRemoving clears `pickedRoute_`, so the pointer does not outlast the
    // route's place in the library.
    for (int index = 0; pickedRoute_ && !pickedLife_.expired() && index < pickedRoute_->Count(); ++index) {
        if (&pickedRoute_->GetPoint(index) == pickedPoint_) return TRoutePick{pickedRoute_, index};
    }
    return {};
}

void TRouteLibrary::Pick(const std::optional<TRoutePick>& pick) {
    // All three fields change before the signal, so that Picked is consistent for its listeners.
    // An empty pick is announced as well.
    pickedPoint_ = pick ? &pick->Point() : nullptr;
    pickedRoute_ = pick ? pick->Route : nullptr;
    pickedLife_ = pick ? pick->Point().Lifetime() : std::weak_ptr<const void>();
    emit OnPointPicked();
}

std::optional<TRoutePick> TRouteLibrary::PickNearestRoutePoint(const TLatLong& position) {
    std::vector<TCvnRoute*> routes;
    CollectDeepestFirst(RootFolder(), routes);
    std::optional<TRoutePick> best;
    double least = std::numeric_limits<double>::infinity();
    for (TCvnRoute* route : WithPoints(std::move(routes), false)) {
        for (int index = 0; index < route->Count(); ++index) {
            const double distance = SolveGeodesic(position, route->GetPoint(index).Location()).Distance;
            // Written as a negation so that a distance that is not a number is skipped too. Of
            // equal distances the first stays.
            if (!(distance < least)) continue;
            least = distance;
            best = {route, index};
        }
    }
    if (best) Pick(best);
    return best;
}

TCvnWP* TRouteLibrary::WaypointPutOn(const TLatLong& position, const TWaypointAt& waypointAt) const {
    // A given `waypointAt` has the last word: when it finds none, the search by distance is not
    // tried.
    return waypointAt ? waypointAt(position) : FindWaypointAt(waypoints_, position);
}

void TRouteLibrary::MovePickedPoint(const TLatLong& position, const TWaypointAt& waypointAt) {
    if (const auto pick = Picked()) {
        // The user may be asked about the waypoint. Meanwhile the organiser's synchronisation may rebuild the route,
        // which frees its points, or delete it; then the point is not moved.
        const auto kept = Share(pick->Route);
        TCvnRoutePoint& point = pick->Point();
        const std::weak_ptr<const void> life = point.Lifetime();
        const TLatLong location = NormalizeLongitude(position);
        const std::optional<bool> goesAlong = point.WaypointGoesAlong(location);
        // Both tests are needed. `life` guards the reference to the point, but `kept` can hold a
        // deleted route and its points alive; then it is the cleared pick that tells. An empty
        // answer also leaves the point where it is.
        if (goesAlong && !life.expired() && Picked()) MovePoint(point, location, *goesAlong, waypointAt);
    }
    // The marker goes where the point is, also when it stayed.
    emit OnPointPicked();
}

void TRouteLibrary::MovePoint(TCvnRoutePoint& point, const TLatLong& location, bool waypointGoesAlong,
                              const TWaypointAt& waypointAt) const {
    // The move comes first, as it settles whether the point still has a waypoint; one that does is
    // not offered another.
    MoveRoutePoint(point, location, waypointGoesAlong);
    // A point that is free to go and is put on a waypoint joins it.
    TCvnWP* waypoint = point.Waypoint() ? nullptr : WaypointPutOn(location, waypointAt);
    if (waypoint) {
        point.SetWaypoint(waypoint);
        // The waypoint may lie a little off the given location, so the point is set exactly onto
        // it.
        point.SetLocation(waypoint->Location(), false);
    }
}

void TRouteLibrary::DeletePickedPoint() {
    // The pick is not cleared here: RouteChanged finds the point gone when the route reports the
    // change.
    if (const auto pick = Picked()) pick->Route->DeletePoint(pick->Index);
}
