/*
 * Converts the PC's waypoints, routes and tracks into records of the Palm library, and looks after
 * names, scales and files of the maps there. Converted entries are marked as pending and added,
 * and the functions return the name found in the record after the add, which routes then use to
 * refer to their waypoints. The checks that refuse a name throw, so they have to run before the
 * add that would replace another entry. Steps that belong together run under one `TPalmUpdate`,
 * which lasts until the function is left, also by an exception.
 */
#include "handheld/palm/palm_transfer.h"

#include <QDir>
#include <QFileInfo>

#include "core/objects/base_route.h"
#include "core/objects/base_track.h"
#include "core/objects/base_waypoint.h"
#include "core/objects/route_point.h"
#include "core/translate.h"
#include "handheld/palm/palm_bitmap.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr int MapNameLength = 16;

/// A new route or track for the organiser, with room for its points, waiting to be sent.
template <class Entry>
Entry PendingEntry(const QString& name, int count) {
    Entry entry;
    entry.Status = TPalmStatus::Pending;
    entry.Name = name;
    entry.FullName = name;
    entry.SetCapacity(count);
    return entry;
}

}  // namespace

TPalmWaypoint PalmWaypointOf(const TCvnBaseWaypoint& waypoint) {
    TPalmWaypoint palm;
    palm.Status = TPalmStatus::Pending;
    palm.Latitude = PalmDegrees(waypoint.Location().Latitude);
    palm.Longitude = PalmDegrees(waypoint.Location().Longitude);
    palm.Altitude = PalmTenths(waypoint.Altitude);
    palm.Time = PalmSeconds(waypoint.Time);
    // Limited to 0 to 2e9 so that the cast stays inside an int32: 12.6 becomes 13 and -5 becomes
    // 0.
    palm.Proximity = static_cast<std::int32_t>(std::clamp(std::nearbyint(waypoint.Proximity()), 0.0, 2e9));
    palm.Name = waypoint.Name();
    palm.FullName = waypoint.Name();
    palm.Comment = waypoint.Comment();
    palm.Description = waypoint.Description;
    // The PC's own record goes along because the converted fields are rounded, the altitude for
    // example to a tenth of a metre.
    palm.PcRecord = waypoint.SaveToString();
    return palm;
}

QString AddPcWaypoint(TPalmLib& palm, const TCvnBaseWaypoint& waypoint) {
    TPalmWaypoint converted = PalmWaypointOf(waypoint);
    palm.AddWaypoint(converted);
    // Read from the converted record after the add and not from the waypoint, so that a name the
    // library writes into it reaches the caller.
    return converted.Name;
}

namespace {

/// The entry, not deleted, that `name` finds on the organiser; null when none.
const TPalmWaypoint* EntryAnsweringTo(TPalmLib& palm, const QString& name) {
    const int found = palm.IndexOfWaypoint(name);
    if (found < 0) return nullptr;
    const TPalmWaypoint& held = palm.GetWaypoint(found);
    return held.Status == TPalmStatus::Deleted ? nullptr : &held;
}

[[noreturn]] void RefuseName(const QString& name, const TPalmWaypoint& held) {
    throw ECorvane(Format(Translate("Palm.ShortNameTaken",
                                    "%s: the Palm keeps the waypoint \"%s\" under this name.\n\n"
                                    "The waypoint will not be copied."),
                          name, held.FullName.isEmpty() ? held.Name : held.FullName));
}

}  // namespace

// Lets a waypoint through when nothing answers to its name, when the entry found has no full name,
// or when the full names match; the last is taken for the same waypoint, to be updated. If
// "Lakeside Camp" is kept as "Lakeside", copying "Lakeside" is refused and copying "lakeside camp"
// is not.
void RefuseNameOfAnotherPalmWaypoint(TPalmLib& palm, const QString& name) {
    const TPalmWaypoint* held = EntryAnsweringTo(palm, name);
    // An entry that answers only to its short name is another waypoint, whose whole name was cut to this one.
    if (!held || held->FullName.isEmpty() || held->FullName.compare(name, Qt::CaseInsensitive) == 0) return;
    RefuseName(name, *held);
}

