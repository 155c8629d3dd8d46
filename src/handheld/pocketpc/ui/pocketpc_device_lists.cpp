// The lists of what the handheld holds, and the look-ups in them.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <exception>
#include <functional>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/exchange_page.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "handheld/link/handheld_text.h"
#include "handheld/pocketpc/map_names.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_progress.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"
#include "handheld/pocketpc/ui/pocketpc_window_lists.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

using namespace PocketPcLists;

namespace {

// Adds up the legs inside each segment, in metres. No points or a single one give 0.
double DeviceTrackLength(const TCETrack& track) {
    double metres = 0;
    for (std::size_t index = 1; index < track.Points.size(); ++index) {
        // The gap before a segment's first point was not travelled: for A, B, C, D with a new
        // segment at C, the sum is AB + CD, without BC.
        if (track.Points[index].SegmentStart) continue;
        metres += GreatCircleDistanceBearing({track.Points[index - 1].Latitude, track.Points[index - 1].Longitude},
                                             {track.Points[index].Latitude, track.Points[index].Longitude})
                      .Distance;
    }
    return metres;
}

}  // namespace

// Rebuilds the rows of each list from what `device_` last read, without asking the handheld for
// waypoints, routes or tracks again. With no device the old rows stay as they are.
void TPocketPCExchangeForm::FillDeviceLists() {
    if (!device_) return;
    const quint32 os = device_->OsMajorVersion();
    QTreeWidget& waypoints = *libraryPages_.Of(DataKind::Waypoints).List;
    waypoints.clear();
    // The index handed to `Row` is the entry's position in the device's own list, here and in the
    // two loops below. It holds good only until that list changes, so the rows have to be filled
    // again after that.
    for (int index = 0; const TCEWaypoint& waypoint : device_->Waypoints()) {
        Row(waypoints,
            {waypoint.Name, waypoint.Comment, FormatDateTimeOrNA(DateTimeOfDeviceSeconds(waypoint.TimeStamp, os))},
            index++, WaypointIcon());
    }
    QTreeWidget& routes = *libraryPages_.Of(DataKind::Routes).List;
    routes.clear();
    for (int index = 0; const TCERoute& route : device_->Routes()) {
        // The length is worked out from the listed waypoints, not taken from the route's stored
        // `Length`. The point count still includes points without a listed waypoint, so the two
        // columns can cover different numbers of points.
        Row(routes, {route.Name, QString::number(route.PointNames.size()), FormatDistance(DeviceRouteLength(route))},
            index++, RouteIcon());
    }
    QTreeWidget& tracks = *libraryPages_.Of(DataKind::Tracks).List;
    tracks.clear();
    for (int index = 0; const TCETrack& track : device_->Tracks()) {
        Row(tracks, {track.Name, QString::number(track.Points.size()), FormatDistance(DeviceTrackLength(track))},
            index++, TrackIcon());
    }
    RefreshDeviceMaps();
}

// Compares with `SameName`, unlike the device's own `FindWaypoint`, which wants the exact name.
// The first match wins and -1 means none. `device_` must be set, as in the other look-ups below.
int TPocketPCExchangeForm::FindDeviceWaypoint(const QString& name) const {
    const auto& list = device_->Waypoints();
    const auto found =
        std::ranges::find_if(list, [&](const TCEWaypoint& waypoint) { return SameName(waypoint.Name, name); });
    return found == list.end() ? -1 : int(found - list.begin());
}

int TPocketPCExchangeForm::FindDeviceWaypointAt(const TLatLong& position) const {
    int nearest = -1;
    // Starting from the limit makes one comparison do both jobs: a waypoint must be closer than
    // `SamePlace` and closer than the best so far. One exactly at the limit is not found, and of
    // two equally near the earlier is kept.
    double best = SamePlace;
    for (int index = 0; const TCEWaypoint& waypoint : device_->Waypoints()) {
        const double distance = GreatCircleDistanceBearing(position, {waypoint.Latitude, waypoint.Longitude}).Distance;
        if (distance < best) {
            best = distance;
            nearest = index;
        }
        ++index;
    }
    return nearest;
}

// Answers from the routes as last read, whatever their `Status`. A route list that the handheld
// did not give is empty and also yields false; the device's `ListRead` tells the two cases apart.
bool TPocketPCExchangeForm::IsWaypointInDeviceRoute(const QString& name) const {
    return std::ranges::any_of(device_->Routes(), [&](const TCERoute& route) {
        return std::ranges::any_of(route.PointNames, [&](const QString& point) { return SameName(point, name); });
    });
}

// Resolves each point by name and sums the great-circle legs in metres. Every point searches the
// whole waypoint list, so the cost grows with points times waypoints.
double TPocketPCExchangeForm::DeviceRouteLength(const TCERoute& route) const {
    double metres = 0;
    std::optional<TLatLong> previous;
    for (const QString& name : route.PointNames) {
        const int index = FindDeviceWaypoint(name);
        // A point whose waypoint the handheld does not list adds nothing.
        if (index < 0) continue;
        const TLatLong here{device_->Waypoints()[index].Latitude, device_->Waypoints()[index].Longitude};
        // The first listed point has nothing to measure from. Since `previous` moves only on
        // listed points, a route A, X, C with X unlisted counts the direct leg from A to C.
        if (previous) metres += GreatCircleDistanceBearing(*previous, here).Distance;
        previous = here;
    }
    return metres;
}
