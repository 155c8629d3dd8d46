/*
 * Keeps the user's tracks as a tree of folders in step with their files, and tends one active
 * track that receives live fixes and one picked point. Files come in and go out through
 * `storage_`, which calls back into `ReadTrack` and `WriteTrack`. The tree's signals lead to
 * `TrackAdded` and `TrackRemoving`, which tie and untie the signals of each track; its later
 * changes run through `TrackChanged` to the tree and the observers. `active_` and `picked_` are
 * plain pointers into the tree, so both have to be let go while a track is being removed.
 */
#include "libraries/tracks/track_library.h"

#include <QBuffer>
#include <QFile>
#include <QTimer>

#include "core/geo/great_circle.h"
#include "core/objects/observers.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "libraries/line_defaults.h"
#include "platform/byte_stream.h"
#include "platform/format.h"

namespace {

constexpr const char* RootPath = "\\Tracks";
// Pads to three digits: number 7 makes "Walk (007)". Folders get two digits.
constexpr const char* TrackNumbering = "%s (%3.3d)";
constexpr const char* FolderNumbering = "%s (%2.2d)";

const TSetting<QString> ActiveTrackPath{"Track", "Active", "\\Tracks\\Default"};

/// The number of points that the header of a track file promises: after the magic and the header's length.
int DeclaredPointCount(const QString& path) {
    // The count is the last four of these 16 bytes, hence the skip of 12. A file that cannot be
    // opened or is shorter gives 0, and so never counts as cut short.
    constexpr qint64 CountEnd = 16;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray start = file.read(CountEnd);
    return start.size() == CountEnd ? ByteReader(start).Skip(CountEnd - 4).I32() : 0;
}

/// `cutShort` hears of a file that holds fewer points than it promises, before the track is added; it throws to refuse
/// the file.
std::shared_ptr<TCvn3Track> ReadTrack(const QString& name, const QString& path,
                                      const std::function<void(const QString& path, int read)>& cutShort) {
    auto track = std::make_shared<TCvn3Track>();
    bool legacy = false;
    try {
        track->LoadFromFile(path);
    } catch (const ECorvane&) {
        // If this throws as well, its error is the one the caller gets. If it reads nothing, the
        // bare `throw` below passes on the first error, that of the plain format.
        track->LoadLegacyFile(path);
        if (track->Count() == 0) throw;
        legacy = true;
    }
    // Only the plain format has this header. A file that promises 500 points and yields 320 calls
    // `cutShort` with 320.
    if (!legacy && track->Count() < DeclaredPointCount(path)) cutShort(path, track->Count());
    track->Name = name;
    return track;
}

// Writes to memory, because the storage wants the bytes; `SaveToFile` would replace a file and
// make a backup by itself.
QByteArray WriteTrack(const TCvn3Track& track) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    track.SaveToStream(buffer);
    return buffer.data();
}

TItemFiles TrackFiles(TTrackLibrary& library, std::function<void(const QString& path, int read)> cutShort) {
    return {.Extension = ".TRK",
            .BackupExtension = ".~RK",
            .InterruptedExtension = ".TBK",
            .CannotCreateDirectory = Translate("G05130", "Cannot create track directory"),
            .NotSaved = Translate("Track.NotSaved", "The tracks could not be saved."),
            .Read = [&library, cutShort](TFolder& folder, const QString& name, const QString& path) -> TItemId {
                // Goes to `Add` and not to `AddTrack`, so no number is put on the file's name
                // here.
                return &library.Add(folder, ReadTrack(name, path, cutShort));
            },
            .Write = [](TItemId track) { return WriteTrack(TTrackLibrary::ItemOf(track)); },
            .IsModified = [](TItemId track) { return TTrackLibrary::ItemOf(track).Modified(); }};
}

