#pragma once

#include "libraries/waypoints/waypoint_library.h"

// The program's own waypoint file: a magic, then for each folder its path, a count and its waypoints' records.

/// The file is not one of the program's waypoint files; it may be of another kind with the same extension.
struct ECorvaneWP : ECorvane {
    using ECorvane::ECorvane;
};

struct TWaypointFolderBlock {
    /// `\Waypoints\Trip`; or `.` and `.\Trip`, which are read relative to the current folder.
    QString Path;
    std::vector<TCvnWP*> Waypoints;
};

/// `folder` under the path given, then all below it.
std::vector<TWaypointFolderBlock> FolderBlocks(const TFolder& folder, const QString& path);
QByteArray EncodeWaypointFile(const std::vector<TWaypointFolderBlock>& blocks);
/// The whole library.
QByteArray EncodeWaypointFile(const TWaypointLibrary& library);

/// Numbers a name that is taken, and adds nothing when the folder has the same waypoint under one of those names.
void AddUnlessKnown(TWaypointLibrary& library, TFolder& folder, std::shared_ptr<TCvnWP> waypoint);
/// Adds the waypoints of a file of the program's own that the library does not have yet. When it throws, those before
/// the fault stay.
void OpenWaypointFile(TWaypointLibrary& library, const QString& fileName);

/// Keeps a library in one file from run to run.
class TWaypointStore {
public:
    TWaypointStore(TWaypointLibrary& library, const QString& fileName) : library_(library), fileName_(fileName) {}

    /// A missing file is an empty library. One that cannot be read to its end is copied aside, and the error that is
    /// thrown says where to.
    void Load();
    /// Does nothing before `Load`. Throws when the file could not be written, also when a copy beside it could; that
    /// copy never replaces one that an earlier run left, and the error names it.
    void Save();
    /// What a move did beside writing the new file.
    struct TMoveReport {
        /// The copy kept aside of the file that the new place held, whose waypoints joined the library since the old
        /// place could not be saved; empty when nothing joined.
        QString Kept;
        /// Why the old file does not hold the library as it was moved: the error of the save there. Empty when it does.
        QString OldNotSaved;
    };
    /// Keeps the library in `fileName` from now on, after saving what was not saved yet where it was. A file there
    /// already is the library from then on: the library is emptied and reads it, and neither file is written, so that
    /// the user can switch between two folders. Where the save fails, as it does on a card that was pulled, the library
    /// goes to the new place all the same, joined with what a file there holds (a copy of which is kept aside), and
    /// the report says why. Without a file there, the library is written there. Throws, having changed nothing in the
    /// library or in either file, when the folder or the joined file cannot be written or the file there cannot be
    /// read.
    TMoveReport MoveTo(const QString& fileName);

private:
    QString SetAside();
    void SwitchTo(const QByteArray& others);
    void JoinInto(const QString& fileName, const QByteArray& joined, const QByteArray& others, TMoveReport& report);

    TWaypointLibrary& library_;
    QString fileName_;
    bool loaded_ = false;
    /// The file is unreadable and no copy of it could be made.
    bool mustKeepFile_ = false;
    /// The copy that a save of this run wrote when the file itself could not be; later saves write over it.
    QString copy_;
};
