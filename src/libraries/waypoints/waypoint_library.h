#pragma once

#include <map>
#include <optional>
#include <unordered_map>

#include "core/geo/lat_long_box.h"
#include "core/library/folder_tree.h"
#include "core/units/units.h"
#include "libraries/waypoints/waypoint_look.h"

struct TWaypointHit {
    TCvnWP* Waypoint = nullptr;
    /// Metres.
    double Distance = 0;
};

/// All the user's waypoints. It always has the top-level folder "Waypoints". Where a folder is optional, none means
/// the current folder when adding and the whole library when searching. Features get it with
/// `app.Get<TWaypointLibrary>()`; `ItemAdded`, `ItemChanged` and `ItemRemoving` tell of its waypoints.
class TWaypointLibrary : public TItemTree<TCvnWP> {
    Q_OBJECT
public:
    /// How a name that is taken is made unique.
    static constexpr const char* Numbering = "%s (%3.3d)";

    enum class Naming {
        /// The name itself, made unique; an empty one gives the folder's next number.
        AsGiven,
        /// The name followed by four digits.
        Numbered
    };

    TWaypointLibrary();
    ~TWaypointLibrary() override;

    /// The folder "Waypoints".
    TFolder& MainFolder();

    /// A new waypoint, dated now, that looks as the user's defaults say.
    TCvnWP& AddWaypoint(TFolder* folder, const QString& name, const TLatLong& position,
                        double altitude = UnknownAltitude, Naming naming = Naming::AsGiven);
    /// In the current folder under the next number. An unknown altitude is asked of `QueryElevation`.
    TCvnWP& AddWaypointAt(const TLatLong& position, double altitude = UnknownAltitude);
    /// In `\Waypoints\MOB`, which becomes the current folder.
    TCvnWP& AddMobWaypoint(const TLatLong& position);
    /// R0001, R0002... in `\Waypoints\Routes`, with no altitude.
    TCvnWP& AddRouteWaypoint(const TLatLong& position);
    /// The library's waypoint for a record of a route file, added below `\Waypoints\Routes` when there is none.
    /// Throws EBadData for a damaged record.
    TCvnWP& LinkRouteWaypoint(const QString& routeName, const QByteArray& record);
    /// Takes a finished waypoint in, renaming it when its name is taken. Missing folders are created.
    TCvnWP& InsertWaypoint(std::shared_ptr<TCvnWP> waypoint, const QString& folderPath = {});
    TCvnWP& InsertWaypoint(std::shared_ptr<TCvnWP> waypoint, TFolder& folder);
    /// Renames it when the folder has one of its name.
    void MoveWaypoint(TCvnWP& waypoint, TFolder& folder);

    TCvnWP* FindWaypointInFolder(const TFolder* folder, const QString& name) const;
    /// By `IsSameWaypoint`. Without a folder: in the current one, or with sub-folders in the first top-level one.
    bool ContainsWaypoint(const TCvnBaseWaypoint& waypoint, TFolder* folder, bool withSubFolders) const;
    /// The first whose name begins with `prefix` and that is nearer than `metres`, in the current folder or in all.
    std::optional<TWaypointHit> FindWaypointByNamePrefixNear(const QString& prefix, const TLatLong& position,
                                                             double metres, bool allFolders) const;
    /// Among those of that name, when one is given.
    std::optional<TWaypointHit> FindNearestWaypoint(const TLatLong& position, const QString& name = {}) const;
    std::vector<TCvnWP*> CollectWaypointsInRect(const TLatLongBox& box, TFolder* folder = nullptr,
                                                bool withHidden = false) const;
    /// By `WaypointsMatch`, sub-folders included.
    TCvnWP* FindMatchingWaypoint(const TCvnBaseWaypoint& waypoint, TFolder* folder = nullptr) const;
    /// The library's own waypoint behind a route point's link; null when it is not here.
    TCvnWP* Find(const TCvnBaseWaypoint* waypoint) const;
    /// Those whose latitude lies within `degrees` of `latitude`, bounds included, in no particular order.
    std::vector<TCvnWP*> WaypointsNearLatitude(double latitude, double degrees) const;
    /// Whether `a` comes before `b` in the order of `AllItems`.
    bool ComesBefore(const TCvnWP& a, const TCvnWP& b) const;

