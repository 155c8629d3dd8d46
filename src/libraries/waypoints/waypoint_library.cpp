/*
 * Keeps the user's waypoints in a tree of folders, names new ones, searches them by name and
 * place, and checks deletes and renames. New waypoints are finished first and then handed to the
 * tree, whose notice leads to `Adopt`; that hooks the waypoint's change callbacks to the library.
 * Two kinds of derived data depend on these notices. The numbers used for naming are thrown away
 * on a removal, move, rename or folder change, while the index by latitude is corrected entry by
 * entry. Both are filled only when first needed. A list of living libraries leads from a waypoint
 * back to its holder.
 */
#include "libraries/waypoints/waypoint_library.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "libraries/waypoints/waypoint_look.h"
#include "libraries/waypoints/waypoint_numbering.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

constexpr int LongestNumber = 16;

constexpr const char* MainFolderPath = R"(\Waypoints)";
constexpr const char* MobFolderPath = R"(\Waypoints\MOB)";
constexpr const char* RoutesFolderPath = R"(\Waypoints\Routes)";

/// Metres: an altitude this near the height at a waypoint's place was taken from there.
constexpr double SameHeight = 0.05;

// A name that is not a number counts as 0 and so does not influence the next number.
std::int64_t NumberOf(const TCvnWP& waypoint) {
    return ParseInt(waypoint.Name()).value_or(0);
}

/// Those alive, on the interface thread.
std::vector<TWaypointLibrary*>& Libraries() {
    static std::vector<TWaypointLibrary*> libraries;
    return libraries;
}

}  // namespace

TWaypointLibrary::TWaypointLibrary() : TItemTree(&TCvnWP::Name, &TCvnWP::SetName) {
    Libraries().push_back(this);
    SetCurrentFolder(MainFolder());
    On(&TFolderTree::ItemAdded, this, [this](TCvnWP& waypoint) { Adopt(waypoint); });
    // The waypoint is shared and may outlive its place here, so the callbacks that point to this
    // library have to go. The latitude entry goes too, since it holds a bare pointer.
    On(&TFolderTree::ItemRemoving, this, [this](TCvnWP& waypoint) {
        waypoint.OnChange = {};
        waypoint.OnProximityChange = {};
        ForgetNumbers();
        ForgetLatitude(waypoint);
    });
    On(&TFolderTree::ItemChanged, this, [this](TCvnWP& waypoint) {
        const auto entry = latitudeEntries_.find(&waypoint);
        const bool indexed = entry != latitudeEntries_.end();
        // Most changes leave the latitude alone and stop here. A waypoint without an entry goes
        // on, because its latitude may have just become a number.
        if (!byLatitude_ || (indexed && entry->second->first == waypoint.Location().Latitude)) return;
        ForgetLatitude(waypoint);
        IndexLatitude(waypoint);
    });
    connect(this, &TFolderTree::ItemMoved, this, &TWaypointLibrary::ForgetNumbers);
    // The numbers are kept by folder address, which must not outlast the folder.
    connect(this, &TFolderTree::FoldersChanged, this, &TWaypointLibrary::ForgetNumbers);
}

TWaypointLibrary::~TWaypointLibrary() {
    std::erase(Libraries(), this);
    // Someone else may still share a waypoint after the library is gone; its callbacks would then
    // call into a destroyed object.
    for (TCvnWP* waypoint : AllItems()) waypoint->OnChange = waypoint->OnProximityChange = {};
}

TFolder& TWaypointLibrary::MainFolder() {
    return FolderOfPath(MainFolderPath);
}

