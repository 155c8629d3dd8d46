#include "handheld/palm/palm_mirror.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "handheld/palm/palm_library.h"
#include "handheld/palm/palm_transfer.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/settings.h"

namespace {

void Apply(TCvnWP& waypoint, const TPalmWaypoint& palm) {
    waypoint.SetComment(palm.Comment);
    waypoint.Description = palm.Description;
    waypoint.SetLocation(palm.GetLatLon());
    waypoint.Altitude = palm.Altitude / 10.0;
    waypoint.Time = HandheldTime(palm.Time);
    waypoint.SetProximity(palm.Proximity);
}

/// Runs a change and restores the flag, whatever happens.
class TFlag {
public:
    explicit TFlag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~TFlag() { flag_ = old_; }
    TFlag(const TFlag&) = delete;
    TFlag& operator=(const TFlag&) = delete;

private:
    bool& flag_;
    bool old_;
};

/// What a mirror remembers from run to run of one kind of the organiser's entries.
Settings MirrorSettings(const char* kind) {
    return Settings("Software\\Corvane\\Palm").Sub("Mirror").Sub(kind);
}

/// How one kind of the organiser's entries comes into its folder of the library.
template <class Item, class Entry>
struct TOrganiserList {
    /// Names what the mirror remembers of this kind.
    const char* Kind = "";
    int Count = 0;
    std::function<const Entry&(int index)> EntryAt;
    /// Brings the entry into the item found under its name, or into one made in the folder when none is found, and
    /// returns the item.
    std::function<Item*(Item* found, const Entry& entry, int index, TFolder& folder)> Take;
    /// Whether the organiser's list was read whole, so that what it lacks is known to be gone.
    std::function<bool()> ReadWhole;
    /// Deletes from the library those that the organiser had and has no more.
    std::function<void(const std::vector<Item*>& gone)> Remove;
    /// Offers the organiser those of the folder that it never had.
    std::function<void(const std::vector<Item*>& missing)> SendMissing;
};

/// The case-folded names of the folder's items that the organiser had when its list was last read whole, kept from run
/// to run; none when that was another data folder.
QSet<QString> KnownNames(const TPalmLib& palm, const char* kind) {
    const Settings settings = MirrorSettings(kind);
    if (settings.ReadString("Folder") != palm.DataFolder()) return {};
    const QStringList names = settings.ReadString("Names").split('\n', Qt::SkipEmptyParts);
    return {names.begin(), names.end()};
}

template <class Item>
void RememberKnown(const TPalmLib& palm, const char* kind, const TItemTree<Item>& library, const TFolder& folder,
                   const std::unordered_map<const Item*, QString>& sent) {
    QStringList names;
    for (const Item* item : TItemTree<Item>::ItemsOf(folder)) {
        if (sent.contains(item)) names << library.NameOf(item).toCaseFolded();
    }
    const Settings settings = MirrorSettings(kind);
    settings.WriteString("Folder", palm.DataFolder());
    settings.WriteString("Names", names.join('\n'));
}

/// Puts the folder in step with the organiser's list: what it holds comes into the folder, what it had and lacks now
/// leaves, and what it never had is offered to it. `sent` gives each item of the folder the name that the organiser
/// keeps it under.
template <class Item, class Entry>
void SyncFromOrganiser(const TPalmLib& palm, TItemTree<Item>& library, TFolder& folder,
                       std::unordered_map<const Item*, QString>& sent, const TOrganiserList<Item, Entry>& list) {
    const std::vector<Item*> items = TItemTree<Item>::ItemsOf(folder);
    const auto ownName = [&](const Item* item) { return library.NameOf(item).toCaseFolded(); };
    // Known to be on the organiser: what a sync found there before, in this run or an earlier one.
    QSet<QString> known = KnownNames(palm, list.Kind);
    for (const Item* item : items) {
        if (sent.contains(item)) known.insert(ownName(item));
    }
    // The items by the case-folded name that the organiser keeps each under, those it was sent as first; the others
    // by their own. A namesake of one of them is another item, which the organiser cannot keep beside it: it is left
    // out, so that it is neither matched nor taken for gone.
    QHash<QString, Item*> bySent, byOwn;
    for (Item* item : items) {
        const auto old = sent.find(item);
        if (old != sent.end() && !bySent.contains(old->second.toCaseFolded())) {
            bySent.insert(old->second.toCaseFolded(), item);
        }
    }
    for (Item* item : items) {
        const QString key = ownName(item);
        if (!sent.contains(item) && !bySent.contains(key) && !byOwn.contains(key)) byOwn.insert(key, item);
    }
    sent.clear();
    for (int i = 0; i < list.Count; ++i) {
        const Entry& entry = list.EntryAt(i);
        if (entry.Status == TPalmStatus::Deleted) {
            // Deleted there, so it was there: the item that it was sent as goes.
            known.insert((entry.FullName.isEmpty() ? entry.Name : entry.FullName).toCaseFolded());
            continue;
        }
        // A name too long for the organiser is kept there shortened, beside the whole one.
        const QString stored = entry.Name, name = stored.toCaseFolded(), full = entry.FullName.toCaseFolded();
        Item* item = bySent.take(name);
        if (!item && !full.isEmpty() && full != name) item = byOwn.take(full);
        if (!item) item = byOwn.take(name);
        sent[list.Take(item, entry, i, folder)] = stored;
    }
    // Of a list that could not be read whole, nothing is known to be gone; and once it is read whole again, what the
    // folder holds beside it is not known to have been there.
    if (!list.ReadWhole()) {
        MirrorSettings(list.Kind).DeleteKey();
        return;
    }
    // What is left and was on the organiser has gone from it; what never was is offered. Namesakes stay as they are.
    std::vector<Item*> gone, missing;
    const QList<Item*> unmatched = bySent.values() + byOwn.values();
    for (Item* item : items) {
        if (unmatched.contains(item)) (known.contains(ownName(item)) ? gone : missing).push_back(item);
    }
    list.Remove(gone);
    list.SendMissing(missing);
    RememberKnown(palm, list.Kind, library, folder, sent);
}

/// Stores each item with `store`, but those refused before; those refused now are remembered, and why is given.
template <class Item>
QStringList SendEach(const std::vector<Item*>& items, std::unordered_set<const Item*>& refused,
                     const std::function<void(Item&)>& store) {
    QStringList messages;
    for (Item* item : items) {
        if (refused.contains(item)) continue;
        try {
            store(*item);
        } catch (const ECorvane& error) {
            refused.insert(item);
            messages << error.Message();
        }
    }
    return messages;
}

bool IsTopFolderNamed(const TFolder* folder, const char* name) {
    return folder && !folder->Parent() && folder->Name().compare(name, Qt::CaseInsensitive) == 0;
}

TFolder* FindTopFolder(const TFolderTree& tree, const char* name) {
    for (const auto& folder : tree.TopFolders()) {
        if (IsTopFolderNamed(folder.get(), name)) return folder.get();
    }
    return nullptr;
}

/// The organiser's folder, made when the library has none.
TFolder& TopFolderMade(TFolderTree& tree, const char* name) {
    TFolder* folder = FindTopFolder(tree, name);
    return folder ? *folder : tree.FolderOfPath(name);
}

/// Stores again, as in step with the library, an entry that the library has just taken from the organiser.
template <class Entry>
void Settle(TPalmLib& palm, const Entry& entry, void (TPalmLib::*store)(Entry&)) {
    Entry settled = entry;
    settled.Status = TPalmStatus::InStep;
    (palm.*store)(settled);
}

/// The organiser's point: degrees x 10^7, metres, km/h and degrees x 10, seconds since 1970 counted unsigned.
TCvnTrackPoint TrackPointOf(const TPalmTrackPoint& palm) {
    TCvnTrackPoint point;
    point.Flags = palm.Flags;
    point.RecordSize = 48;
    point.Altitude = static_cast<float>(palm.Altitude / 10.0);
    point.Speed = static_cast<float>(palm.Speed / 10.0);
    point.Course = static_cast<float>(palm.Course / 10.0);
    point.Location = {palm.Latitude / PalmDegreeScale, palm.Longitude / PalmDegreeScale};
    point.Time = FromUnixSeconds(static_cast<std::uint32_t>(palm.Time));
    return point;
}

}  // namespace

