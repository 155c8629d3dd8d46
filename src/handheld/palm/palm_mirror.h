#pragma once

#include <QObject>

#include <unordered_map>

class TCvnWP;
class TFolder;
class TPalmLib;
class TWaypointLibrary;

/// The waypoint library's top-level folder "Palm" mirrors the organiser's waypoints: `SyncPalmWaypoints` brings the
/// folder in line with the Palm library, and once `Start` has run, what happens to waypoints in the folder is passed
/// on to the Palm library.
class TPalmWaypointMirror : public QObject {
    Q_OBJECT
public:
    static constexpr const char* FolderName = "Palm";

    TPalmWaypointMirror(TWaypointLibrary& library, TPalmLib& palm, QObject* parent = nullptr);

    /// The top-level folder "Palm", or null.
    TFolder* HandheldFolder() const;
    bool IsHandheldFolder(const TFolder* folder) const;
    /// The folder's waypoint of that name, ignoring case.
    TCvnWP* FindHandheldWaypoint(const QString& name) const;

    /// Creates the folder when missing; adds, updates and removes its waypoints to match the organiser's.
    void SyncPalmWaypoints();
    /// Passes changes of the folder on from now, and mirrors again whenever the Palm library changes.
    void Start();

private:
    void Added(TCvnWP& waypoint);
    void Changed(TCvnWP& waypoint);
    void Moved(TCvnWP& waypoint);
    void Removing(TCvnWP& waypoint);
    void Send(TCvnWP& waypoint);
    void Withdraw(TCvnWP& waypoint);
    void OpenBatch();

    TWaypointLibrary& library_;
    TPalmLib& palm_;
    /// The folder's waypoints, with the names the organiser keeps them under.
    std::unordered_map<const TCvnWP*, QString> sent_;
    bool syncing_ = false;
    bool started_ = false;
    bool batchOpen_ = false;
};