TCvnWP& TWaypointLibrary::AddWaypoint(TFolder* folder, const QString& name, const TLatLong& position, double altitude,
                                      Naming naming) {
    if (!folder) folder = CurrentFolder() ? CurrentFolder() : &MainFolder();
    auto waypoint = std::make_shared<TCvnWP>();
    if (name.isEmpty()) {
        waypoint->SetName(FreeName(*folder, NextNumber(*folder)));
    } else {
        waypoint->SetName(naming == Naming::Numbered ? NextNumberedName(*folder, name) : FreeName(*folder, name));
    }
    waypoint->SetLocation(NormalizeLongitude(position));
    waypoint->Altitude = altitude;
    waypoint->Time = NowUtc();
    // The queued call drops the look once the event loop runs again, so a long import reads the
    // settings once and later additions see changed defaults. With `this` as its context, the call
    // lapses if the library is destroyed first.
    if (!defaultLook_) {
        defaultLook_ = DefaultWaypointLook();
        QMetaObject::invokeMethod(
            this, [this] { defaultLook_.reset(); }, Qt::QueuedConnection);
    }
    SetLook(*waypoint, *defaultLook_);
    // Added last, so that listeners meet a waypoint with its name, place and look already set.
    return Add(*folder, std::move(waypoint));
}

TCvnWP& TWaypointLibrary::AddWaypointAt(const TLatLong& position, double altitude) {
    if (!IsKnownValue(altitude)) altitude = HeightAt(position);
    return AddWaypoint(nullptr, {}, position, altitude);
}

double TWaypointLibrary::HeightAt(const TLatLong& position) const {
    return QueryElevation ? QueryElevation(position) : UnknownAltitude;
}

void TWaypointLibrary::Relocate(TCvnWP& waypoint, const TLatLong& position) const {
    const double altitude = waypoint.Altitude;
    // Compared while the waypoint still has its old place. With ground at 120.00 m, an altitude of
    // 120.03 follows the ground to the new place, whereas 125 stays.
    if (!IsKnownValue(altitude) || std::abs(HeightAt(waypoint.Location()) - altitude) < SameHeight) {
        waypoint.Altitude = HeightAt(position);
    }
    waypoint.SetLocation(position);
}

TWaypointLibrary* TWaypointLibrary::Holding(const TCvnWP& waypoint) {
    const auto holds = [&waypoint](const TWaypointLibrary* library) { return library->Share(&waypoint) != nullptr; };
    const auto found = std::ranges::find_if(Libraries(), holds);
    return found == Libraries().end() ? nullptr : *found;
}

TCvnWP& TWaypointLibrary::AddMobWaypoint(const TLatLong& position) {
    // Has to come first, because `AddWaypointAt` adds to the current folder.
    SetCurrentFolder(FolderOfPath(MobFolderPath));
    TCvnWP& waypoint = AddWaypointAt(position);
    waypoint.SetIconFile("MOB.BMP");
    return waypoint;
}

TCvnWP& TWaypointLibrary::AddRouteWaypoint(const TLatLong& position) {
    return AddWaypoint(&FolderOfPath(RoutesFolderPath), "R", position, UnknownAltitude, Naming::Numbered);
}

TCvnWP& TWaypointLibrary::LinkRouteWaypoint(const QString& routeName, const QByteArray& record) {
    auto waypoint = std::make_shared<TCvnWP>();
    waypoint->LoadFromString(record);
    // A match anywhere in the library is preferred to a copy in the route's own folder.
    if (TCvnWP* known = FindMatchingWaypoint(*waypoint)) return *known;

    // An earlier run may have had to number it; not to find it then would add another at every start.
    TFolder& folder = FolderOfPath(QString(RoutesFolderPath) + '\\' + routeName);
    const QString name = waypoint->Name();
    // Suppose the folder has a different "Ford" and a different "Ford (001)": both are compared,
    // and the record is added as "Ford (002)". The suffix is put to the original name each time,
    // so suffixes do not pile up.
    for (int suffix = 1; TCvnWP* namesake = FindItem(folder, waypoint->Name()); ++suffix) {
        if (WaypointsMatch(*namesake, *waypoint)) return *namesake;
        waypoint->SetName(FormatInvariant(Numbering, name, suffix));
    }
    return Add(folder, std::move(waypoint));
}

TCvnWP& TWaypointLibrary::InsertWaypoint(std::shared_ptr<TCvnWP> waypoint, const QString& folderPath) {
    TFolder* folder = folderPath.isEmpty() ? CurrentFolder() : &FolderOfPath(folderPath);
    return InsertWaypoint(std::move(waypoint), folder ? *folder : MainFolder());
}

TCvnWP& TWaypointLibrary::InsertWaypoint(std::shared_ptr<TCvnWP> waypoint, TFolder& folder) {
    waypoint->SetName(FreeName(folder, waypoint->Name()));
    return Add(folder, std::move(waypoint));
}