TDateTime HandheldTime(std::int32_t stored) {
    // The organiser's seconds count unsigned; with the top bit set they run from its own epoch.
    const auto seconds = static_cast<std::uint32_t>(stored);
    const TDateTime start = seconds > 2147483647u ? ToDateTime(QDate(1903, 12, 31), QTime(12, 0)) : UnixEpoch;
    return LocalTimeToUtc(start + seconds / SecondsPerDay);
}

TPalmWaypointMirror::TPalmWaypointMirror(TWaypointLibrary& library, TPalmLib& palm, QObject* parent)
    : QObject(parent), library_(library), palm_(palm) {}

TPalmWaypointMirror::~TPalmWaypointMirror() {
    if (started_) library_.CheckDelete = {};
}

TFolder* TPalmWaypointMirror::HandheldFolder() const {
    return FindTopFolder(library_, FolderName);
}

bool TPalmWaypointMirror::IsHandheldFolder(const TFolder* folder) const {
    return IsTopFolderNamed(folder, FolderName);
}

TCvnWP* TPalmWaypointMirror::FindHandheldWaypoint(const QString& name) const {
    const TFolder* folder = HandheldFolder();
    return folder ? library_.FindItem(*folder, name) : nullptr;
}

void TPalmWaypointMirror::SyncPalmWaypoints() {
    if (syncing_) return;
    const TFlag syncing(syncing_);
    SyncFolder();
    // While the flag stands, so that what the routes hand to the organiser does not start another sync here.
    emit Synced();
}