// Compares with tolerances: altitudes 100.0 and 100.05 are alike, 100.0 and 100.2 are not. A
// difference of 1e-6 degrees of latitude is about 0.1 m on the ground.
bool ArePointsAlike(const TCvnTrackPoint& a, const TCvnTrackPoint& b) {
    const auto close = [](float first, float second) { return std::abs(first - second) <= 0.1F; };
    const auto samePlace = [](double first, double second) { return std::abs(first - second) <= 1e-6; };
    return a.Flags == b.Flags && close(a.Altitude, b.Altitude) && close(a.LegDistance, b.LegDistance) &&
           close(a.Speed, b.Speed) && close(a.Course, b.Course) &&
           samePlace(a.Location.Latitude, b.Location.Latitude) && samePlace(a.Location.Longitude, b.Location.Longitude);
}

// The least distance has the first word: a fix that is too near is dropped however long ago the
// last one was. Beyond it, either the greatest distance or the interval suffices. With limits of 5
// m, 100 m and 10 s, a fix 3 m away is refused, one 120 m away is due at once, and one 50 m away
// is due after 10 s. A negative greatest distance switches that test off; a negative interval
// makes each fix beyond the least distance due.
bool IsDueForLog(const TCvnTrackPoint& last, const TCvnTrackPoint& fix) {
    const double distance = SolveGeodesic(last.Location, fix.Location).Distance;
    if (distance < TrackDefaults::MinDistance.Get()) return false;
    const double maxDistance = TrackDefaults::MaxDistance.Get();
    const int interval = TrackDefaults::Interval.Get();
    // Times are in days, so their difference in seconds may come out just under a whole number;
    // rounding keeps 9.9999 s from missing an interval of 10.
    return (maxDistance >= 0 && distance >= maxDistance) || interval < 0 ||
           std::nearbyint((fix.Time - last.Time) * SecondsPerDay) >= interval;
}

struct TNearestSearch {
    TLatLong Position;
    std::optional<TTrackPick> Best = {};
    double Distance = std::numeric_limits<double>::infinity();

    /// Sub-folders come before the folder's own tracks.
    void Visit(const TFolder& folder) {
        for (const auto& child : folder.Children()) Visit(*child);
        // Passing over hidden tracks here is what moves the pick elsewhere once its track has been
        // hidden.
        for (TCvn3Track* track : TTrackLibrary::ItemsOf(folder)) {
            if (!track->Hidden()) Visit(*track);
        }
    }

    void Visit(TCvn3Track& track) {
        constexpr double LeastMetresPerDegree = 110'000;
        for (int index = 0; index < track.Count(); ++index) {
            const TLatLong& location = track.Points()[index].Location;
            // A cheap test that spares the geodesic: the way to a point is never shorter than its
            // difference in latitude. With a best of 500 m, a point 0.01 degrees further north is
            // at least 1,100 m away and is skipped. The constant must stay below the true length
            // of a degree, or near points would be lost.
            if (std::abs(location.Latitude - Position.Latitude) * LeastMetresPerDegree > Distance) continue;
            // Of points equally near, the first one visited stays.
            if (const double distance = SolveGeodesic(location, Position).Distance; distance < Distance) {
                Distance = distance;
                Best = {&track, index};
            }
        }
    }
};

}  // namespace