void TWaypointLibrary::MoveWaypoint(TCvnWP& waypoint, TFolder& folder) {
    // Without this the waypoint would find its own name taken and be renamed.
    if (FolderOf(&waypoint) == &folder) return;
    // Asked before the move, since afterwards the waypoint itself would occupy the name in the new
    // folder.
    const QString name = UniqueItemName(folder, waypoint.Name(), "%s(%3.3d)");
    MoveItem(&waypoint, folder);
    if (name != waypoint.Name()) waypoint.SetName(name);
}

TCvnWP* TWaypointLibrary::FindWaypointInFolder(const TFolder* folder, const QString& name) const {
    return folder ? FindItem(*folder, name) : nullptr;
}

bool TWaypointLibrary::ContainsWaypoint(const TCvnBaseWaypoint& waypoint, TFolder* folder, bool withSubFolders) const {
    if (TopFolders().empty()) return false;
    if (!folder) folder = withSubFolders ? TopFolders().front().get() : CurrentFolder();
    return std::ranges::any_of(withSubFolders ? Folders(folder) : std::vector{folder}, [&](const TFolder* searched) {
        // The test by name spares a walk through folders that cannot hold the waypoint.
        return searched->HasItemNamed(waypoint.Name()) && std::ranges::any_of(searched->ItemIds(), [&](TItemId id) {
                   return IsSameWaypoint(ItemOf(id), waypoint);
               });
    });
}

std::optional<TWaypointHit> TWaypointLibrary::FindWaypointByNamePrefixNear(const QString& prefix,
                                                                           const TLatLong& position, double metres,
                                                                           bool allFolders) const {
    for (TCvnWP* waypoint : allFolders || !CurrentFolder() ? AllItems() : ItemsOf(*CurrentFolder())) {
        // The cheap test on the name comes before the geodesic. The first hit in library order is
        // returned, even if a later one is nearer.
        if (!waypoint->Name().startsWith(prefix, Qt::CaseInsensitive)) continue;
        const double distance = SolveGeodesic(position, waypoint->Location()).Distance;
        if (distance < metres) return TWaypointHit{waypoint, distance};
    }
    return std::nullopt;
}

std::optional<TWaypointHit> TWaypointLibrary::FindNearestWaypoint(const TLatLong& position, const QString& name) const {
    std::optional<TWaypointHit> nearest;
    for (TCvnWP* waypoint : AllItems()) {
        if (!name.isEmpty() && waypoint->Name().compare(name, Qt::CaseInsensitive) != 0) continue;
        if (!IsValidLatLong(waypoint->Location())) continue;
        const double distance = SolveGeodesic(position, waypoint->Location()).Distance;
        // Of two at the same distance the earlier one stays.
        if (!nearest || distance < nearest->Distance) nearest = {waypoint, distance};
    }
    return nearest;
}

std::vector<TCvnWP*> TWaypointLibrary::CollectWaypointsInRect(const TLatLongBox& box, TFolder* folder,
                                                              bool withHidden) const {
    std::vector<TCvnWP*> waypoints = AllItems(folder);
    std::erase_if(waypoints, [&](const TCvnWP* waypoint) {
        return !PointInLatLongBox(waypoint->Location(), box) || (waypoint->Hidden() && !withHidden);
    });
    return waypoints;
}

TCvnWP* TWaypointLibrary::FindMatchingWaypoint(const TCvnBaseWaypoint& waypoint, TFolder* folder) const {
    for (const TFolder* searched : Folders(folder)) {
        TCvnWP* namesake = FindItem(*searched, waypoint.Name());
        // A folder without the name is passed over. Where the namesake found does not match, the
        // folder's other waypoints are still tried.
        if (!namesake) continue;
        if (WaypointsMatch(*namesake, waypoint)) return namesake;
        for (TItemId id : searched->ItemIds()) {
            if (WaypointsMatch(ItemOf(id), waypoint)) return &ItemOf(id);
        }
    }
    return nullptr;
}