void TPalmWaypointMirror::SyncFolder() {
    TFolder& folder = TopFolderMade(library_, FolderName);
    const TTreeUpdate update(library_);
    SyncFromOrganiser<TCvnWP, TPalmWaypoint>(
        palm_, library_, folder, sent_,
        {.Kind = "Waypoints",
         .Count = palm_.GetWaypointCount(),
         .EntryAt = [this](int index) -> const TPalmWaypoint& { return palm_.GetWaypoint(index); },
         .Take =
             [this](TCvnWP* waypoint, const TPalmWaypoint& palm, int, TFolder& folder) {
                 if (!waypoint) {
                     waypoint = &library_.AddWaypoint(&folder, palm.Name, palm.GetLatLon());
                     Apply(*waypoint, palm);
                 } else if (palm.Status == TPalmStatus::ChangedOnHandheld) {
                     Apply(*waypoint, palm);
                     Settle(palm_, palm, &TPalmLib::AddWaypoint);
                 }
                 library_.NotifyItemChanged(waypoint);
                 return waypoint;
             },
         .ReadWhole = [this] { return palm_.WaypointsRead(); },
         .Remove =
             [this](const std::vector<TCvnWP*>& gone) {
                 for (TCvnWP* waypoint : gone) library_.DeleteWaypoint(*waypoint);
             },
         .SendMissing = [this](const std::vector<TCvnWP*>& missing) { SendMissing(missing); }});
}

void TPalmWaypointMirror::SendMissing(const std::vector<TCvnWP*>& waypoints) {
    if (std::ranges::all_of(waypoints, [this](const TCvnWP* waypoint) { return refused_.contains(waypoint); })) return;
    QStringList refused;
    ReportErrors([&] {
        const TPalmUpdate update(palm_);
        refused = SendEach<TCvnWP>(waypoints, refused_, [this](TCvnWP& waypoint) { Store(waypoint); });
    });
    if (!refused.isEmpty()) ShowErrorBox(refused.join("\n\n"));
}

