#pragma once

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "handheld/palm/palm_records.h"

class QFileSystemWatcher;
class QLockFile;

/// The desktop side of the Palm organiser's data: a folder with "Waypoints.PWP", "Routes.PRT", "Tracks.PTR" and
/// "Maps.PML", and the map export settings. Other processes share the folder: a lock file in it serialises access,
/// changes are gathered in nested updates and written at the end, and each writer leaves a change note there, on
/// which the others reload.
class TPalmLib : public QObject {
    Q_OBJECT
public:
    /// The folder of the settings, else the common data folder's "Corvane/Palm/Data"; created when missing.
    static QString DefaultDataFolder();
    /// The version of this library's files and protocol, shown when the "Debug" value asks for it.
    static constexpr int Version = 1;
    /// The "Debug" value of the Palm settings: diagnostics wanted.
    static bool DebugWanted();

    /// Reads the four files and the settings; a file that fails to read leaves its list empty and says why in
    /// `ReadProblems`.
    explicit TPalmLib(const QString& dataFolder = DefaultDataFolder(), QObject* parent = nullptr);
    /// Pending changes of an unfinished update are not written.
    ~TPalmLib() override;

    const QString& DataFolder() const { return dataFolder_; }

    // Map export settings, kept under `Software\Corvane\Palm`.
    const QString& UserName() const { return userName_; }
    std::uint8_t SyncMethod() const { return syncMethod_; }
    std::uint8_t Compression() const { return compression_; }
    std::uint8_t PixelFormat() const { return pixelFormat_; }
    bool UpdateAllMaps() const { return updateAllMaps_; }
    void SetUserName(const QString& name);
    void SetSyncMethod(std::uint8_t method);
    void SetCompression(std::uint8_t code);
    void SetPixelFormat(std::uint8_t code);
    void SetUpdateAllMaps(bool update);
    int GetZoomLevelCount() const { return static_cast<int>(zoomLevels_.size()); }
    /// Throws EPalmException outside the list.
    int GetZoomLevel(int index) const;
    const std::vector<int>& ZoomLevels() const { return zoomLevels_; }
    void ClearZoomLevels();
    /// An empty list clears.
    void SetZoomLevels(const std::vector<int>& percents);

    // Updates and locking. The outermost EndUpdate writes the changed files, in the order waypoints, routes, tracks,
    // maps, leaves the change note and emits Changed.
    void BeginUpdate();
    /// Throws EPalmException when a file could not be written; the others are written still.
    void EndUpdate();
    /// Throws EPalmLockTimeout.
    void Lock();
    void Unlock();
    /// Writes all four files, leaves the change note and emits Changed.
    void SaveAll();
    /// Writes the lists whose changes are not yet in their files, as the end of an update does; a list whose write
    /// failed stays changed, to be tried again. Throws EPalmException when one still cannot be written, also when it
    /// failed so before.
    void SaveChanges();
    bool HasUnsavedChanges() const;
    /// Reads the four files and the settings again and emits Changed; a list with a change that could not be written
    /// yet keeps it. Throws ECorvane.
    void Reload();

    int GetWaypointCount() const { return static_cast<int>(waypoints_.size()); }
    int GetRouteCount() const { return static_cast<int>(routes_.size()); }
    int GetTrackCount() const { return static_cast<int>(tracks_.size()); }
    int GetMapCount() const { return static_cast<int>(maps_.size()); }
    /// The records of maps whose file was absent when the list was read; they are written back with it.
    const std::vector<TPalmMapRec>& AbsentMaps() const { return absentMaps_; }
    /// Each throws EPalmException outside the list.
    TPalmWaypoint& GetWaypoint(int index);
    TPalmRoute& GetRoute(int index);
    TPalmTrack& GetTrack(int index);
    TPalmMapRec& GetMap(int index);

    /// By name, ignoring case; null when none.
    TPalmWaypoint* FindWaypoint(const QString& name);
    TPalmRoute* FindRoute(const QString& name);
    TPalmMapRec* FindMap(const QString& name);
    /// -1 when none. Waypoints are looked for by full name first, routes and tracks by name first.
    int IndexOfWaypoint(const QString& name) const;
    int IndexOfRoute(const QString& name) const;
    int IndexOfTrack(const QString& name) const;
    int IndexOfMap(const QString& name) const;

    /// Adds the object, or replaces the entry that answers to its name. A new entry whose name is longer than
    /// eight characters gets a unique short one; a replaced entry keeps its short name. Either way the object
    /// receives the name under which it is stored. Throws EPalmException when no short name is free.
    void AddWaypoint(TPalmWaypoint& waypoint);
    void AddRoute(TPalmRoute& route);
    void AddTrack(TPalmTrack& track);
    /// By name, not shortened; the entry then awaits transfer.
    void AddOrUpdateMap(const TPalmMapRec& map);

    /// Mark the entries deleted; they stay in the files until `Clean`.
    void DeleteWaypoint(const QString& name);
    void DeleteRoute(const QString& name);
    void DeleteTrack(const QString& name);
    void DeleteMap(const QString& name);
    void DeleteAllTracks();

    /// Undelete: the entries await transfer again.
    void MarkWaypointPending(const QString& name);
    void MarkRoutePending(int index);
    void MarkRoutePendingByName(const QString& name);
    void MarkMapPending(const QString& name);

