#pragma once

#include <QStringList>

#include <array>
#include <functional>
#include <optional>

#include "handheld/palm/palm_library.h"

class TCvnBaseRoute;
class TCvnBaseTrack;
class TCvnBaseWaypoint;

// How the PC's waypoints, routes, tracks and maps become the organiser's, and the rules of the Palm windows.

/// A new handheld waypoint, awaiting transfer, for a PC waypoint.
TPalmWaypoint PalmWaypointOf(const TCvnBaseWaypoint& waypoint);
/// Adds or replaces it; gives the name under which the organiser keeps it.
QString AddPcWaypoint(TPalmLib& palm, const TCvnBaseWaypoint& waypoint);
/// Throws ECorvane, naming both, when `name` is the short name under which the organiser keeps another waypoint.
void RefuseNameOfAnotherPalmWaypoint(TPalmLib& palm, const QString& name);
/// The same for a waypoint of the organiser's folder, which the organiser keeps as `own` (empty while it has none):
/// any other entry that answers to `name`, a namesake too, is refused, since storing the waypoint would replace it.
void RefuseNameOfAnotherPalmWaypoint(TPalmLib& palm, const QString& name, const QString& own);
/// The same for a route of the organiser's folder, which the organiser keeps as `own` (empty while it has none).
void RefuseNameOfAnotherPalmRoute(TPalmLib& palm, const QString& name, const QString& own);
/// The same for a copy of a waypoint from outside the organiser's folder: it never replaces another waypoint whose
/// whole name was shortened to its name, but is refused.
QString CopyPcWaypoint(TPalmLib& palm, const TCvnBaseWaypoint& waypoint);
/// The route's points that are linked to waypoints, with those waypoints; the others are left out. Gives the name
/// under which the organiser keeps the route. When a waypoint for which `isCopy` holds would replace another, as
/// `CopyPcWaypoint` refuses, nothing is sent.
QString AddPcRoute(TPalmLib& palm, const TCvnBaseRoute& route,
                   const std::function<bool(const TCvnBaseWaypoint&)>& isCopy = {});
/// The organiser keeps one track: this one replaces the others. Gives the name under which it is kept.
QString AddPcTrack(TPalmLib& palm, const TCvnBaseTrack& track);
/// Refuses, with ECorvane naming it, a waypoint that a route on the organiser uses.
void DeletePalmWaypoint(TPalmLib& palm, const QString& name);

/// A name of at most sixteen characters that none of `taken` has, ignoring case.
QString MakeUniqueMapName(const QString& name, const QStringList& taken);
/// Every name that a new map would meet in the data folder: the records of the maps, deleted and absent ones
/// included, and the picture files of the folder, which the "Map Archive" lists.
QStringList MapNamesInUse(TPalmLib& palm);

/// The three scale boxes of the Palm windows: small, middle and large, each ticked with its percentage or not.
struct TScaleBoxes {
    std::array<bool, 3> Ticked{};
    std::array<int, 3> Percent{50, 75, 100};

    /// The ticked percentages from small to large; 100 alone when none is ticked.
    std::vector<int> ZoomLevels() const;
    bool operator==(const TScaleBoxes&) const = default;
};

/// How the Options page places the library's zoom levels, in any order.
TScaleBoxes PlaceOptionLevels(std::vector<int> levels);
/// How the preview places a map's zoom levels, which come in descending order.
TScaleBoxes PlacePreviewLevels(const std::vector<int>& levels);

/// The CPB files of the data folder that no map entry names, as entries awaiting transfer, with names unique among
/// themselves and against `takenNames`. A file whose header cannot be read is passed over.
std::vector<TPalmMapRec> FindArchivedMaps(const TPalmLib& palm, const QStringList& shownPaths,
                                          const QStringList& takenNames);
/// Gives every map that is not deleted the library's settings and builds its database again, inside an update.
/// Throws ECorvane naming the first map that failed; the others are done still.
void ReencodeAllMaps(TPalmLib& palm);
