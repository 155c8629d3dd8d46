#pragma once

#include <memory>
#include <ranges>
#include <vector>

#include "core/objects/base_line.h"
#include "core/objects/route_point.h"

/// Where a route comes nearest to a position.
struct TRouteDistance {
    /// Metres.
    double Distance = 1.7e308;
    /// From the nearest position towards the one asked about; for a route of one point, the other way.
    double Azimuth = 0;
    TLatLong Nearest = InvalidLatLong;
    /// The index of the point that follows the nearest position: the count beyond the last, -1 for an empty route.
    int NextPoint = -1;
};

/// An ordered list of points with their legs. Every change, a move of a linked waypoint included, raises `OnChange`.
/// A point keeps its address until it is deleted.
class TCvnBaseRoute : public TCvnBaseLine {
    Q_OBJECT
public:
    int Count() const { return static_cast<int>(points_.size()); }
    /// Throws ECorvane for an index that is out of range.
    TCvnRoutePoint& GetPoint(int index) const;
    /// For `for (TCvnRoutePoint& point : route.Points())`.
    auto Points() const {
        return points_ | std::views::transform([](const auto& point) -> TCvnRoutePoint& { return *point; });
    }
    /// Metres.
    double TotalLength() const { return totalLength_; }
    TRouteDistance GetDistance(const TLatLong& location) const;

    void SetCapacity(int count);
    /// Inserts before `index`, or appends when there is no such point.
    TCvnRoutePoint& AddPoint(std::unique_ptr<TCvnRoutePoint> point, int index = -1);
    TCvnRoutePoint& AddPoint(const TLatLong& location, const QString& name = {});
    /// Appends a point at the waypoint and links the two.
    TCvnRoutePoint& AddWaypoint(TCvnBaseWaypoint& waypoint);
    /// An index that is out of range is ignored.
    void DeletePoint(int index);
    /// Moves a block so that it starts at `target`. Ignored unless it lies within the route before and after.
    void MovePoints(int first, int count, int target);
    void Reverse();
    void Clear();
    /// Takes the other's name and copies of its points (see `TCvnRoutePoint::Assign`), but not its style.
    virtual void Assign(const TCvnBaseRoute& other);

    /// Reports that fields of the points were changed.
    void PointsEdited();
    /// Works out legs and total at once, also during an update. A point without a speed takes the previous one's.
    void RecalcLegs();

protected:
    void Changed() override;

private:
    void AddLeg(int index);

    std::vector<std::unique_ptr<TCvnRoutePoint>> points_;
    double totalLength_ = 0;
    bool legsStale_ = false;
};