// The callback given to `TrackFiles` ends in `NoteCutShort`, which uses `storage_` itself, so it
// must not run before `storage_` is complete.
TTrackLibrary::TTrackLibrary()
    : TItemTree([](const TCvn3Track& track) { return track.Name; },
                [](TCvn3Track& track, const QString& name) { track.Name = name; }),
      storage_(*this, RootPath,
               TrackFiles(*this, [this](const QString& path, int read) { NoteCutShort(path, read); })) {
    SelectRootFolder();
    On(&TFolderTree::ItemAdded, this, [this](TCvn3Track& track) { TrackAdded(track); });
    On(&TFolderTree::ItemRemoving, this, [this](TCvn3Track& track) { TrackRemoving(track); });
    // The active track is remembered by its path, which a new name or another folder makes out of
    // date.
    for (const auto signal : {&TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
        On(signal, this, [this](TCvn3Track& track) {
            if (&track == active_) RememberActiveTrack();
        });
    }
    // Renaming or moving a folder changes the path of the active track without any change to the
    // track itself.
    connect(this, &TFolderTree::FoldersChanged, this, [this] {
        if (active_) RememberActiveTrack();
    });
}

TFolder& TTrackLibrary::RootFolder() {
    return FolderOfPath(RootPath);
}

// The handlers hold the track by reference, so they must be gone before it is; `TrackRemoving`
// sees to that.
void TTrackLibrary::TrackAdded(TCvn3Track& track) {
    connect(&track, &TCvnBaseLine::OnChange, this, [this, &track] { TrackChanged(track); });
    connect(&track, &TCvnBaseLine::OnStyleChange, this, [this, &track] { TrackChanged(track); });
    TrackObservers().Notify(&track, TrackEvent::Added);
}

void TTrackLibrary::TrackRemoving(TCvn3Track& track) {
    // Comes first, so that nothing done below can return as `TrackChanged` for a track that is
    // leaving.
    track.disconnect(this);
    // This also sets the stored path back to the default.
    if (&track == active_) SetActiveTrack(nullptr);
    if (picked_ && picked_->Track == &track) PickAgainLater();
    TrackObservers().Notify(&track, TrackEvent::Removed);
}

void TTrackLibrary::TrackChanged(TCvn3Track& track) {
    NotifyItemChanged(&track);
    // `Picked` is empty when the index is past the end or now holds another point.
    if (picked_ && picked_->Track == &track && (track.Hidden() || !Picked())) PickAgainLater();
    TrackObservers().Notify(&track, TrackEvent::Changed);
}

QStringList TTrackLibrary::LoadTrackLibrary(const QString& directory) {
    return storage_.Load(directory);
}

QStringList TTrackLibrary::ImportTrackLibrary(const QString& directory) {
    return storage_.Import(directory);
}

// Runs while the file is being read, before its track is in the library and could be written back.
void TTrackLibrary::NoteCutShort(const QString& path, int read) {
    QString notice =
        Format(Translate("Track.CutShort",
                         "The track file %s is damaged (cut short): the %d points that could be read of it "
                         "are in the library."),
               path, read);
    // The library writes a changed track back to its own file, shorter; a file imported from elsewhere stays as it is.
    if (!storage_.Importing()) {
        // Where no copy can be made (a folder that cannot be written, a full disk), the points read stay all the
        // same, and the user is told that the file is the only whole copy.
        try {
            // The copy is made while the sentence is being put together, so a failure leaves
            // `notice` with its first sentence only and the handler adds the other ending.
            notice += ' ' + Format(Translate("Track.Kept", "A copy of it is kept as %s."), KeepCopyAside(path));
        } catch (const ECorvane& error) {
            notice +=
                ' ' + Format(Translate("Track.NotKept", "No copy of it could be kept aside: %s"), error.Message());
        }
    }
    storage_.NoteCutShort(notice);
}

void TTrackLibrary::SaveTrackLibrary(const QString& directory) {
    // With a read-only library nothing is written, and the caller is not told.
    if (!GetAppProfile().IsReadOnlyLibrary()) storage_.Save(directory);
}

TDirectoryStorage::TMoveReport TTrackLibrary::MoveTrackLibrary(const QString& from, const QString& to) {
    return storage_.MoveTo(from, to);
}

// Clears `active_` directly, because `SetActiveTrack(nullptr)` would store the default path. With
// it null, neither `TrackRemoving` nor the `FoldersChanged` handler touches the setting while the
// folder is emptied.
void TTrackLibrary::ClearLibrary() {
    // The stored path stays, for the library that comes next.
    active_ = nullptr;
    storage_.Forget();
    const TTreeUpdate update(*this);
    EmptyFolder(RootFolder());
    SelectRootFolder();
}

TCvn3Track& TTrackLibrary::AddTrack(TFolder& folder, std::shared_ptr<TCvn3Track> track) {
    // Trimming only decides whether the name is empty; a name that is kept keeps its spaces.
    const QString wanted = track->Name.trimmed().isEmpty() ? Translate("G05140", "New Track") : track->Name;
    track->Name = UniqueItemName(folder, wanted, TrackNumbering);
    return Add(folder, std::move(track));
}

TCvn3Track& TTrackLibrary::AddNamedTrack(TFolder& folder, const QString& name) {
    auto track = std::make_shared<TCvn3Track>();
    track->Name = name;
    return AddTrack(folder, std::move(track));
}

TCvn3Track& TTrackLibrary::NewTrackInSelectedFolder(const QString& name) {
    return AddNamedTrack(*CurrentFolder(), name);
}

TCvn3Track& TTrackLibrary::NewTrackInFolderPath(const QString& name, const QString& folderPath) {
    // True for an empty path and for one made of backslashes alone, neither of which names a
    // folder.
    if (folderPath.count('\\') == folderPath.size()) throw ECorvane("Track path not found");
    SetCurrentFolder(FolderOfPath(folderPath));
    return NewTrackInSelectedFolder(name);
}

TCvn3Track* TTrackLibrary::FindTrackInFolder(const TFolder* folder, const QString& name) const {
    return folder ? FindItem(*folder, name) : nullptr;
}

// Two tracks without points count as the same.
bool TTrackLibrary::ContainsTrack(const TCvnBaseTrack& track, TFolder* folder, bool deep) {
    const auto tracks = deep ? AllItems(folder ? folder : &RootFolder()) : ItemsOf(folder ? *folder : *CurrentFolder());
    return std::ranges::any_of(tracks, [&track](const TCvn3Track* other) {
        return std::ranges::equal(track.Points(), other->Points(), ArePointsAlike);
    });
}

std::vector<TCvn3Track*> TTrackLibrary::CollectTracksInRect(const TLatLongBox& area, TFolder* folder) const {
    std::vector<TCvn3Track*> tracks = AllItems(folder);
    // A track without points has no bounds and is in no area.
    std::erase_if(tracks, [&area](const TCvn3Track* track) {
        return !track->Bounds() || !LatLongBoxesIntersect(*track->Bounds(), area);
    });
    return tracks;
}

void TTrackLibrary::DeleteTrack(TCvn3Track* track) {
    if (FolderOf(track)) RemoveItem(track);
}

void TTrackLibrary::RenameTrack(TCvn3Track& track, const QString& name) {
    const TFolder* folder = FolderOf(&track);
    if (!folder || name.trimmed().isEmpty()) return;
    QString free = name;
    // The number is put on the wanted name, not on the previous try: "Walk", "Walk (001)", "Walk
    // (002)". The track's own name counts as free, so "Walk (001)" asked to become "Walk" while
    // another track has that name stays as it is.
    for (int number = 1; FindItem(*folder, free) && FindItem(*folder, free) != &track; ++number) {
        free = Format(TrackNumbering, name, number);
    }
    RenameItem(&track, free);
}

void TTrackLibrary::MoveTrack(TCvn3Track& track, TFolder& folder) {
    // Without this the track would meet its own name in the folder and be numbered.
    if (FolderOf(&track) == &folder) return;
    const TTreeUpdate update(*this);
    // Renamed before the move, so that the folder does not hold two tracks of one name in between.
    if (FindItem(folder, track.Name)) RenameItem(&track, UniqueItemName(folder, track.Name, TrackNumbering));
    MoveItem(&track, folder);
}

TFolder& TTrackLibrary::AddSubFolder(TFolder& parent) {
    return AddNewFolder(parent, FolderNumbering);
}

void TTrackLibrary::DeleteFolder(TFolder& folder) {
    if (!folder.Parent()) throw ECorvane(Translate("G01870", "Cannot delete root folder"));
    RemoveFolder(folder);
}

void TTrackLibrary::SetActiveTrack(TCvn3Track* track) {
    // Exchanged before anyone is notified, so that listeners already find the new track in
    // `ActiveTrack`.
    TCvn3Track* previous = std::exchange(active_, track);
    RememberActiveTrack();
    if (previous) NotifyItemChanged(previous);
    if (track) NotifyItemChanged(track);
}

void TTrackLibrary::RememberActiveTrack() const {
    ActiveTrackPath.Set(active_ ? PathOf(active_) : ActiveTrackPath.Default);
}

void TTrackLibrary::SetActiveTrackPath(const QString& path) {
    // A track's name may hold backslashes too.
    for (TCvn3Track* track : AllItems()) {
        if (PathOf(track).compare(path, Qt::CaseInsensitive) == 0) return SetActiveTrack(track);
    }
    // `\Tracks\Walks\Monday` splits into the folder `\Tracks\Walks` and the name "Monday". A path
    // without a folder, such as "Monday" or `\Monday`, or one that ends in a backslash, leaves no
    // track active.
    const qsizetype split = path.lastIndexOf('\\');
    const QString name = path.mid(split + 1);
    if (split <= 0 || name.isEmpty()) return SetActiveTrack(nullptr);
    TFolder& folder = FolderOfPath(path.left(split));
    TCvn3Track* track = FindItem(folder, name);
    SetActiveTrack(track ? track : &AddNamedTrack(folder, name));
}

void TTrackLibrary::RestoreActiveTrack() {
    // Only what lies below the root is saved, so the log must not go elsewhere.
    const QString path = ActiveTrackPath.Get();
    // The backslash belongs to the test: `\Tracks2\Log` would pass without it.
    SetActiveTrackPath(path.startsWith(QString(RootPath) + '\\', Qt::CaseInsensitive) ? path : ActiveTrackPath.Default);
}

bool TTrackLibrary::AddLiveFix(const TCvnTrackPoint& fix) {
    if (!TrackDefaults::Record.Get()) return false;
    if (!active_) SetActiveTrackPath("\\Tracks\\default");
    // The first fix of an empty track is logged whatever the limits say.
    if (active_->Count() > 0 && !IsDueForLog(active_->Points().back(), fix)) return false;
    active_->Add(fix);
    return true;
}

std::optional<TTrackPick> TTrackLibrary::Picked() const {
    if (!picked_ || picked_->Index >= picked_->Track->Count()) return {};
    const TCvnTrackPoint& point = picked_->Track->Points()[picked_->Index];
    // The index alone is not enough: with point 5 picked, deleting point 2 moves its neighbour to
    // index 5, and the comparison shows it. A changed altitude does not lose the pick.
    return point.Location == pickedPoint_.Location && point.Time == pickedPoint_.Time ? picked_ : std::nullopt;
}

void TTrackLibrary::Pick(const std::optional<TTrackPick>& pick) {
    // The index must be valid here, as the point is read at once.
    if (pick) pickedPoint_ = pick->Track->GetPoint(pick->Index);
    picked_ = pick;
    // A window that lets go of the point as the track changes leaves the new pick to come.
    if (pick) pickAgainDue_ = false;
    emit OnPointPicked();
}

void TTrackLibrary::PickAgainLater() {
    Pick({});
    pickAgainDue_ = pickQuery_.has_value();
    if (!pickAgainDue_) return;
    // Runs from the event loop, after the present change has been dealt with. Several timers may
    // be waiting, but the first one clears the flag and the rest do nothing.
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(pickAgainDue_, false)) PickNearestTrackPoint(*pickQuery_);
    });
}

std::optional<TTrackPick> TTrackLibrary::PickNearestTrackPoint(const TLatLong& position) {
    // Kept even when the search finds nothing, for a later `PickAgainLater`.
    pickQuery_ = position;
    TNearestSearch search{position};
    search.Visit(RootFolder());
    if (search.Best) Pick(search.Best);
    return search.Best;
}

void TTrackLibrary::MovePickedPoint(const TLatLong& position) {
    const auto pick = Picked();
    if (!pick) return;
    TCvn3Track& track = *pick->Track;
    {
        // The track tells of the change once the pick has followed the point, which may have been normalised.
        const TUpdateLock lock(track);
        TCvnTrackPoint point = track.GetPoint(pick->Index);
        point.Location = position;
        track.SetPoint(pick->Index, point);
        pickedPoint_ = track.GetPoint(pick->Index);
    }
    // `Pick` is not called here, so the signal is sent by hand, after the lock has been released
    // and the track has told of its change.
    emit OnPointPicked();
}
