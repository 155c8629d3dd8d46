/*
 * Collects the waypoints and routes that a unit sends as NMEA sentences, and sends the user's own
 * in the same form. Input is cut into lines; while a download is open, WPL and RTE lines with a
 * good checksum fill `waypoints_`, `fresh_` and `routes_`, and the end of the transfer sets off
 * the import into the libraries. Routes hold indices into `waypoints_`, so entries there are
 * updated in place and not removed, and a waypoint has to arrive before the route sentence that
 * names it.
 */
#include "receivers/standard_horizon/standard_horizon.h"

#include "core/geo/great_circle.h"
#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/stored_text.h"

namespace {

/// The fields of a line that is long enough and whose checksum adds up.
std::optional<QList<QByteArray>> SplitChecked(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() <= 9 || !IsNmeaChecksumValid(SentenceView(trimmed))) return std::nullopt;
    return SplitSentence(trimmed);
}

}  // namespace

TStandardHorizon::TStandardHorizon(TLibraries libraries) : libraries_(libraries) {
    Capabilities.CanUploadRoutes = Capabilities.CanUploadWaypoints = true;
    Capabilities.CanDownloadRoutes = Capabilities.CanDownloadWaypoints = true;
    // The exchange clears the flag before the import starts, so one download is imported once, and
    // the end of an upload, which leaves the flag false, imports nothing.
    connect(&Transfer(), &TGpsTransfer::OnEnd, this, [this] {
        if (std::exchange(downloading_, false)) ImportReceived();
    });
}

void TStandardHorizon::ProcessInput(const QByteArray& bytes) {
    splitter_.FeedEach(bytes, [this](const QByteArray& line) {
        if (line.size() > 8) HandleLine(line);
    });
}

void TStandardHorizon::HandleLine(const QByteArray& line) {
    if (downloading_) {
        // Skips "$" and the two talker letters: "$GPWPL,..." gives "WPL,". The comma is part of
        // the match, so a longer sentence name does not pass.
        const QByteArray kind = line.mid(3, 4).toUpper();
        if (kind == "WPL," || kind == "RTE,") {
            if (const auto fields = SplitChecked(line)) kind == "WPL," ? HandleWaypoint(*fields) : HandleRoute(*fields);
        }
    }
    // Collected sentences go on to the general NMEA handling as well, so the position display
    // keeps working during a download.
    Nmea().ProcessSentence(SentenceView(line));
}

int TStandardHorizon::FindWaypoint(const QString& name) const {
    for (std::size_t index = 0; index < waypoints_.size(); ++index) {
        if (waypoints_[index].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(index);
    }
    return -1;
}

void TStandardHorizon::HandleWaypoint(const QList<QByteArray>& fields) {
    if (fields.size() <= 5) return;
    const auto position = TryParseNmeaLatLon(SentenceView(fields[1]), SentenceView(fields[2]), SentenceView(fields[3]),
                                             SentenceView(fields[4]));
    if (!position) return;
    const QString name = FromAnsi(fields[5]);
    const int found = FindWaypoint(name);
    if (found >= 0) {
        // A repeated name moves the known waypoint and keeps its index, on which the routes rely.
        // `fresh_` runs parallel to `waypoints_`, so both grow together below.
        waypoints_[found].Location = *position;
        fresh_[found] = true;
    } else {
        waypoints_.push_back({.Name = name, .Location = *position});
        fresh_.push_back(true);
    }
    ShowCounts();
}

void TStandardHorizon::HandleRoute(const QList<QByteArray>& fields) {
    if (fields.size() <= 5 || fields[3].toUpper() != "C") return;
    bool totalOk = true;
    // An empty total becomes -1, which no accepted sentence number reaches: such a route is not
    // counted as complete, but the points it gathers are still imported. Text that is not a number
    // rejects the sentence.
    const int total = fields[1].isEmpty() ? -1 : fields[1].toInt(&totalOk);
    const auto number = IntegerField(fields, 2);
    if (!totalOk || !number) return;
    const QString name = FromAnsi(fields[4]);
    auto route = std::ranges::find_if(
        routes_, [&](const TRoute& each) { return each.Name.compare(name, Qt::CaseInsensitive) == 0; });
    if (route == routes_.end()) route = routes_.insert(routes_.end(), TRoute{.Name = name, .Total = total});
    // Only the next sentence in order extends a route; a repeated or early one is left.
    if (route->Complete || *number != route->Last + 1) return;
    // The names are resolved into a separate list first, so one unknown name leaves the route and
    // its `Last` untouched. The same sentence can then still be taken if it is repeated after the
    // waypoint has come in.
    std::vector<int> points;
    for (qsizetype index = 5; index < fields.size(); ++index) {
        const int waypoint = FindWaypoint(FromAnsi(fields[index]));
        if (waypoint < 0) return;
        points.push_back(waypoint);
    }
    route->Points.insert(route->Points.end(), points.begin(), points.end());
    route->Last = *number;
    // With a total of 2, sentence 1 sets `Last` to 1 and sentence 2 completes the route; from then
    // on further sentences under that name are ignored until the next download.
    if (route->Last == route->Total) {
        route->Complete = true;
        ++completeRoutes_;
    }
    ShowCounts();
}

void TStandardHorizon::ShowCounts() {
    if (!Transfer().IsRunning()) return;
    Transfer().SetStatusText(
        Translate("StandardHorizon.Waypoints", "Waypoints Received:") + ' ' + QString::number(ReceivedWaypointCount()) +
        "\r\n" + Translate("StandardHorizon.Routes", "Routes Received:") + ' ' + QString::number(completeRoutes_));
}

void TStandardHorizon::Download() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    // Each download takes what the unit sends this time: a waypoint of an earlier one that the user has deleted
    // since stays deleted, and a route taken before is taken again when it is sent again, changed or not. A route may
    // name waypoints that came in an earlier download.
    fresh_.assign(fresh_.size(), false);
    routes_.clear();
    completeRoutes_ = 0;
    downloading_ = true;
    Transfer().Begin(Translate("StandardHorizon.Waiting",
                               "Corvane is now waiting for waypoints and routes from the device.\r\n\r\nPlease "
                               "instruct your device to transmit waypoints and routes to begin the transfer.\r\n\r\n"
                               "When the transfer is complete click on the \"Close\" button."));
    Transfer().HideCounter();
}