void TPalmWaypointMirror::Start() {
    if (started_) return;
    started_ = true;
    library_.On(&TFolderTree::ItemAdded, this, [this](TCvnWP& w) { Added(w); });
    library_.On(&TFolderTree::ItemChanged, this, [this](TCvnWP& w) { Changed(w); });
    library_.On(&TFolderTree::ItemMoved, this, [this](TCvnWP& w) { Moved(w); });
    library_.On(&TFolderTree::ItemRemoving, this, [this](TCvnWP& w) { Removing(w); });
    // The organiser refuses to delete a waypoint that one of its routes passes through; so the folder keeps it too.
    library_.CheckDelete = [this](const TCvnWP& waypoint) {
        const auto old = sent_.find(&waypoint);
        // One that the organiser does not have is in none of its routes, whatever its name.
        if (old == sent_.end() || !IsHandheldFolder(library_.FolderOf(&waypoint))) return;
        const QString name = old->second;
        if (palm_.IsWaypointInRoute(name)) {
            throw ECorvane(name + ": " + Translate("F0306410", "This waypoint is part of an active Palm route"));
        }
    };
    connect(&library_, &TFolderTree::UpdateEnded, this, [this] {
        if (!batchOpen_) return;
        batchOpen_ = false;
        QStringList refused;
        if (const TFolder* folder = HandheldFolder()) {
            for (const TCvnWP* waypoint : TWaypointLibrary::ItemsOf(*folder)) {
                if (const auto found = refusals_.find(waypoint); found != refusals_.end()) refused << found->second;
            }
        }
        refusals_.clear();
        ReportErrors([&] { palm_.EndUpdate(); });
        if (!refused.isEmpty()) ShowErrorBox(refused.join("\n\n"));
    });
    connect(&palm_, &TPalmLib::Changed, this, [this] { ReportErrors([&] { SyncPalmWaypoints(); }); });
}

void TPalmWaypointMirror::OpenBatch() {
    // Changes of one library update reach the organiser's files in one write.
    if (batchOpen_ || !library_.IsUpdating()) return;
    palm_.BeginUpdate();
    batchOpen_ = true;
}

void TPalmWaypointMirror::Send(TCvnWP& waypoint) {
    OpenBatch();
    try {
        Store(waypoint);
        refusals_.erase(&waypoint);
    } catch (const ECorvane& error) {
        refused_.insert(&waypoint);
        // A waypoint moved into the folder under a name that is taken there is renamed in the same update, and may
        // be sent then: the user hears at the update's end of what is still refused.
        if (!batchOpen_) throw;
        refusals_[&waypoint] = error.Message();
    }
}

void TPalmWaypointMirror::Store(TCvnWP& waypoint) {
    const auto old = sent_.find(&waypoint);
    const QString previous = old == sent_.end() ? QString() : old->second;
    RefuseNameOfAnotherPalmWaypoint(palm_, waypoint.Name(), previous);
    const QString stored = AddPcWaypoint(palm_, waypoint);
    sent_[&waypoint] = stored;
    refused_.erase(&waypoint);
    if (!previous.isEmpty() && previous.compare(stored, Qt::CaseInsensitive) != 0) {
        DeletePalmWaypoint(palm_, previous);
    }
}

void TPalmWaypointMirror::Withdraw(TCvnWP& waypoint) {
    const auto old = sent_.find(&waypoint);
    // One that the organiser does not have, refused there or a namesake, must not take another's entry with it.
    if (old == sent_.end()) return;
    const QString name = old->second;
    sent_.erase(old);
    OpenBatch();
    DeletePalmWaypoint(palm_, name);
}

void TPalmWaypointMirror::Added(TCvnWP& waypoint) {
    if (syncing_ || !IsHandheldFolder(library_.FolderOf(&waypoint))) return;
    ReportErrors([&] { Send(waypoint); });
}

void TPalmWaypointMirror::Changed(TCvnWP& waypoint) {
    if (syncing_ || !IsHandheldFolder(library_.FolderOf(&waypoint))) return;
    ReportErrors([&] { Send(waypoint); });
}

void TPalmWaypointMirror::Moved(TCvnWP& waypoint) {
    if (syncing_) return;
    const bool wasIn = sent_.contains(&waypoint);
    const bool isIn = IsHandheldFolder(library_.FolderOf(&waypoint));
    if (isIn) {
        ReportErrors([&] { Send(waypoint); });
    } else if (wasIn) {
        ReportErrors([&] { Withdraw(waypoint); });
    }
}

