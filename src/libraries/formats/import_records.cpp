#include "libraries/formats/import_records.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/profile/icon_files.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/errors.h"

namespace {

/// A folder that starts at the root is that one; any other lies below the current folder.
QString ImportFolderPath(const TFolderTree& tree, const QString& folder) {
    if (folder.startsWith('\\')) return folder;
    return folder.isEmpty() ? tree.CurrentFolder()->Path() : tree.CurrentFolder()->Path() + '\\' + folder;
}

TCvnWP* NamesakeOf(const TWaypointLibrary& library, const TCvnExchangeWaypoint& record) {
    const TFolder* folder = library.FindFolder(ImportFolderPath(library, record.Folder));
    return folder ? library.FindItem(*folder, record.Name) : nullptr;
}

std::shared_ptr<TCvnWP> StoredWaypointOf(const TCvnExchangeWaypoint& record) {
    auto waypoint = std::make_shared<TCvnWP>();
    waypoint->LoadFromString(record.Record);
    return waypoint;
}

/// Whether each icon that the records name is in the icons folder. The folder is looked through in full for a name
/// that it lacks, and files name the same few symbols for many thousands of waypoints.
class TKnownIcons {
public:
    bool Has(const QString& icon) {
        const auto [at, fresh] = answers_.try_emplace(icon, false);
        if (fresh) at->second = FindIconFile(icon).has_value();
        return at->second;
    }

private:
    std::map<QString, bool> answers_;
};

TCvnWP& AddWaypoint(TWaypointLibrary& library, TKnownIcons& icons, const TCvnExchangeWaypoint& record) {
    TFolder& folder = library.FolderOfPath(ImportFolderPath(library, record.Folder));
    if (!record.Record.isEmpty()) return library.InsertWaypoint(StoredWaypointOf(record), folder);

    TCvnWP& waypoint = library.AddWaypoint(&folder, record.Name, record.Location, record.Altitude);
    waypoint.Description = record.Description;
    waypoint.Time = record.Time;
    if (record.IconIndex >= 0) waypoint.IconIndex = record.IconIndex;
    if (!record.IconFile.isEmpty() && icons.Has(record.IconFile)) waypoint.SetIconFile(record.IconFile);
    if (record.Locked) waypoint.SetLocked(true);
    waypoint.SetComment(record.Comment);
    waypoint.SetProximity(record.Proximity);
    waypoint.AddLinks(record.ExtraLines);
    waypoint.Changed();
    return waypoint;
}

void ImportWaypoint(TWaypointLibrary& library, TKnownIcons& icons, const TCvnExchangeWaypoint& record,
                    NameClash onClash) {
    if (onClash == NameClash::NumberUnlessSame && !record.Record.isEmpty()) {
        return AddUnlessKnown(library, library.FolderOfPath(ImportFolderPath(library, record.Folder)),
                              StoredWaypointOf(record));
    }
    if (TCvnWP* namesake = onClash == NameClash::MoveExisting ? NamesakeOf(library, record) : nullptr) {
        namesake->SetLocation(record.Location);
        namesake->AddLinks(record.ExtraLines);
        return;
    }
    AddWaypoint(library, icons, record);
}

/// Degrees, and metres of height.
constexpr double SamePlace = 1e-6;
constexpr double SameHeight = 1e-4;

bool SameDegrees(const TLatLong& a, const TLatLong& b) {
    return std::abs(a.Latitude - b.Latitude) <= SamePlace && std::abs(a.Longitude - b.Longitude) <= SamePlace;
}

bool StandsWhereItsNamesakeIs(const TWaypointLibrary& library, const TCvnExchangeWaypoint& record) {
    const TCvnWP* namesake = NamesakeOf(library, record);
    return namesake && SameDegrees(namesake->Location(), record.Location) &&
           std::abs(namesake->Altitude - record.Altitude) < SameHeight;
}

/// Drops the records that the user does not want, and only then deletes the waypoints that the others replace. A
/// Cancel ends the questions: the records before it stay, the rest are dropped.
void SettleReplacements(TWaypointLibrary& library, std::vector<TCvnExchangeWaypoint>& records,
                        const TReplaceQuestion& replace, NameClash onClash) {
    std::vector<TCvnExchangeWaypoint> wanted;
    for (TCvnExchangeWaypoint& record : records) {
        if (onClash == NameClash::AskUnlessSame && StandsWhereItsNamesakeIs(library, record)) continue;
        try {
            if (NamesakeOf(library, record) && !(replace && replace(DataKind::Waypoints, record.Name))) continue;
        } catch (const ECancelled&) {
            break;
        }
        wanted.push_back(std::move(record));
    }
    records = std::move(wanted);
    for (const TCvnExchangeWaypoint& record : records) {
        if (TCvnWP* namesake = NamesakeOf(library, record)) library.DeleteWaypoint(*namesake);
    }
}

TCvnWP* WaypointToLink(TWaypointLibrary& waypoints, TKnownIcons& icons, const TCvnExchangeRoutePoint& point) {
    TCvnWP* known = FindWaypointAt(waypoints, point.Location, point.Name);
    if (!known && !point.Name.isEmpty()) known = FindWaypointAt(waypoints, point.Location);
    return known || !point.Waypoint ? known : &AddWaypoint(waypoints, icons, *point.Waypoint);
}

void ImportRoute(const TLibraries& libraries, TKnownIcons& icons, const TCvnExchangeRoute& record) {
    auto route = std::make_shared<TCvnRoute>();
    route->Name = record.Name;
    if (record.Style) route->SetStyle(*record.Style);
    {
        const TUpdateLock lock(*route);
        for (const TCvnExchangeRoutePoint& source : record.Points) {
            TCvnRoutePoint& point = route->AddPoint(source.Location, source.Name);
            point.Speed = source.Speed;
            point.SetWaypoint(WaypointToLink(libraries.Waypoints, icons, source));
        }
        route->PointsEdited();
    }
    libraries.Routes.AddRoute(libraries.Routes.FolderOfPath(ImportFolderPath(libraries.Routes, record.Folder)), route);
}

void ImportTrack(TTrackLibrary& library, TCvnExchangeTrack& record) {
    auto track = std::make_shared<TCvn3Track>();
    track->Name = record.Name;
    track->Description = record.Description;
    if (record.Style) track->SetStyle(*record.Style);
    track->SetPoints(std::move(record.Points));
    track->SetModified(true);
    library.AddTrack(library.FolderOfPath(ImportFolderPath(library, record.Folder)), track);
}

TLatLong LocationOf(const TCvnRoutePoint& point) {
    return point.Location();
}

TLatLong LocationOf(const TCvnTrackPoint& point) {
    return point.Location;
}

bool SamePoints(const std::vector<TLatLong>& ours, const std::vector<TLatLong>& read) {
    return std::ranges::equal(ours, read, SameDegrees);
}

/// The line of the record's name in the folder that it goes to, when it has the same points.
template <class Library, class Record>
auto* SameNamesakeOf(const Library& library, const Record& record) {
    const TFolder* folder = library.FindFolder(ImportFolderPath(library, record.Folder));
    auto* namesake = folder ? library.FindItem(*folder, record.Name) : nullptr;
    if (!namesake || namesake->Name != record.Name) return decltype(namesake){};
    std::vector<TLatLong> ours, read;
    for (const auto& point : namesake->Points()) ours.push_back(LocationOf(point));
    for (const auto& point : record.Points) read.push_back(point.Location);
    return SamePoints(ours, read) ? namesake : nullptr;
}

/// Asks about each, and only once all are answered deletes those that the user lets the import replace. False when
/// the user refused one, and nothing changed. The questions let other windows change the libraries meanwhile, so the
/// lines are looked up again after them: one deleted meanwhile is never taken for another made at its address.
bool SettleSameLines(const TLibraries& libraries, const TExchangeData& data, const TReplaceQuestion& replace) {
    for (const TCvnExchangeRoute& record : data.Routes) {
        if (SameNamesakeOf(libraries.Routes, record) && !replace(DataKind::Routes, record.Name)) return false;
    }
    for (const TCvnExchangeTrack& record : data.Tracks) {
        if (SameNamesakeOf(libraries.Tracks, record) && !replace(DataKind::Tracks, record.Name)) return false;
    }
    for (const TCvnExchangeRoute& record : data.Routes)
        libraries.Routes.DeleteRoute(SameNamesakeOf(libraries.Routes, record));
    for (const TCvnExchangeTrack& record : data.Tracks)
        libraries.Tracks.DeleteTrack(SameNamesakeOf(libraries.Tracks, record));
    return true;
}

/// A route costs a step for each point, as each looks for its waypoint; a waypoint or a track costs one.
std::size_t WorkOf(const TCvnExchangeRoute& route) {
    return std::max<std::size_t>(route.Points.size(), 1);
}

std::size_t WorkOf(const TExchangeData& data) {
    std::size_t work = data.Waypoints.size() + data.Tracks.size();
    for (const TCvnExchangeRoute& route : data.Routes) work += WorkOf(route);
    return work;
}

void Count(std::vector<TImportedItems>& counts, DataKind kind, const QString& folder) {
    const auto same = [&](const TImportedItems& items) { return items.Kind == kind && items.Folder == folder; };
    if (const auto found = std::ranges::find_if(counts, same); found != counts.end()) {
        ++found->Count;
    } else {
        counts.push_back({kind, folder, 1});
    }
}

}  // namespace

