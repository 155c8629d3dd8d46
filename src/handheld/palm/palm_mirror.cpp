#include "handheld/palm/palm_mirror.h"

#include <QDateTime>

#include "core/time/local_time.h"
#include "core/ui/message_box.h"
#include "handheld/palm/palm_library.h"
#include "handheld/palm/palm_transfer.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

/// The organiser's seconds count unsigned; with the top bit set they run from its own epoch.
TDateTime HandheldTime(std::int32_t stored) {
    const auto seconds = static_cast<std::uint32_t>(stored);
    const TDateTime start = seconds > 2147483647u ? ToDateTime(QDate(1903, 12, 31), QTime(12, 0)) : UnixEpoch;
    return LocalTimeToUtc(start + seconds / SecondsPerDay);
}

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

}  // namespace

TPalmWaypointMirror::TPalmWaypointMirror(TWaypointLibrary& library, TPalmLib& palm, QObject* parent)
    : QObject(parent), library_(library), palm_(palm) {}

TFolder* TPalmWaypointMirror::HandheldFolder() const {
    for (const auto& folder : library_.TopFolders()) {
        if (IsHandheldFolder(folder.get())) return folder.get();
    }
    return nullptr;
}

bool TPalmWaypointMirror::IsHandheldFolder(const TFolder* folder) const {
    return folder && !folder->Parent() && folder->Name().compare(FolderName, Qt::CaseInsensitive) == 0;
}

TCvnWP* TPalmWaypointMirror::FindHandheldWaypoint(const QString& name) const {
    const TFolder* folder = HandheldFolder();
    return folder ? library_.FindItem(*folder, name) : nullptr;
}

void TPalmWaypointMirror::SyncPalmWaypoints() {
    if (syncing_) return;
    const TFlag syncing(syncing_);
    TFolder* folder = HandheldFolder();
    if (!folder) folder = &library_.FolderOfPath(FolderName);
    const TTreeUpdate update(library_);
    std::vector<TCvnWP*> work = TWaypointLibrary::ItemsOf(*folder);
    sent_.clear();
    for (int i = 0; i < palm_.GetWaypointCount(); ++i) {
        TPalmWaypoint& palm = palm_.GetWaypoint(i);
        if (palm.Status == TPalmStatus::Deleted) continue;
        const auto found = std::ranges::find_if(
            work, [&](const TCvnWP* w) { return w->Name().compare(palm.Name, Qt::CaseInsensitive) == 0; });
        TCvnWP* waypoint = nullptr;
        if (found == work.end()) {
            waypoint = &library_.AddWaypoint(folder, palm.Name, palm.GetLatLon());
            Apply(*waypoint, palm);
        } else {
            waypoint = *found;
            work.erase(found);
            if (palm.Status == TPalmStatus::ChangedOnHandheld) {
                Apply(*waypoint, palm);
                TPalmWaypoint settled = palm;
                settled.Status = TPalmStatus::InStep;
                palm_.AddWaypoint(settled);
            }
        }
        library_.NotifyItemChanged(waypoint);
        sent_[waypoint] = palm_.GetWaypoint(i).Name;
    }
    // What is left has gone from the organiser.
    for (TCvnWP* waypoint : work) library_.DeleteWaypoint(*waypoint);
}

void TPalmWaypointMirror::Start() {
    if (started_) return;
    started_ = true;
    library_.On(&TFolderTree::ItemAdded, this, [this](TCvnWP& w) { Added(w); });
    library_.On(&TFolderTree::ItemChanged, this, [this](TCvnWP& w) { Changed(w); });
    library_.On(&TFolderTree::ItemMoved, this, [this](TCvnWP& w) { Moved(w); });
    library_.On(&TFolderTree::ItemRemoving, this, [this](TCvnWP& w) { Removing(w); });
    connect(&library_, &TFolderTree::UpdateEnded, this, [this] {
        if (!batchOpen_) return;
        batchOpen_ = false;
        ReportErrors([&] { palm_.EndUpdate(); });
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
    const auto old = sent_.find(&waypoint);
    const QString previous = old == sent_.end() ? QString() : old->second;
    const QString stored = AddPcWaypoint(palm_, waypoint);
    sent_[&waypoint] = stored;
    if (!previous.isEmpty() && previous.compare(stored, Qt::CaseInsensitive) != 0) {
        DeletePalmWaypoint(palm_, previous);
    }
}

void TPalmWaypointMirror::Withdraw(TCvnWP& waypoint) {
    const auto old = sent_.find(&waypoint);
    const QString name = old == sent_.end() ? waypoint.Name() : old->second;
    sent_.erase(&waypoint);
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
    if (syncing_ || !IsHandheldFolder(library_.FolderOf(&waypoint))) return;
    ReportErrors([&] { Withdraw(waypoint); });
}