void TStandardHorizon::ImportReceived() {
    TWaypointLibrary& library = libraries_.Waypoints;
    for (std::size_t index = 0; index < waypoints_.size(); ++index) {
        const TReceivedWaypoint& received = waypoints_[index];
        // Skips waypoints of earlier downloads and those the library already has under the same
        // name at nearly the same place, so a repeated download makes no duplicates.
        if (!fresh_[index] || FindNamedWaypointNear(library, received.Name, received.Location, 1.4)) continue;
        TCvnWP& waypoint = library.AddWaypoint(nullptr, received.Name, received.Location);
        waypoint.Time = NowUtc();
        waypoint.SetLocked(true);
        waypoint.Changed();
    }
    for (const TRoute& received : routes_) {
        if (received.Points.empty() || RouteExists(received)) continue;
        TCvnRoute& route = libraries_.Routes.NewRouteInSelectedFolder(received.Name);
        const TUpdateLock lock(route);
        for (const int index : received.Points) {
            route.AddPoint(waypoints_[index].Location, waypoints_[index].Name);
        }
    }
}

// Needs a route with at least one point, which the caller checks first. A library route counts as
// the same if it has the same name, ignoring case, as many points, and each point in order within
// 2.0 of the received one; a route that was changed on the unit therefore comes in as a new one.
bool TStandardHorizon::RouteExists(const TRoute& received) const {
    const TLatLong start = waypoints_[received.Points.front()].Location;
    for (const TCvnRoute* route : libraries_.Routes.CollectRoutesNear(start, 10.0, true)) {
        if (route->Name.compare(received.Name, Qt::CaseInsensitive) != 0) continue;
        if (route->Count() != static_cast<int>(received.Points.size())) continue;
        bool same = true;
        for (int index = 0; index < route->Count() && same; ++index) {
            same = GreatCircleDistanceBearing(route->GetPoint(index).Location(),
                                              waypoints_[received.Points[index]].Location)
                       .Distance <= 2.0;
        }
        if (same) return true;
    }
    return false;
}

void TStandardHorizon::UploadWaypoints(const TWaypointSelection& waypoints) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Transfer().Begin();
    for (const TCvnBaseWaypoint* waypoint : waypoints) {
        Send(CompleteSentence("$GPWPL," + FormatNmeaLatLong(waypoint->Location()).toLatin1() + ',' +
                              ToAnsi(CleanReceiverName(waypoint->Name()))));
    }
    Transfer().Finish();
}

void TStandardHorizon::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Transfer().Begin();
    // The loop pairs `points[index]` with the route's point of the same index: the name comes from
    // the waypoint, the position from the route itself.
    const std::vector<TCvnWP*> points = RouteWaypoints(route, libraries_.Waypoints);
    const QByteArray routeName = ToAnsi(BlankSeparators(name));
    QList<QByteArray> groups{routeName};
    for (std::size_t index = 0; index < points.size(); ++index) {
        const QByteArray pointName = ToAnsi(CleanReceiverName(points[index]->Name()));
        Send(CompleteSentence("$GPWPL," +
                              FormatNmeaLatLong(route.GetPoint(static_cast<int>(index)).Location()).toLatin1() + ',' +
                              pointName));
        // Starts a new group when the next name would take the text past the limit. With the route
        // name "LOOP" and names of six letters, eight points make 4 + 8 * 7 = 60 characters and
        // the ninth opens a new group. The second test keeps a group that holds only the route
        // name from being closed without a point, however long the names are.
        if (groups.back().size() + pointName.size() > RouteTextLength && groups.back() != routeName) {
            groups << routeName;
        }
        groups.back() += ',' + pointName;
    }
    // The route sentences follow the loop because each carries the number of groups, which is
    // known only once the points are divided; by then the waypoints they name have been sent.
    for (qsizetype group = 0; group < groups.size(); ++group) {
        Send(CompleteSentence("$GPRTE," + QByteArray::number(groups.size()) + ',' + QByteArray::number(group + 1) +
                              ",c," + groups[group]));
    }
    Transfer().Finish();
}