TCvnWP* TWaypointLibrary::Find(const TCvnBaseWaypoint* waypoint) const {
    // The share taken here ends with the statement; the pointer stays good only while the waypoint
    // is held elsewhere, as by the library.
    return Share(dynamic_cast<const TCvnWP*>(waypoint)).get();
}

ECorvane TWaypointLibrary::KeptFolderError() {
    return ECorvane(
        Translate("Waypoints.KeptFolder", "This folder is kept in step with a handheld and cannot be changed."));
}

void TWaypointLibrary::CheckFolderChange(const TFolder& folder) const {
    if (IsKept(folder)) throw KeptFolderError();
}

void TWaypointLibrary::CheckWaypointName(const TCvnWP& waypoint, const QString& name) const {
    const auto taken = [] {
        return ECorvane(Translate("Library.NameTaken", "The name is empty or already in use in this folder."));
    };
    if (name.trimmed().isEmpty()) throw taken();
    // A handheld tells its waypoints apart by name alone, whatever the case: its folder holds no two of one name.
    const TFolder* folder = FolderOf(&waypoint);
    // Outside kept folders a duplicate name passes this check.
    if (!folder || !IsKept(*folder)) return;
    for (const TCvnWP* other : ItemsOf(*folder)) {
        // The waypoint itself is left out, so "ford" may be changed to "Ford".
        if (other != &waypoint && other->Name().compare(name, Qt::CaseInsensitive) == 0) throw taken();
    }
}

// Asks about each waypoint before it removes the first. Only an `ECorvane` counts as a refusal;
// another exception leaves the function with nothing deleted yet.
QStringList TWaypointLibrary::DeleteWaypoints(const std::vector<TCvnWP*>& waypoints) {
    std::vector<TCvnWP*> deleted;
    QStringList refusals;
    for (TCvnWP* waypoint : waypoints) {
        try {
            if (CheckDelete) CheckDelete(*waypoint);
            deleted.push_back(waypoint);
        } catch (const ECorvane& refusal) {
            refusals << refusal.Message();
        }
    }
    // One alone is taken out in place, so that a list stays where it was scrolled to.
    std::optional<TTreeUpdate> update;
    if (deleted.size() > 1) update.emplace(*this);
    for (TCvnWP* waypoint : deleted | std::views::reverse) RemoveItem(waypoint);
    return refusals;
}

void TWaypointLibrary::DeleteFolderContents(TFolder& folder) {
    if (folder.Parent()) {
        RemoveFolder(folder);
    } else {
        EmptyFolder(folder);
    }
}

void TWaypointLibrary::ClearLibrary() {
    TFolder& first = TopFolders().empty() ? MainFolder() : *TopFolders().front();
    // Set before the emptying, so that the current folder is not a sub-folder that is about to go.
    SetCurrentFolder(first);
    EmptyFolder(first);
}

void TWaypointLibrary::SetFolderHidden(TFolder& folder, bool hidden) {
    const TTreeUpdate update(*this);
    for (TCvnWP* waypoint : AllItems(&folder)) waypoint->SetHidden(hidden);
}

QString TWaypointLibrary::NextNumberedName(const TFolder& folder, const QString& stem) {
    const auto nameOf = [&](int number) { return FormatInvariant("%s%4.4d", stem, number); };
    int& number = lastAutomaticNumber_;
    // The counter is shared by all folders and stems. While the last number's name is still in the
    // folder, counting goes on from there; otherwise it starts again at 1. With R0001 to R0003
    // present and 3 the last, the next is R0004; if R0003 was deleted, it is given out again.
    if (number < 1 || !folder.HasItemNamed(nameOf(number))) number = 1;
    while (folder.HasItemNamed(nameOf(number))) ++number;
    return nameOf(number);
}

QString TWaypointLibrary::NextNumber(const TFolder& folder) {
    const auto [largest, isNew] = largestNumbers_.try_emplace(&folder, 0);
    // The folder is walked through only when it has no entry yet; from then on `Adopt` raises the
    // number as waypoints arrive.
    if (isNew) {
        for (TItemId id : folder.ItemIds()) largest->second = std::max(largest->second, NumberOf(ItemOf(id)));
    }
    // With 41 the largest and a length of 3 this gives "042". A number longer than the setting is
    // not cut.
    return QString::number(largest->second + 1)
        .rightJustified(std::clamp(WaypointNumberLength.Get(), 1, LongestNumber), '0');
}

