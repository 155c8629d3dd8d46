#pragma once

#include <QObject>
#include <QSet>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/date_time.h"

class TCvn3Track;
class TCvnRoute;
class TCvnWP;
class TFolder;
class TPalmLib;
class TRouteLibrary;
class TTrackLibrary;
class TWaypointLibrary;

/// The time of an organiser's waypoint, kept there in local seconds.
TDateTime HandheldTime(std::int32_t stored);

/// The waypoint library's top-level folder "Palm" mirrors the organiser's waypoints: `SyncPalmWaypoints` brings the
/// folder in line with the Palm library, and once `Start` has run, what happens to waypoints in the folder is passed
/// on to the Palm library.
class TPalmWaypointMirror : public QObject {
    Q_OBJECT
public:
    static constexpr const char* FolderName = "Palm";

    TPalmWaypointMirror(TWaypointLibrary& library, TPalmLib& palm, QObject* parent = nullptr);
    ~TPalmWaypointMirror() override;

    /// The top-level folder "Palm", or null.
    TFolder* HandheldFolder() const;
    bool IsHandheldFolder(const TFolder* folder) const;
    /// The folder's waypoint of that name, ignoring case.
    TCvnWP* FindHandheldWaypoint(const QString& name) const;

    /// Creates the folder when missing; adds, updates and removes its waypoints to match the organiser's.
    void SyncPalmWaypoints();
    /// Passes changes of the folder on from now, and mirrors again whenever the Palm library changes.
    void Start();
    /// While the folder is being brought in line; what changes then came from the organiser.
    bool IsSyncing() const { return syncing_; }

signals:
    /// After the folder was brought in line, so that routes can find their waypoints there.
    void Synced();

private:
    void SyncFolder();
    void Added(TCvnWP& waypoint);
    void Changed(TCvnWP& waypoint);
    void Moved(TCvnWP& waypoint);
    void Removing(TCvnWP& waypoint);
    void Send(TCvnWP& waypoint);
    /// Stores the waypoint on the organiser, unless its name answers to another entry there, which it would replace.
    void Store(TCvnWP& waypoint);
    /// Stores those that the organiser lacks and has not refused before, in one update; tells the user of those it
    /// refuses.
    void SendMissing(const std::vector<TCvnWP*>& waypoints);
    void Withdraw(TCvnWP& waypoint);
    void OpenBatch();
    /// The names of the folder's waypoints that the organiser had when its list was last read whole, kept from run to
    /// run, case-folded; none when that was another data folder.
    QSet<QString> KnownNames() const;
    void RememberKnown(const TFolder& folder) const;

    TWaypointLibrary& library_;
    TPalmLib& palm_;
    /// The folder's waypoints, with the names the organiser keeps them under.
    std::unordered_map<const TCvnWP*, QString> sent_;
    /// The folder's waypoints that the organiser refused for their names, not offered again until they change.
    std::unordered_set<const TCvnWP*> refused_;
    /// Why the waypoints refused during the library's update were refused, told at its end.
    std::unordered_map<const TCvnWP*, QString> refusals_;
    bool syncing_ = false;
    bool started_ = false;
    bool batchOpen_ = false;
};

/// The route library's top-level folder "Palm" mirrors the organiser's routes, their points linked to the waypoints
/// of the waypoint library's folder "Palm". Once `Start` has run, routes added to the folder, changed, renamed, moved
/// in or out of it or deleted there reach the Palm library, and the folder follows the waypoint mirror's every sync.
class TPalmRouteMirror : public QObject {
    Q_OBJECT
public:
    TPalmRouteMirror(TRouteLibrary& library, TPalmWaypointMirror& waypoints, TPalmLib& palm, QObject* parent = nullptr);

    TFolder* HandheldFolder() const;
    bool IsHandheldFolder(const TFolder* folder) const;

    /// Creates the folder when missing; adds, rebuilds and removes its routes to match the organiser's.
    void SyncPalmRoutes();
    void Start();

private:
    void Rebuild(TCvnRoute& route, int palmIndex);
    void Send(TCvnRoute& route);
    void Withdraw(TCvnRoute& route);
    void Moved(TCvnRoute& route);
    bool InFolder(TCvnRoute& route) const;

    TRouteLibrary& library_;
    TPalmWaypointMirror& waypoints_;
    TPalmLib& palm_;
    /// The folder's routes, with the names the organiser keeps them under.
    std::unordered_map<const TCvnRoute*, QString> sent_;
    bool syncing_ = false;
    bool started_ = false;
};

/// The track library's top-level folder "Palm" mirrors the organiser's tracks. The organiser keeps one track: a track
/// added to the folder, changed there or moved into it replaces the organiser's, and the next sync drops the others.
class TPalmTrackMirror : public QObject {
    Q_OBJECT
public:
    TPalmTrackMirror(TTrackLibrary& library, TPalmLib& palm, QObject* parent = nullptr);

    TFolder* HandheldFolder() const;
    bool IsHandheldFolder(const TFolder* folder) const;
    /// Whether the track is one of the folder's.
    bool IsInHandheldFolder(const TCvn3Track& track) const;

    /// Creates the folder when missing; adds, refills and removes its tracks to match the organiser's.
    void SyncPalmTracks();
    void Start();
    /// Moves the folder's tracks but `sending` to the library's root folder, before the organiser's one track is
    /// replaced, so that what the organiser recorded is not lost with it.
    void KeepReplacedTracks(const TCvn3Track* sending = nullptr);

private:
    void Send(TCvn3Track& track);
    void Moved(TCvn3Track& track);

    TTrackLibrary& library_;
    TPalmLib& palm_;
    /// The folder's tracks, with the names the organiser keeps them under.
    std::unordered_map<const TCvn3Track*, QString> sent_;
    bool syncing_ = false;
    bool started_ = false;
};
