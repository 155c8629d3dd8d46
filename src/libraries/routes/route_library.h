#pragma once

#include <functional>
#include <memory>
#include <span>

#include "libraries/routes/route.h"
#include "libraries/storage/directory_storage.h"

struct TRouteFileRead;

/// The waypoint that a position drawn on the map was put on, such as the one whose icon is there; null for none.
using TWaypointAt = std::function<TCvnWP*(const TLatLong&)>;

/// One point of a library route.
struct TRoutePick {
    TCvnRoute* Route = nullptr;
    int Index = 0;

    TCvnRoutePoint& Point() const { return Route->GetPoint(Index); }
};

struct TRouteHit {
    TCvnRoute* Route = nullptr;
    TRouteDistance Where;
};

/// The user's routes, below the folder `\Routes`. It needs no window: a change to a route reaches the list and the map
/// by itself, and `ItemAdded`, `ItemChanged` and `ItemRemoving` tell everybody else. Names are unique within a folder.
class TRouteLibrary : public TItemTree<TCvnRoute> {
    Q_OBJECT
public:
    explicit TRouteLibrary(TWaypointLibrary& waypoints);

    /// Those that the points are linked to.
    TWaypointLibrary& Waypoints() const { return waypoints_; }
    TFolder& RootFolder();
    void SelectRootFolder() { SetCurrentFolder(RootFolder()); }

    /// Adds what the directory holds, and gives the files that could not be read; those are left as they are. Of a
    /// file cut short the whole points come in, and a copy of it is kept beside it, as the next save writes the route
    /// back shorter; one that cannot be copied is not read.
    QStringList LoadRouteLibrary(const QString& directory);
    /// Adds another library's routes; one whose name a folder has already comes in numbered. Its files stay as they
    /// are.
    QStringList ImportRouteLibrary(const QString& directory);
    /// What the last load or import did with each file that it found cut short, a sentence or two a file for the user.
    const QStringList& CutShortFiles() const { return storage_.CutShortFiles(); }
    void SaveRouteLibrary(const QString& directory);
    /// Keeps the library in `to` from now on; see `TDirectoryStorage::MoveTo`.
    TDirectoryStorage::TMoveReport MoveRouteLibrary(const QString& from, const QString& to);
    /// Empties `\Routes` for another load; its files stay.
    void ClearLibrary();

    // New routes. A name that is taken gets a number, and an empty one becomes "New Route".

    /// Takes a route that was filled elsewhere, under its `Name`.
    TCvnRoute& AddRoute(TFolder& folder, std::shared_ptr<TCvnRoute> route);
    TCvnRoute& NewRouteInFolder(TFolder& folder, const QString& name = {});
    TCvnRoute& NewRouteInSelectedFolder(const QString& name = {});
    /// Creates the folder when it is missing, and makes it the current one.
    TCvnRoute& NewRouteInFolderPath(const QString& name, const QString& folderPath);

    TCvnRoute* FindRouteInFolder(const QString& name, const QString& folderPath) const;
    /// By `HaveSamePoints`: in the folder (the current one when null) or, when `deep`, in or below it (anywhere when
    /// null).
    bool ContainsRoute(const TCvnBaseRoute& route, TFolder* folder, bool deep) const;
    /// Over every folder. With `near`, also collects every route at most `metres` away.
    std::optional<TRouteHit> FindNearestRoute(const TLatLong& position, bool withHidden,
                                              std::vector<TCvnRoute*>* near = nullptr, double metres = 0) const;
    std::vector<TCvnRoute*> CollectRoutesNear(const TLatLong& position, double metres, bool withHidden) const;
    std::vector<TCvnRoute*> CollectRoutesInRect(const TLatLongBox& area, bool withHidden) const;

    /// A route that is not in the library is left alone.
    void DeleteRoute(TCvnRoute* route);
    /// Throws when another route of its folder has the name. A blank name changes nothing.
    void RenameRoute(TCvnRoute& route, const QString& name);
    /// Replaces the folder's route of the same name.
    void MoveRoute(TCvnRoute& route, TFolder& folder);
    /// Adds "New Folder", made unique.
    TFolder& AddFolder(TFolder& parent);
    /// With all that it holds. Throws for a top-level folder.
    void DeleteFolder(TFolder& folder);

    // Drawing on the map

    TCvnRoute* DrawnRoute() const { return drawn_; }
    void SetDrawnRoute(TCvnRoute* route);
    /// These two add to the route that is being drawn, else to a new one in the current folder. A point put on a
    /// waypoint stands at it and is linked to it, so that it follows the waypoint: on the one that `waypointAt` gives,
    /// and without it on one within `RouteLinkDistance`.
    void AppendPointAt(const TLatLong& position, const TWaypointAt& waypointAt = {});
    /// Leaves out the positions that stay within `RouteDefaults::CrossTrackError` of the rest.
    void AddPolyline(std::span<const TLatLong> positions, const TWaypointAt& waypointAt = {});

    // The point that is being edited on the map

    /// Nothing when none was picked, or when it has since gone.
    std::optional<TRoutePick> Picked() const;
    void Pick(const std::optional<TRoutePick>& pick);
    /// Among the routes that are shown; without any, the earlier pick stays and nothing is given.
    std::optional<TRoutePick> PickNearestRoutePoint(const TLatLong& position);
    /// Put on a waypoint, found as by `AppendPointAt`, an unlinked point joins it.
    void MovePickedPoint(const TLatLong& position, const TWaypointAt& waypointAt = {});
    void DeletePickedPoint();

signals:
    void OnPointPicked();
    void DrawnRouteChanged();

private:
    void NoteCutShort(const QString& path, const TRouteFileRead& read);
    void RouteChanged(TCvnRoute& route);
    void RouteRemoving(TCvnRoute& route);
    TCvnRoute& RouteToDrawOn();
    TCvnWP* WaypointPutOn(const TLatLong& position, const TWaypointAt& waypointAt) const;
    /// Moves it once the user has answered whether its waypoint goes along.
    void MovePoint(TCvnRoutePoint& point, const TLatLong& location, bool waypointGoesAlong,
                   const TWaypointAt& waypointAt) const;

    TWaypointLibrary& waypoints_;
    TDirectoryStorage storage_;
    TCvnRoute* drawn_ = nullptr;
    TCvnRoute* pickedRoute_ = nullptr;
    /// Only compared, as the point may have been deleted.
    const TCvnRoutePoint* pickedPoint_ = nullptr;
    /// A route made anew may put a new point where the picked one was: the pick ends with the point itself.
    std::weak_ptr<const void> pickedLife_;
};