// Here `own`, the name the organiser already keeps this waypoint under, decides what counts as the
// same waypoint, not the full name. With an empty `own` every entry found that is not deleted is
// another one, even if its full name is equal.
void RefuseNameOfAnotherPalmWaypoint(TPalmLib& palm, const QString& name, const QString& own) {
    const TPalmWaypoint* held = EntryAnsweringTo(palm, name);
    if (!held || (!own.isEmpty() && held->Name.compare(own, Qt::CaseInsensitive) == 0)) return;
    RefuseName(name, *held);
}

// Follows the rule of the waypoint check with `own`: a deleted route or the route itself does not
// stand in the way.
void RefuseNameOfAnotherPalmRoute(TPalmLib& palm, const QString& name, const QString& own) {
    const int found = palm.IndexOfRoute(name);
    if (found < 0) return;
    const TPalmRoute& held = palm.GetRoute(found);
    if (held.Status == TPalmStatus::Deleted || (!own.isEmpty() && held.Name.compare(own, Qt::CaseInsensitive) == 0)) {
        return;
    }
    throw ECorvane(Format(Translate("Palm.RouteNameTaken",
                                    "%s: the Palm keeps the route \"%s\" under this name.\n\n"
                                    "The route will not be copied."),
                          name, held.FullName.isEmpty() ? held.Name : held.FullName));
}

QString CopyPcWaypoint(TPalmLib& palm, const TCvnBaseWaypoint& waypoint) {
    // Must come before the add, which would replace the other waypoint's entry.
    RefuseNameOfAnotherPalmWaypoint(palm, waypoint.Name());
    return AddPcWaypoint(palm, waypoint);
}

QString AddPcRoute(TPalmLib& palm, const TCvnBaseRoute& route,
                   const std::function<bool(const TCvnBaseWaypoint&)>& isCopy) {
    // All copies are checked before the first one is added, so a refused name leaves neither some
    // of the waypoints nor half a route behind. Without `isCopy` nothing is checked.
    for (const TCvnRoutePoint& point : route.Points()) {
        const TCvnBaseWaypoint* waypoint = point.Waypoint();
        if (waypoint && isCopy && isCopy(*waypoint)) RefuseNameOfAnotherPalmWaypoint(palm, waypoint->Name());
    }
    const TPalmUpdate update(palm);
    TPalmRoute converted = PendingEntry<TPalmRoute>(route.Name, route.Count());
    for (const TCvnRoutePoint& point : route.Points()) {
        // Points without a waypoint are left out, so the organiser's route can have fewer points
        // than the PC's. A waypoint that the route passes twice is named twice.
        if (const TCvnBaseWaypoint* waypoint = point.Waypoint()) {
            converted.AddWaypointName(AddPcWaypoint(palm, *waypoint));
        }
    }
    palm.AddRoute(converted);
    return converted.Name;
}

QString AddPcTrack(TPalmLib& palm, const TCvnBaseTrack& track) {
    const TPalmUpdate update(palm);
    TPalmTrack converted = PendingEntry<TPalmTrack>(track.Name, track.Count());
    for (const TCvnTrackPoint& point : track.Points()) {
        // The flags are copied as they are, so 1 has to mark the start of a segment on both sides;
        // the other values are scaled and rounded.
        converted.AddPoint({.Flags = point.Flags,
                            .Latitude = PalmDegrees(point.Location.Latitude),
                            .Longitude = PalmDegrees(point.Location.Longitude),
                            .Altitude = PalmTenths(point.Altitude),
                            .Time = PalmSeconds(point.Time),
                            .Speed = PalmTenths(point.Speed),
                            .Course = PalmTenths(point.Course)});
    }
    // The old tracks have to go before the new one is added, as `DeleteAllTracks` would otherwise
    // take it as well. By then the conversion is complete.
    palm.DeleteAllTracks();
    palm.PurgeDeletedTracks();
    palm.AddTrack(converted);
    return converted.Name;
}