void TPalmWaypointMirror::Removing(TCvnWP& waypoint) {
    if (!syncing_ && IsHandheldFolder(library_.FolderOf(&waypoint))) ReportErrors([&] { Withdraw(waypoint); });
    // Wherever it was: a waypoint made later at its address is another.
    sent_.erase(&waypoint);
    refused_.erase(&waypoint);
    refusals_.erase(&waypoint);
}

// Routes --------------------------------------------------------------------------------------------------------------

TPalmRouteMirror::TPalmRouteMirror(TRouteLibrary& library, TPalmWaypointMirror& waypoints, TPalmLib& palm,
                                   QObject* parent)
    : QObject(parent), library_(library), waypoints_(waypoints), palm_(palm) {}

TFolder* TPalmRouteMirror::HandheldFolder() const {
    return FindTopFolder(library_, TPalmWaypointMirror::FolderName);
}

bool TPalmRouteMirror::IsHandheldFolder(const TFolder* folder) const {
    return IsTopFolderNamed(folder, TPalmWaypointMirror::FolderName);
}

bool TPalmRouteMirror::InFolder(TCvnRoute& route) const {
    // A route changes with its waypoints, and those the waypoint mirror changes only to match the organiser.
    return !waypoints_.IsSyncing() && IsHandheldFolder(library_.FolderOf(&route));
}

void TPalmRouteMirror::Rebuild(TCvnRoute& route, int palmIndex) {
    const TPalmRoute& palm = palm_.GetRoute(palmIndex);
    const TUpdateLock lock(route);
    route.Clear();
    // A name that the waypoint folder lacks leaves its point out.
    for (int i = 0; i < palm.GetWaypointCount(); ++i) {
        if (TCvnWP* waypoint = waypoints_.FindHandheldWaypoint(palm.GetWaypointName(i))) route.AddWaypoint(*waypoint);
    }
}

void TPalmRouteMirror::SyncPalmRoutes() {
    if (syncing_) return;
    const TFlag flag(syncing_);
    QStringList refused;
    SyncInUpdate(refused);
    // Once the organiser's files are written and unlocked.
    if (!refused.isEmpty()) ShowErrorBox(refused.join("\n\n"));
}

void TPalmRouteMirror::SyncInUpdate(QStringList& refused) {
    TFolder& folder = TopFolderMade(library_, TPalmWaypointMirror::FolderName);
    const TPalmUpdate palmUpdate(palm_);
    const TTreeUpdate update(library_);
    SyncFromOrganiser<TCvnRoute, TPalmRoute>(
        palm_, library_, folder, sent_,
        {.Kind = "Routes",
         .Count = palm_.GetRouteCount(),
         .EntryAt = [this](int index) -> const TPalmRoute& { return palm_.GetRoute(index); },
         .Take =
             [this](TCvnRoute* route, const TPalmRoute& palm, int index, TFolder& folder) {
                 if (!route) {
                     route = &library_.NewRouteInFolder(folder, palm.Name);
                     Rebuild(*route, index);
                 } else if (palm.Status == TPalmStatus::ChangedOnHandheld) {
                     Rebuild(*route, index);
                     Settle(palm_, palm, &TPalmLib::AddRoute);
                 }
                 return route;
             },
         .ReadWhole = [this] { return palm_.RoutesRead(); },
         .Remove =
             [this](const std::vector<TCvnRoute*>& gone) {
                 for (TCvnRoute* route : gone) library_.DeleteRoute(route);
             },
         .SendMissing =
             [&](const std::vector<TCvnRoute*>& missing) {
                 refused = SendEach<TCvnRoute>(missing, refused_, [this](TCvnRoute& route) { Send(route); });
             }});
}

