/*
 * Turns a library's waypoints, routes and tracks into plain records, and settles the positions of
 * records before an import. A route's record is built from the waypoint records of its linked
 * points, so both conversions share one set of rules. ResolvePositions works on the data in place
 * and in a fixed order: waypoints first, since route points that carry just a name take their
 * place from them, then routes, then tracks.
 */
#include "libraries/formats/exchange_records.h"

#include <QHash>

#include <algorithm>

#include "core/geo/lat_long_box.h"
#include "core/objects/base_route.h"
#include "core/objects/base_track.h"
#include "libraries/waypoints/waypoint.h"

namespace {

/// Gives how many were dropped.
template <class Item>
int KeepPossiblePositions(std::vector<Item>& items) {
    // Folding comes before the check, so a longitude of 190 becomes -170 and stays, while a
    // latitude of 95 is not folded and costs the item its place.
    for (Item& item : items) item.Location = NormalizeLongitude(item.Location);
    return static_cast<int>(std::erase_if(items, [](const Item& item) { return !IsValidLatLong(item.Location); }));
}

}  // namespace

TCvnExchangeWaypoint ToExchangeRecord(const TCvnBaseWaypoint& waypoint) {
    // Links belong to TCvnWP alone; for another kind of waypoint the cast gives null and
    // ExtraLines stays empty.
    const auto* linked = dynamic_cast<const TCvnWP*>(&waypoint);
    return {.Name = waypoint.Name(),
            .Comment = waypoint.Comment(),
            .Description = waypoint.Description,
            .Location = waypoint.Location(),
            .Altitude = waypoint.Altitude,
            .Time = waypoint.Time,
            .Proximity = waypoint.Proximity(),
            .IconIndex = waypoint.IconIndex,
            .IconExtra = waypoint.DeviceDisplay,
            .IconFile = waypoint.IconFile(),
            .Locked = waypoint.Locked(),
            .ExtraLines = linked ? linked->Links() : QStringList()};
}

TCvnExchangeRoute ToExchangeRecord(const TCvnBaseRoute& route) {
    TCvnExchangeRoute record{.Name = route.Name, .Length = route.TotalLength(), .Style = route.Style()};
    for (const TCvnRoutePoint& point : route.Points()) {
        record.Points.push_back({point.DisplayName(), point.Location(), point.Speed});
        if (point.Waypoint()) record.Points.back().Waypoint = ToExchangeRecord(*point.Waypoint());
    }
    return record;
}

TCvnExchangeTrack ToExchangeRecord(const TCvnBaseTrack& track) {
    return {track.Name, {track.Points().begin(), track.Points().end()}, track.Description, track.Style()};
}

void ResolvePositions(TExchangeData& data) {
    // Names are noted before the removal, which gives back no more than a number.
    for (const auto& waypoint : data.Waypoints) {
        if (!IsValidLatLong(NormalizeLongitude(waypoint.Location))) data.ImpossibleWaypoints << waypoint.Name;
    }
    KeepPossiblePositions(data.Waypoints);
    QHash<QString, TLatLong> places;
    // Going backwards lets the first of several namesakes be written last and win.
    for (const auto& waypoint : data.Waypoints | std::views::reverse) places[waypoint.Name] = waypoint.Location;
    for (TCvnExchangeRoute& route : data.Routes) {
        for (TCvnExchangeRoutePoint& point : route.Points) {
            if (point.Location != InvalidLatLong || point.Name.isEmpty()) continue;
            point.Location = places.value(point.Name, InvalidLatLong);
        }
        data.ImpossiblePoints += KeepPossiblePositions(route.Points);
    }
    for (TCvnExchangeTrack& track : data.Tracks) {
        bool afterGap = false;
        for (TCvnTrackPoint& point : track.Points) {
            // The mark of a dropped point passes to the next one, and onwards through several
            // dropped in a row; otherwise the pieces on both sides of the gap would join.
            if (afterGap) point.SetStartsSegment(true);
            afterGap = point.StartsSegment() && !IsValidLatLong(NormalizeLongitude(point.Location));
        }
        // A point without any position only marks a gap, and is not missed.
        data.ImpossiblePoints += static_cast<int>(std::ranges::count_if(track.Points, [](const TCvnTrackPoint& point) {
            return point.Location != InvalidLatLong && !IsValidLatLong(NormalizeLongitude(point.Location));
        }));
        KeepPossiblePositions(track.Points);
    }
}