void DeletePalmWaypoint(TPalmLib& palm, const QString& name) {
    const TPalmUpdate update(palm);
    // Checked inside the same update as the deletion. A route refers to its waypoints by name and
    // would be left with a name that leads nowhere.
    if (palm.IsWaypointInRoute(name)) {
        throw ECorvane(name + ": " + Translate("F0306410", "This waypoint is part of an active Palm route"));
    }
    palm.DeleteWaypoint(name);
}

// Cuts the name to 16 characters and, if that is taken, replaces its end by the shortest free
// number. "Kungsleden North 2024" gives "Kungsleden North", then "Kungsleden Nort1" to "Kungsleden
// Nort9", then "Kungsleden Nor10". A short name is only extended: "Map" becomes "Map1". The
// numbers end at 9999, and the last candidate is then returned as it is.
QString MakeUniqueMapName(const QString& name, const QStringList& taken) {
    const auto isTaken = [&](const QString& candidate) { return taken.contains(candidate, Qt::CaseInsensitive); };
    QString candidate = name.left(MapNameLength);
    if (!isTaken(candidate)) return candidate;
    for (int digits = 1, limit = 10; digits <= 4; ++digits, limit *= 10) {
        for (int n = limit / 10; n < limit; ++n) {
            candidate = name.left(MapNameLength - digits) + QString::number(n);
            if (!isTaken(candidate)) return candidate;
        }
    }
    return candidate;
}

// Deleted maps count too, as the status is not looked at. The CPB files are added because a file
// can lie in the folder without an entry in the library, and its name is in use all the same.
QStringList MapNamesInUse(TPalmLib& palm) {
    QStringList names;
    for (int i = 0; i < palm.GetMapCount(); ++i) names << palm.GetMap(i).Name;
    for (const TPalmMapRec& absent : palm.AbsentMaps()) names << absent.Name;
    if (QFileInfo(palm.DataFolder()).isDir()) {
        for (const QString& path : FindFiles(palm.DataFolder(), "*.CPB")) names << BaseNameOf(path);
    }
    names.removeDuplicates();
    return names;
}

std::vector<int> TScaleBoxes::ZoomLevels() const {
    std::vector<int> levels;
    for (int i = 0; i < 3; ++i) {
        if (Ticked[i]) levels.push_back(Percent[i]);
    }
    // No tick means 100 percent, so the result is never empty.
    if (levels.empty()) levels.push_back(100);
    return levels;
}

namespace {

// The values are indexes into the arrays of `TScaleBoxes` and have to run from 0 in this order.
enum Box { Small, Mid, Large };

void Place(TScaleBoxes& boxes, Box box, int percent) {
    boxes.Ticked[box] = true;
    boxes.Percent[box] = percent;
}

}  // namespace

// Takes a copy, since the list is cut and sorted: 200, 50, 100, 25 becomes 50, 100, 200.
TScaleBoxes PlaceOptionLevels(std::vector<int> levels) {
    TScaleBoxes boxes;
    // Of more than three, the first three are kept, then sorted.
    if (levels.size() > 3) levels.resize(3);
    std::ranges::sort(levels);
    if (levels.empty()) {
        Place(boxes, Large, 100);
    } else if (levels.size() == 1) {
        const int level = levels[0];
        // 100 and more goes to the large box, 51 to 99 to the middle one, 50 and less to the small
        // one.
        Place(boxes, level >= 100 ? Large : level > 50 ? Mid : Small, level);
    } else if (levels.size() == 2) {
        const int smaller = levels[0], larger = levels[1];
        // Two levels need two different boxes, so the smaller one decides: 60 and 80 go to middle
        // and large, 50 and 75 to small and middle, 25 and 100 to small and large.
        if (smaller > 50) {
            Place(boxes, Mid, smaller);
            Place(boxes, Large, larger);
        } else {
            Place(boxes, Small, smaller);
            Place(boxes, larger < 100 ? Mid : Large, larger);
        }
    } else {
        for (int i = 0; i < 3; ++i) Place(boxes, static_cast<Box>(i), levels[i]);
    }
    return boxes;
}