std::vector<TImportedItems> ImportRecords(const TLibraries& libraries, TExchangeData data,
                                          const TReplaceQuestion& replace, const TImportProgress& progress) {
    if (data.AskAboutSameLines && replace && !SettleSameLines(libraries, data, replace)) return {};
    if (data.OnClash == NameClash::AskToReplace || data.OnClash == NameClash::AskUnlessSame)
        SettleReplacements(libraries.Waypoints, data.Waypoints, replace, data.OnClash);
    std::vector<TImportedItems> counts;
    const std::size_t work = WorkOf(data);
    std::size_t done = 0;
    const auto step = [&](std::size_t size) {
        if (progress) progress(done += size, work);
    };
    step(0);
    const TTreeUpdate waypoints(libraries.Waypoints), routes(libraries.Routes), tracks(libraries.Tracks);
    TKnownIcons icons;
    for (const auto& waypoint : data.Waypoints) {
        Count(counts, DataKind::Waypoints, ImportFolderPath(libraries.Waypoints, waypoint.Folder));
        ImportWaypoint(libraries.Waypoints, icons, waypoint, data.OnClash);
        step(1);
    }
    for (const auto& route : data.Routes) {
        Count(counts, DataKind::Routes, ImportFolderPath(libraries.Routes, route.Folder));
        ImportRoute(libraries, icons, route);
        step(WorkOf(route));
    }
    for (auto& track : data.Tracks) {
        Count(counts, DataKind::Tracks, ImportFolderPath(libraries.Tracks, track.Folder));
        ImportTrack(libraries.Tracks, track);
        step(1);
    }
    return counts;
}