    void DeleteWaypoint(TCvnWP& waypoint) { RemoveItem(&waypoint); }
    /// Deletes the folder with all in it; a top-level folder stays, emptied.
    void DeleteFolderContents(TFolder& folder);
    /// Empties the first top-level folder and makes it the current one.
    void ClearLibrary();
    /// Sub-folders included.
    void SetFolderHidden(TFolder& folder, bool hidden);

    /// Metres above the sea, or `UnknownAltitude`. Set by whoever knows heights.
    std::function<double(const TLatLong&)> QueryElevation;
    /// What `QueryElevation` gives, or `UnknownAltitude` when nobody knows heights.
    double HeightAt(const TLatLong& position) const;
    /// Moves the waypoint. An altitude that was the height at its old place, or none, becomes the height at the new
    /// one; any other was given by someone and stays.
    void Relocate(TCvnWP& waypoint, const TLatLong& position) const;
    /// The library that holds the waypoint, so that its windows can ask for heights; null when none does.
    static TWaypointLibrary* Holding(const TCvnWP& waypoint);
    /// Throws ECorvane, naming why, when the user may not delete the waypoint: one that a handheld's route still
    /// passes through. Set by whoever mirrors a folder.
    std::function<void(const TCvnWP&)> CheckDelete;
    /// True for a folder that is kept in step with a handheld. Such a folder takes no new sub-folder, keeps its name
    /// and place, and holds no two waypoints whose names differ only in letter case. The waypoints window lends it
    /// the rule that it was given.
    std::function<bool(const TFolder&)> IsKeptFolder;

    bool IsKept(const TFolder& folder) const { return IsKeptFolder && IsKeptFolder(folder); }
    static ECorvane KeptFolderError();
    /// Throws `KeptFolderError` for a kept folder: a new sub-folder, a rename or a move of it.
    void CheckFolderChange(const TFolder& folder) const;
    /// Throws ECorvane for an empty name, and in a kept folder for one that another waypoint has in any case.
    void CheckWaypointName(const TCvnWP& waypoint, const QString& name) const;
    /// Deletes those whose delete `CheckDelete` allows; the others stay. Gives the reasons of the refusals.
    QStringList DeleteWaypoints(const std::vector<TCvnWP*>& waypoints);

private:
    QString NextNumberedName(const TFolder& folder, const QString& stem);
    QString NextNumber(const TFolder& folder);
    QString FreeName(const TFolder& folder, const QString& name);
    void Adopt(TCvnWP& waypoint);
    void ForgetNumbers();
    void IndexLatitude(TCvnWP& waypoint) const;
    void ForgetLatitude(const TCvnWP& waypoint) const;

    using TLatitudeIndex = std::multimap<double, TCvnWP*>;

    /// Read once for all the waypoints that are added before control returns to the event loop.
    std::optional<TWaypointLook> defaultLook_;
    int lastAutomaticNumber_ = 0;
    // So that naming need not search. Both hold only while no waypoint leaves a folder or is renamed.
    std::unordered_map<const TFolder*, std::int64_t> largestNumbers_;
    QHash<std::pair<const TFolder*, QString>, int> lastSuffixes_;
    /// Built at the first search by position, so that a route's points find their waypoints without a walk through
    /// the whole library; kept up to date from then on. A latitude that is not a number is left out.
    mutable std::optional<TLatitudeIndex> byLatitude_;
    mutable std::unordered_map<const TCvnWP*, TLatitudeIndex::iterator> latitudeEntries_;
};