    /// Whether a route that is not deleted lists the waypoint, ignoring case.
    bool IsWaypointInRoute(const QString& name) const;
    void PurgeDeletedTracks();
    void SetMapsChanged() { mapsChanged_ = true; }
    /// Removes the deleted entries of all lists; the others are then in step.
    void Clean();

    QString MakeUniqueWaypointName(const QString& name) const;
    QString MakeUniqueRouteName(const QString& name) const;
    QString MakeUniqueTrackName(const QString& name) const;

    /// Whether the organiser's waypoints, routes or tracks were read whole from their file. A list whose file is
    /// missing, damaged or of a newer version, or that lost a record it could not read, is not known to be complete:
    /// what the library holds beside it must not be taken as gone from the organiser.
    bool WaypointsRead() const { return IsRead(List::Waypoints); }
    bool RoutesRead() const { return IsRead(List::Routes); }
    bool TracksRead() const { return IsRead(List::Tracks); }
    /// A sentence for each of the four files that exists but could not be read, naming it and why.
    QStringList ReadProblems() const;
    /// What the last read of a list's file found.
    struct TReadState {
        bool Whole = false;
        /// The file exists but could not be read at all, or is of a newer version.
        bool Refused = false;
        /// Empty when the file was read whole or is missing.
        QString Problem;
    };

    // The files one by one. A read leaves the list as it was when the file is missing, damaged in its header or of
    // a newer version; records that fail are dropped. A write keeps a copy of a file that lost records before it
    // replaces it, and refuses to replace a file that could not be read at all or is of a newer version; a map
    // entry whose file is absent (on a drive not plugged in) is not listed but is written back. Both throw ECorvane.
    void LoadWaypoints();
    void LoadRoutes();
    void LoadTracks();
    void LoadMaps();
    void SaveWaypoints();
    void SaveRoutes();
    void SaveTracks();
    void SaveMaps();

signals:
    /// After an update that changed anything, `SaveAll` and `Reload`.
    void Changed();

private:
    enum class List { Waypoints, Routes, Tracks, Maps };
    bool IsRead(List list) const { return readState_[static_cast<int>(list)].Whole; }
    /// Runs one list's read and records what it found; rethrows its error.
    void Load(List list, const std::function<TReadState()>& read);
    /// Throws EPalmException when the list's file exists and could not be read.
    void RefuseToReplaceUnread(List list, const QString& path) const;
    /// Writes one list with `save`, unless its file is there and could not be read; the list is then whole.
    void SaveListFile(List list, const char* fileName, const std::function<void()>& save);

    void Announce(List list);
    /// Gives the matching records of one list the status, in one update that tells of the change when any matched.
    template <class Record>
    void MarkWhere(std::vector<Record>& records, List list, TPalmStatus status,
                   const std::function<bool(const Record&)>& matches);
    /// Takes a changed value, stores it with `store` and counts it as a change of the library.
    template <class Value, class Store>
    void ChangeSetting(Value& field, const Value& value, Store store);
    void ReadSettings(bool fromCreation);
    void WriteZoomLevels() const;
    void WriteChanged(bool tellAgain);
    /// Writes the changed lists and, when anything changed, leaves a note for the other copies of the program and tells
    /// this one; then gives up the lock. A write that failed is thrown after that, as EPalmException, unless it failed
    /// as it did the last time and `tellAgain` is false.
    void WriteAndUnlock(bool tellAgain = false);
    void LeaveChangeNote();
    void RemoveOldNotes();
    void CheckChangeNotes();
    bool& ChangedFlag(List list);

    QString dataFolder_;
    std::unique_ptr<QLockFile> lockFile_;
    int lockCount_ = 0;
    int updateCount_ = 0;
    std::vector<TPalmWaypoint> waypoints_;
    std::vector<TPalmMapRec> maps_;
    /// The records of maps whose file is absent, kept to be written back.
    std::vector<TPalmMapRec> absentMaps_;
    std::array<TReadState, 4> readState_;
    std::vector<TPalmRoute> routes_;
    std::vector<TPalmTrack> tracks_;
    bool waypointsChanged_ = false;
    bool mapsChanged_ = false;
    bool routesChanged_ = false;
    bool tracksChanged_ = false;
    bool anythingChanged_ = false;
    /// By list: why its last write failed, as the user was told; empty once it is written.
    std::array<QString, 4> failuresTold_;
    QString userName_;
    std::uint8_t syncMethod_ = 0;
    std::uint8_t compression_ = 1;
    std::uint8_t pixelFormat_ = 1;
    bool updateAllMaps_ = false;
    std::vector<int> zoomLevels_{50, 75, 100};
    /// This library's own note, and what the notes of the others said when last seen.
    QString noteName_;
    QByteArray noteSeen_;
    QFileSystemWatcher* watcher_ = nullptr;
};

/// Brackets changes of a Palm library, also when one of them throws; the first error is the one reported.
class TPalmUpdate {
public:
    explicit TPalmUpdate(TPalmLib& palm) : palm_(palm) { palm_.BeginUpdate(); }
    ~TPalmUpdate() noexcept(false);
    TPalmUpdate(const TPalmUpdate&) = delete;
    TPalmUpdate& operator=(const TPalmUpdate&) = delete;

private:
    TPalmLib& palm_;
};