QString TWaypointLibrary::FreeName(const TFolder& folder, const QString& name) {
    if (!folder.HasItemNamed(name)) return name;
    // Remembering the last suffix for this folder and name spares trying (001), (002) and so on
    // again for each of many equal names. A new entry starts at 0, so the first suffix is 1.
    int& suffix = lastSuffixes_[{&folder, name}];
    while (true) {
        const QString numbered = FormatInvariant(Numbering, name, ++suffix);
        if (!folder.HasItemNamed(numbered)) return numbered;
    }
}

std::vector<TCvnWP*> TWaypointLibrary::WaypointsNearLatitude(double latitude, double degrees) const {
    if (!byLatitude_) {
        // The empty index must exist first, as `IndexLatitude` does nothing without one.
        byLatitude_.emplace();
        for (TCvnWP* waypoint : AllItems()) IndexLatitude(*waypoint);
    }
    std::vector<TCvnWP*> near;
    // `upper_bound` lets in entries exactly on the upper limit: 50 and 0.5 cover 49.5 to 50.5,
    // both included. Longitude plays no part, so callers have to test the true distance.
    const auto end = byLatitude_->upper_bound(latitude + degrees);
    for (auto entry = byLatitude_->lower_bound(latitude - degrees); entry != end; ++entry)
        near.push_back(entry->second);
    return near;
}

bool TWaypointLibrary::ComesBefore(const TCvnWP& a, const TCvnWP& b) const {
    const TFolder* folderOfA = FolderOf(&a);
    const TFolder* folderOfB = FolderOf(&b);
    // A waypoint that is in no folder here has no place in the order.
    if (!folderOfA || !folderOfB) return false;
    if (folderOfA != folderOfB) {
        for (const TFolder* folder : Folders()) {
            // Whichever of the two folders is met first decides.
            if (folder == folderOfA || folder == folderOfB) return folder == folderOfA;
        }
        return false;
    }
    const auto& ids = folderOfA->ItemIds();
    // Strictly less, so a waypoint does not come before itself.
    return std::ranges::find(ids, &a) < std::ranges::find(ids, &b);
}

void TWaypointLibrary::IndexLatitude(TCvnWP& waypoint) const {
    const double latitude = waypoint.Location().Latitude;
    // NaN compares false with everything and would upset the order of the map.
    if (!byLatitude_ || std::isnan(latitude)) return;
    // Iterators of a multimap survive other insertions and removals, so they can be kept. An entry
    // the waypoint already has must be forgotten first, or it would stay in the index for good.
    latitudeEntries_[&waypoint] = byLatitude_->emplace(latitude, &waypoint);
}

void TWaypointLibrary::ForgetLatitude(const TCvnWP& waypoint) const {
    const auto entry = latitudeEntries_.find(&waypoint);
    if (entry == latitudeEntries_.end()) return;
    // Removed through the kept iterator, because the waypoint's latitude may already be the new
    // one and would not lead to the old entry.
    byLatitude_->erase(entry->second);
    latitudeEntries_.erase(entry);
}

void TWaypointLibrary::Adopt(TCvnWP& waypoint) {
    IndexLatitude(waypoint);
    waypoint.OnProximityChange = waypoint.OnChange = [this, &waypoint] {
        // A name that differs from the one the tree has for the waypoint means a rename. It is
        // tested before the tree is told of the change.
        if (waypoint.Name() != NameOf(&waypoint)) ForgetNumbers();
        NotifyItemChanged(&waypoint);
    };
    // Raised in place, so that adding many in a row need not walk through the folder each time:
    // after 41, a waypoint named "50" makes the next number 51. A folder without an entry is
    // counted when `NextNumber` asks.
    if (const auto largest = largestNumbers_.find(FolderOf(&waypoint)); largest != largestNumbers_.end()) {
        largest->second = std::max(largest->second, NumberOf(waypoint));
    }
}

void TWaypointLibrary::ForgetNumbers() {
    largestNumbers_.clear();
    lastSuffixes_.clear();
}
