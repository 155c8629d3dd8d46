#pragma once

#include "libraries/storage/directory_storage.h"
#include "libraries/tracks/track.h"

/// One point of a library track.
struct TTrackPick {
    TCvn3Track* Track = nullptr;
    int Index = 0;
};

/// The user's tracks, below the folder `\Tracks`. It needs no window: a change to a track reaches the list, the map and
/// `TrackObservers` by itself. Names are unique within a folder.
class TTrackLibrary : public TItemTree<TCvn3Track> {
    Q_OBJECT
public:
    TTrackLibrary();

    TFolder& RootFolder();
    void SelectRootFolder() { SetCurrentFolder(RootFolder()); }

    /// Adds what the directory holds, and gives the files that could not be read; those are left as they are.
    QStringList LoadTrackLibrary(const QString& directory);
    /// Adds another library's tracks; one whose name a folder has already comes in numbered.
    QStringList ImportTrackLibrary(const QString& directory);
    /// What the last load or import did with each file that it found cut short, a sentence or two a file for the user.
    const QStringList& CutShortFiles() const { return storage_.CutShortFiles(); }
    void SaveTrackLibrary(const QString& directory);
    /// Keeps the library in `to` from now on; see `TDirectoryStorage::MoveTo`.
    TDirectoryStorage::TMoveReport MoveTrackLibrary(const QString& from, const QString& to);
    /// Empties `\Tracks` for another load; its files stay.
    void ClearLibrary();

    // New tracks. A name that is taken gets a number, and an empty one becomes "New Track".

    /// Takes a track that was filled elsewhere, under its `Name`.
    TCvn3Track& AddTrack(TFolder& folder, std::shared_ptr<TCvn3Track> track);
    TCvn3Track& AddNamedTrack(TFolder& folder, const QString& name);
    TCvn3Track& NewTrackInSelectedFolder(const QString& name = {});
    /// Creates the folder when it is missing, and makes it the current one.
    TCvn3Track& NewTrackInFolderPath(const QString& name, const QString& folderPath);

    TCvn3Track* FindTrackInFolder(const TFolder* folder, const QString& name) const;
    /// Whether a track with the same points is in the folder (the current one when null) or, when `deep`, in or below
    /// it (the root when null). Times are not compared.
    bool ContainsTrack(const TCvnBaseTrack& track, TFolder* folder, bool deep);
    /// Hidden ones too; from every folder when none is given.
    std::vector<TCvn3Track*> CollectTracksInRect(const TLatLongBox& area, TFolder* folder = nullptr) const;

    /// A track that is not in the library is left alone.
    void DeleteTrack(TCvn3Track* track);
    /// Numbers a name that is taken.
    void RenameTrack(TCvn3Track& track, const QString& name);
    /// Numbers its name when the folder has a track of that name.
    void MoveTrack(TCvn3Track& track, TFolder& folder);
    /// Adds "New Folder", made unique.
    TFolder& AddSubFolder(TFolder& parent);
    /// With all that it holds. Throws for a top-level folder.
    void DeleteFolder(TFolder& folder);

    // The track log

    TCvn3Track* ActiveTrack() const { return active_; }
    /// Remembered for the next run, through renaming and moving.
    void SetActiveTrack(TCvn3Track* track);
    /// Such as `\Tracks\Default`; the track is created when it is missing.
    void SetActiveTrackPath(const QString& path);
    /// Activates the track that was active last.
    void RestoreActiveTrack();
    /// Logs the fix when recording is on and the limits of `TrackDefaults` call for it; true when it was logged.
    bool AddLiveFix(const TCvnTrackPoint& fix);

    // The point that is being edited on the map

    /// Nothing when none was picked, or when it has since gone.
    std::optional<TTrackPick> Picked() const;
    void Pick(const std::optional<TTrackPick>& pick);
    /// Among the tracks that are shown; without any, the earlier pick stays and nothing is given. The position is
    /// kept: when the picked track is hidden or removed, or its picked point changes, the pick goes to the point
    /// nearest to it that is still shown, or, without any, is dropped.
    std::optional<TTrackPick> PickNearestTrackPoint(const TLatLong& position);
    /// The position last given to `PickNearestTrackPoint`.
    const std::optional<TLatLong>& PickQuery() const { return pickQuery_; }
    void MovePickedPoint(const TLatLong& position);

signals:
    void OnPointPicked();

private:
    void TrackAdded(TCvn3Track& track);
    void TrackRemoving(TCvn3Track& track);
    void TrackChanged(TCvn3Track& track);
    void RememberActiveTrack() const;
    void NoteCutShort(const QString& path, int read);
    /// Drops the pick at once and picks again at `PickQuery` once the change is complete, so that a track on its way
    /// out is passed over and a run of changes costs one search.
    void PickAgainLater();

    TDirectoryStorage storage_;
    TCvn3Track* active_ = nullptr;
    std::optional<TTrackPick> picked_;
    /// Tells whether the picked index still means the same point.
    TCvnTrackPoint pickedPoint_;
    std::optional<TLatLong> pickQuery_;
    /// Cleared by a point picked meanwhile.
    bool pickAgainDue_ = false;
};
