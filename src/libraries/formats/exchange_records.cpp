#include "libraries/formats/exchange_records.h"

#include <QHash>

#include "core/geo/lat_long_box.h"
#include "core/objects/base_route.h"
#include "core/objects/base_track.h"
#include "libraries/waypoints/waypoint.h"

namespace {

template <class Item>
void KeepPossiblePositions(std::vector<Item>& items) {
    for (Item& item : items) item.Location = NormalizeLongitude(item.Location);
    std::erase_if(items, [](const Item& item) { return !IsValidLatLong(item.Location); });
}

}  // namespace

TCvnExchangeWaypoint ToExchangeRecord(const TCvnBaseWaypoint& waypoint) {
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
    KeepPossiblePositions(data.Waypoints);
    QHash<QString, TLatLong> places;
    for (const auto& waypoint : data.Waypoints | std::views::reverse) places[waypoint.Name] = waypoint.Location;
    for (TCvnExchangeRoute& route : data.Routes) {
        for (TCvnExchangeRoutePoint& point : route.Points) {
            if (point.Location != InvalidLatLong || point.Name.isEmpty()) continue;
            point.Location = places.value(point.Name, InvalidLatLong);
        }
        KeepPossiblePositions(route.Points);
    }
    for (TCvnExchangeTrack& track : data.Tracks) {
        bool afterGap = false;
        for (TCvnTrackPoint& point : track.Points) {
            if (afterGap) point.SetStartsSegment(true);
            afterGap = point.StartsSegment() && !IsValidLatLong(NormalizeLongitude(point.Location));
        }
        KeepPossiblePositions(track.Points);
    }
}
