/*
 * Sends waypoints and routes as "$ECWPL" and "$ECRTE", and stores those that arrive at any time,
 * without a download being started. HandleLine sorts the lines: waypoints go straight to the
 * library, route names gather in routeNames_ until the route is whole, and other sentences go to
 * the NMEA parser. Both paths end in AddLibraryWaypoint, which links a received waypoint to its
 * library one.
 */
#include "receivers/raymarine/raymarine.h"

#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/stored_text.h"

namespace {

constexpr TRouteSentenceLayout RouteSentences{.Head = "$ECRTE", .NamesPerSentence = 4, .EvenEmpty = true};

}  // namespace

TRayChart::TRayChart(TLibraries libraries) : TPacedSentenceDriver(libraries) {
    // The plotter sends of its own accord, so the library windows offer only the uploads.
    Capabilities.CanUploadRoutes = Capabilities.CanUploadWaypoints = true;
}

QByteArray TRayChart::FormatWaypoint(const TCvnBaseWaypoint& waypoint) {
    return "$ECWPL," + FormatNmeaLatLong(waypoint.Location()).toLatin1() + ',' +
           ToAnsi(CleanReceiverName(waypoint.Name()));
}

void TRayChart::HandleLine(const QByteArray& line) {
    // Skips the "$" and the two letters of the talker, so "$GPWPL" and "$ECWPL" are both "WPL".
    const QByteArray kind = line.mid(3, 3).toUpper();
    if (kind != "WPL" && kind != "RTE") {
        Nmea().ProcessSentence(SentenceView(line));
        return;
    }
    const auto fields = CheckedFields(line);
    // Comparing all that follows the talker drops a longer head such as "$ECWPLX", which the three
    // characters above let through.
    if (!fields || fields->front().mid(3).toUpper() != kind) return;
    if (kind == "WPL") {
        if (fields->size() < 6) throw EBadData(Translate("Receivers.BadWaypoint", "Invalid waypoint information"));
        TReceivedWaypoint waypoint;
        waypoint.Location = ReadLatLonFields(*fields, 1);
        waypoint.Name = FromAnsi((*fields)[5]).trimmed();
        AddLibraryWaypoint(StoreReceived(std::move(waypoint)));
        return;
    }
    const auto route = ReadRouteSentenceHead(*fields, 6, "cw");
    if (!route) return;
    QStringList names;
    for (qsizetype index = 5; index < fields->size(); ++index) names << FromAnsi((*fields)[index]);
    // Until Take reports true the names are only kept; they are cleared once the route is made, so
    // that they do not run into the next one.
    if (!routeNames_.Take(route->Total, route->Number, names)) return;
    MakeRouteInFolder(route->Name, RouteFolder,
                      [this](TReceivedWaypoint& received) -> TCvnWP& { return AddLibraryWaypoint(received); });
    routeNames_.Clear();
}

TCvnWP& TRayChart::AddLibraryWaypoint(TReceivedWaypoint& received) {
    // Sentences may repeat at any time, so a waypoint of that name near the position is used again
    // instead of being added twice.
    TCvnWP* waypoint = FindNamedWaypointNear(libraries_.Waypoints, received.Name, received.Location, 1.4);
    if (!waypoint) {
        // The sentence has only name and position: an existing waypoint keeps the rest as the user made it.
        waypoint = &AddReceivedWaypoint(libraries_.Waypoints, received);
        waypoint->SetComment({});
        waypoint->Changed();
    }
    received.Link = libraries_.Waypoints.Share(waypoint);
    return *waypoint;
}

void TRayChart::UploadWaypoints(const TWaypointSelection& waypoints) {
    UploadWaypointSentences(waypoints, FormatWaypoint);
}

void TRayChart::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    // The point names get the same cleaning as in FormatWaypoint, so that the route refers to the
    // names sent with its waypoints.
    BeginUpload(RouteUploadSentences(
        RouteWaypointCopies(route, libraries_.Waypoints), FormatWaypoint,
        [](const QString& point) { return ToAnsi(CleanReceiverName(point)); }, RouteSentences,
        "c," + ToAnsi(BlankSeparators(name))));
}
