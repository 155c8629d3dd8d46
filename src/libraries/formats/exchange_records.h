#pragma once

#include <QStringList>

#include <optional>
#include <vector>

#include "core/objects/base_line.h"
#include "core/objects/track_point.h"
#include "core/units/units.h"

// Waypoints, routes and tracks as plain values, on their way between a library and the outside. Positions are on WGS84,
// times in UTC (0 for none) and lengths in metres. A `Folder` such as `Trip\Day 1` lies below the library's current
// one; one such as `\Tracks\Trip` starts at the library's root.

class TCvnBaseRoute;
class TCvnBaseTrack;
class TCvnBaseWaypoint;

struct TCvnExchangeWaypoint {
    /// Without one, the library gives it a number.
    QString Name;
    QString Comment;
    QString Description;
    TLatLong Location;
    double Altitude = UnknownAltitude;
    double Depth = 0;
    TDateTime Time = 0;
    double Proximity = 0;
    int IconIndex = -1;
    int IconExtra = 0;
    QString IconFile;
    bool Locked = false;
    /// Linked files and web addresses.
    QStringList ExtraLines;
    /// One that begins with a backslash is a whole path.
    QString Folder;
    /// Only from the program's own files: the stored record, which then counts in place of the fields above.
    QByteArray Record;
    /// Its place among the waypoints of the file that it was read from, so that one written back over that file
    /// stands for the same one of namesakes that read alike; -1 for one from elsewhere.
    int FileIndex = -1;
};

struct TCvnExchangeRoutePoint {
    QString Name;
    /// `InvalidLatLong` when the point only names a waypoint of the same source.
    TLatLong Location = InvalidLatLong;
    /// Planned, in km/h.
    float Speed = 0;
    /// Added to the library and linked, unless the library has a waypoint at that place.
    std::optional<TCvnExchangeWaypoint> Waypoint;
};

struct TCvnExchangeRoute {
    QString Name;
    std::vector<TCvnExchangeRoutePoint> Points;
    double Length = 0;
    /// Without one, the user's default.
    std::optional<TStoredLineStyle> Style;
    QString Folder;
    /// As a waypoint's.
    int FileIndex = -1;
};

/// Its leg need not be filled in. Start from `TrackPointAt`, which marks the altitude as unknown.
using TCvnExchangeTrackPoint = TCvnTrackPoint;

struct TCvnExchangeTrack {
    QString Name;
    std::vector<TCvnExchangeTrackPoint> Points;
    QString Description;
    std::optional<TStoredLineStyle> Style;
    QString Folder;
    /// As a waypoint's.
    int FileIndex = -1;
};

/// What becomes of a waypoint whose name its folder already has. `AskUnlessSame` leaves out a waypoint whose namesake
/// stands at the same place and height, and asks about the others.
enum class NameClash { Number, NumberUnlessSame, MoveExisting, AskToReplace, AskUnlessSame };

/// All that a file holds.
struct TExchangeData {
    std::vector<TCvnExchangeWaypoint> Waypoints;
    std::vector<TCvnExchangeRoute> Routes;
    std::vector<TCvnExchangeTrack> Tracks;
    NameClash OnClash = NameClash::Number;
    /// A route or track that equals the one of its name in the folder it goes to (the same points, to a millionth
    /// of a degree) replaces it when the user agrees, so that the same file read twice is not there twice.
    bool AskAboutSameLines = false;
    /// The groups that a device keeps whether or not they hold anything, so that an empty one can receive.
    QStringList WaypointGroups;
    QStringList RouteGroups;
    QStringList TrackGroups;
    /// The names of the waypoints left out for a position that cannot be (a latitude beyond the poles), in the file's
    /// order; one without a name counts with an empty one.
    QStringList ImpossibleWaypoints;
    /// How many route and track points were left out so.
    int ImpossiblePoints = 0;
    /// What ended the reading of a damaged file early: the records before it are imported, and then it is shown.
    QString ReadError;

    bool IsEmpty() const { return Waypoints.empty() && Routes.empty() && Tracks.empty(); }
};

TCvnExchangeWaypoint ToExchangeRecord(const TCvnBaseWaypoint& waypoint);
/// Every point has its place, and a linked one its waypoint's name and record too.
TCvnExchangeRoute ToExchangeRecord(const TCvnBaseRoute& route);
TCvnExchangeTrack ToExchangeRecord(const TCvnBaseTrack& track);

/// Gives route points that only name a waypoint its place, folds longitudes into -180 to 180, and drops what then has
/// no possible position, noting what it dropped.
void ResolvePositions(TExchangeData& data);