void TPalmRouteMirror::Start() {
    if (started_) return;
    started_ = true;
    library_.On(&TFolderTree::ItemAdded, this, [this](TCvnRoute& route) {
        if (!syncing_ && InFolder(route)) ReportErrors([&] { Send(route); });
    });
    library_.On(&TFolderTree::ItemChanged, this, [this](TCvnRoute& route) {
        if (!syncing_ && InFolder(route)) ReportErrors([&] { Send(route); });
    });
    library_.On(&TFolderTree::ItemMoved, this, [this](TCvnRoute& route) { Moved(route); });
    library_.On(&TFolderTree::ItemRemoving, this, [this](TCvnRoute& route) {
        if (!syncing_ && InFolder(route)) ReportErrors([&] { Withdraw(route); });
        // Wherever it was: a route made later at its address is another.
        sent_.erase(&route);
        refused_.erase(&route);
    });
    // The routes' points are the folder's waypoints, so the routes follow once those are in step.
    connect(&waypoints_, &TPalmWaypointMirror::Synced, this, [this] { ReportErrors([&] { SyncPalmRoutes(); }); });
}

void TPalmRouteMirror::Send(TCvnRoute& route) {
    try {
        Store(route);
    } catch (const ECorvane&) {
        // Not offered again until it changes.
        refused_.insert(&route);
        throw;
    }
}

void TPalmRouteMirror::Store(TCvnRoute& route) {
    // Linking the points changes the route, which would send it again.
    const TFlag syncing(syncing_);
    const auto old = sent_.find(&route);
    const QString previous = old == sent_.end() ? QString() : old->second;
    RefuseNameOfAnotherPalmRoute(palm_, route.Name, previous);
    const TPalmUpdate update(palm_);
    route.LinkPointsToLibrary(library_.Waypoints());
    // Its waypoints go along, and none of them may replace another's entry whose whole name was cut to its name.
    const QString stored = AddPcRoute(palm_, route, [](const TCvnBaseWaypoint&) { return true; });
    sent_[&route] = stored;
    refused_.erase(&route);
    if (!previous.isEmpty() && previous.compare(stored, Qt::CaseInsensitive) != 0) palm_.DeleteRoute(previous);
}

void TPalmRouteMirror::Withdraw(TCvnRoute& route) {
    const auto old = sent_.find(&route);
    // One that the organiser does not have, a namesake too, must not take another's entry with it.
    if (old == sent_.end()) return;
    const QString name = old->second;
    sent_.erase(old);
    palm_.DeleteRoute(name);
}

void TPalmRouteMirror::Moved(TCvnRoute& route) {
    if (syncing_ || waypoints_.IsSyncing()) return;
    if (InFolder(route)) {
        ReportErrors([&] { Send(route); });
    } else if (sent_.contains(&route)) {
        ReportErrors([&] { Withdraw(route); });
    }
}

// Tracks --------------------------------------------------------------------------------------------------------------

TPalmTrackMirror::TPalmTrackMirror(TTrackLibrary& library, TPalmLib& palm, QObject* parent)
    : QObject(parent), library_(library), palm_(palm) {}

TFolder* TPalmTrackMirror::HandheldFolder() const {
    return FindTopFolder(library_, TPalmWaypointMirror::FolderName);
}

bool TPalmTrackMirror::IsHandheldFolder(const TFolder* folder) const {
    return IsTopFolderNamed(folder, TPalmWaypointMirror::FolderName);
}

bool TPalmTrackMirror::IsInHandheldFolder(const TCvn3Track& track) const {
    return IsHandheldFolder(library_.FolderOf(&track));
}