// Expects the largest level first and does not sort: 100, 75, 50 fill the boxes from large to
// small, and levels after the third are ignored. The small box reaches up to 60 here, so a single
// 55 goes there, while `PlaceOptionLevels` puts it in the middle. An empty list ticks nothing.
TScaleBoxes PlacePreviewLevels(const std::vector<int>& levels) {
    TScaleBoxes boxes;
    if (levels.size() >= 3) {
        for (int i = 0; i < 3; ++i) Place(boxes, static_cast<Box>(Large - i), levels[i]);
    } else if (levels.size() == 2) {
        if (levels[0] < 100) {
            Place(boxes, Mid, levels[0]);
            Place(boxes, Small, levels[1]);
        } else {
            Place(boxes, Large, levels[0]);
            Place(boxes, levels[1] <= 60 ? Small : Mid, levels[1]);
        }
    } else if (levels.size() == 1) {
        const int level = levels[0];
        Place(boxes, level >= 100 ? Large : level > 60 ? Mid : Small, level);
    }
    return boxes;
}

std::vector<TPalmMapRec> FindArchivedMaps(const TPalmLib& palm, const QStringList& shownPaths,
                                          const QStringList& takenNames) {
    std::vector<TPalmMapRec> archive;
    if (!QFileInfo(palm.DataFolder()).isDir()) return archive;
    QStringList names = takenNames;
    for (const QString& path : FindFiles(palm.DataFolder(), "*.CPB")) {
        // Maps already shown are skipped by path, ignoring case, before their file is opened.
        if (shownPaths.contains(path, Qt::CaseInsensitive)) continue;
        const TPalmBmpInfo info = ReadPalmBmpHeader(path);
        if (!info.Valid) continue;
        TPalmMapRec map;
        map.Name = MakeUniqueMapName(BaseNameOf(path), names);
        map.Path = path;
        map.Status = TPalmStatus::Pending;
        map.Compression = info.Compression;
        map.PixelFormat = info.PixelFormat;
        map.Size = info.SizeKnown ? info.DatabaseSize : 0;
        map.SetZoomLevels(info.ZoomLevels);
        // Each name given counts as taken for the next file, so two files that share their first
        // 16 characters get different names.
        names << map.Name;
        archive.push_back(std::move(map));
    }
    return archive;
}

void ReencodeAllMaps(TPalmLib& palm) {
    const TPalmUpdate update(palm);
    const std::vector<int> zooms = palm.ZoomLevels().empty() ? std::vector<int>{100} : palm.ZoomLevels();
    std::optional<QString> failure;
    for (int i = 0; i < palm.GetMapCount(); ++i) {
        TPalmMapRec& map = palm.GetMap(i);
        // A deleted map is passed over, as the pending status set below would undo its deletion.
        if (map.Status == TPalmStatus::Deleted) continue;
        // Each map has its own attempt, so one bad file does not stop the rest. Only the first
        // failure is kept, to be thrown at the end.
        try {
            TPalmBmp bmp;
            bmp.LoadFromFile(map.Path);
            bmp.SetCompression(palm.Compression());
            bmp.SetPixelFormat(palm.PixelFormat());
            bmp.SetZoomLevels(zooms);
            const std::int32_t size = bmp.GetPdbSize();
            bmp.SaveToFile(map.Path);
            // The record changes only once the file has been saved, so a map that failed keeps the
            // settings and status it had.
            map.Compression = palm.Compression();
            map.PixelFormat = palm.PixelFormat();
            map.SetZoomLevels(zooms);
            map.Size = size;
            map.Status = TPalmStatus::Pending;
        } catch (const ECorvane& error) {
            if (!failure) failure = map.Name + ": " + error.Message();
        }
    }
    // The maps were edited in place through references, so the library has to be told. This comes
    // before the throw, because other maps may have been converted in spite of the failure.
    if (palm.GetMapCount() > 0) palm.SetMapsChanged();
    if (failure) throw ECorvane(*failure);
}