void TPalmTrackMirror::SyncPalmTracks() {
    if (syncing_) return;
    const TFlag flag(syncing_);
    TFolder& folder = TopFolderMade(library_, TPalmWaypointMirror::FolderName);
    const TPalmUpdate palmUpdate(palm_);
    const TTreeUpdate update(library_);
    SyncFromOrganiser<TCvn3Track, TPalmTrack>(
        palm_, library_, folder, sent_,
        {.Kind = "Tracks",
         .Count = palm_.GetTrackCount(),
         .EntryAt = [this](int index) -> const TPalmTrack& { return palm_.GetTrack(index); },
         .Take =
             [this](TCvn3Track* track, const TPalmTrack& palm, int, TFolder& folder) {
                 const bool fill = !track || palm.Status == TPalmStatus::ChangedOnHandheld;
                 if (!track) track = &library_.AddNamedTrack(folder, palm.Name);
                 if (fill) {
                     std::vector<TCvnTrackPoint> points(palm.GetPointCount());
                     for (int p = 0; p < palm.GetPointCount(); ++p) points[p] = TrackPointOf(palm.GetPoint(p));
                     track->SetPoints(std::move(points));
                 }
                 if (palm.Status == TPalmStatus::ChangedOnHandheld) {
                     Settle(palm_, palm, &TPalmLib::AddTrack);
                 }
                 return track;
             },
         .ReadWhole = [this] { return palm_.TracksRead(); },
         .Remove =
             [this](const std::vector<TCvn3Track*>& gone) {
                 for (TCvn3Track* track : gone | std::views::reverse) library_.DeleteTrack(track);
             },
         .SendMissing = [this](const std::vector<TCvn3Track*>& missing) { SendMissing(missing); }});
}

void TPalmTrackMirror::SendMissing(const std::vector<TCvn3Track*>& tracks) {
    if (tracks.empty()) return;
    // The organiser keeps one track: one of the folder that it never had is sent only while it has none, and the
    // others go to the library's own folder, which keeps them as it keeps a track that a copy replaces.
    const bool holdsOne = std::ranges::any_of(std::views::iota(0, palm_.GetTrackCount()), [this](int index) {
        return palm_.GetTrack(index).Status != TPalmStatus::Deleted;
    });
    if (!holdsOne) {
        Send(*tracks.front());
        return;
    }
    for (TCvn3Track* track : tracks) library_.MoveTrack(*track, library_.RootFolder());
}

void TPalmTrackMirror::Start() {
    if (started_) return;
    started_ = true;
    for (const auto signal : {&TFolderTree::ItemAdded, &TFolderTree::ItemChanged}) {
        library_.On(signal, this, [this](TCvn3Track& track) {
            if (!syncing_ && IsInHandheldFolder(track)) ReportErrors([&] { Send(track); });
        });
    }
    library_.On(&TFolderTree::ItemMoved, this, [this](TCvn3Track& track) { Moved(track); });
    library_.On(&TFolderTree::ItemRemoving, this, [this](TCvn3Track& track) {
        // Wherever it was: a track made later at its address is another. One that the organiser does not have, a
        // namesake too, must not take another's entry with it.
        const auto old = sent_.find(&track);
        if (old == sent_.end()) return;
        const QString name = old->second;
        sent_.erase(old);
        if (syncing_ || !IsInHandheldFolder(track)) return;
        ReportErrors([&] { palm_.DeleteTrack(name); });
    });
    connect(&palm_, &TPalmLib::Changed, this, [this] { ReportErrors([&] { SyncPalmTracks(); }); });
}

void TPalmTrackMirror::KeepReplacedTracks(const TCvn3Track* sending) {
    const TFolder* folder = HandheldFolder();
    if (!folder) return;
    // Their organiser entries are about to be replaced, so leaving the folder must not delete them there first.
    const TFlag flag(syncing_);
    const TTreeUpdate update(library_);
    for (TCvn3Track* track : library_.ItemsOf(*folder)) {
        if (track != sending) library_.MoveTrack(*track, library_.RootFolder());
    }
}

void TPalmTrackMirror::Send(TCvn3Track& track) {
    // The organiser's track replaces the others, which the library keeps outside the folder; the sync that the
    // change brings must know this one under the organiser's name.
    const TPalmUpdate update(palm_);
    KeepReplacedTracks(&track);
    sent_[&track] = AddPcTrack(palm_, track);
}

void TPalmTrackMirror::Moved(TCvn3Track& track) {
    if (syncing_) return;
    if (IsInHandheldFolder(track)) {
        ReportErrors([&] { Send(track); });
    } else if (const auto old = sent_.find(&track); old != sent_.end()) {
        const QString name = old->second;
        sent_.erase(old);
        ReportErrors([&] { palm_.DeleteTrack(name); });
    }
}
