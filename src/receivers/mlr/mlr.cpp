/*
 * Turns library waypoints and routes into "$GPWPL" and "$GPRTE" sentences for upload, and reads
 * the same sentences back during a download. StartDownload sets the mode that HandleLine checks.
 * Each waypoint then goes through ParseWaypoint to AddLibraryWaypoint, while route sentences only
 * gather names until a route can be made. TransferEnded undoes what a download leaves behind: the
 * mode, the hidden waypoints and the gathered names.
 */
#include "receivers/mlr/mlr.h"

#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/stored_text.h"

namespace {

// The position of a character is its icon number: 'A' is icon 10, and 'E', which FormatWaypoint
// sends for an icon out of range, is icon 14.
constexpr QStringView IconCodes = u"0123456789ABCDEFGHIJ";
constexpr int NameLength = 6;
constexpr int CommentLength = 22;
constexpr TRouteSentenceLayout RouteSentences{.Head = "$GPRTE", .NamesPerSentence = 5, .EvenEmpty = true};
/// A route entry that the receiver leaves empty.
constexpr QStringView EmptyEntry = u"------";

// Working character by character lets a dash bypass CleanReceiverName; only the comment asks for
// that.
QString Upper(const QString& text, bool keepDash) {
    QString clean;
    for (const QChar character : text) {
        clean += keepDash && character == '-' ? QString(character) : CleanReceiverName(QString(character)).toUpper();
    }
    return clean;
}

}  // namespace

TMLR::TMLR(TLibraries libraries) : TPacedSentenceDriver(libraries) {
    Capabilities.CanUploadRoutes = Capabilities.CanUploadWaypoints = true;
    Capabilities.CanDownloadRoutes = Capabilities.CanDownloadWaypoints = true;
}

QString TMLR::CleanName(const QString& name) {
    // The fixed width puts the icon code at index 6, where ParseWaypoint looks for it, however
    // short the name is.
    return Upper(name, false).leftJustified(NameLength, ' ', true);
}

QString TMLR::CleanComment(const QString& comment) {
    return Upper(comment, true).left(CommentLength);
}

QByteArray TMLR::FormatWaypoint(const TCvnBaseWaypoint& waypoint) {
    const int icon = waypoint.IconIndex;
    const QChar code = icon >= 0 && icon < IconCodes.size() ? IconCodes[icon] : QChar('E');
    return "$GPWPL," + FormatNmeaLatLong(waypoint.Location()).toLatin1() + ',' +
           ToAnsi(CleanName(waypoint.Name()) + code + CleanComment(waypoint.Comment()));
}

TReceivedWaypoint TMLR::ParseWaypoint(const QList<QByteArray>& fields) {
    if (fields.size() < 6) throw EBadData(Translate("Receivers.BadWaypoint", "Invalid waypoint information"));
    TReceivedWaypoint waypoint;
    waypoint.Location = ReadLatLonFields(fields, 1);
    // The sixth field packs three values without separators: "CAMP  ABY LAKE" is the name "CAMP",
    // icon 10 and the comment "BY LAKE". With six characters or fewer there is only a name.
    const QString packed = FromAnsi(fields[5]);
    waypoint.Name = packed.left(NameLength).trimmed();
    if (packed.size() > NameLength) {
        // A character outside IconCodes gives -1, which FormatWaypoint would send back as 'E'.
        waypoint.Icon = static_cast<int>(IconCodes.indexOf(packed[NameLength]));
        waypoint.Comment = packed.mid(NameLength + 1).trimmed();
    }
    return waypoint;
}

void TMLR::HandleLine(const QByteArray& line) {
    const QByteArray head = line.left(6).toUpper();
    // A route download takes waypoints too, because a route sentence names its points without
    // their positions. Outside a download both kinds go to the NMEA parser.
    const bool taken = (head == "$GPWPL" && mode_ != Mode::None) || (head == "$GPRTE" && mode_ == Mode::Routes);
    if (!taken) {
        Nmea().ProcessSentence(SentenceView(line));
        return;
    }
    const auto fields = CheckedFields(line);
    // The head was cut to six characters, so "$GPWPLX" would match as well; the size of the whole
    // first field rules it out.
    if (!fields || fields->front().size() != 6) return;
    if (head == "$GPWPL") {
        AddLibraryWaypoint(StoreReceived(ParseWaypoint(*fields)));
        return;
    }
    const auto route = ReadRouteSentenceHead(*fields, 6, "c");
    if (!route) return;
    QStringList names;
    for (qsizetype index = 5; index < fields->size(); ++index) {
        const QString name = FromAnsi((*fields)[index]).trimmed();
        if (name.compare(EmptyEntry, Qt::CaseInsensitive) != 0) names << name;
    }
    if (!routeNames_.Take(route->Total, route->Number, names)) return;
    MakeRouteInFolder(route->Name, RouteFolder,
                      [this](TReceivedWaypoint& received) -> TCvnWP& { return AddLibraryWaypoint(received); });
    routeNames_.Clear();
}

TCvnWP& TMLR::AddLibraryWaypoint(TReceivedWaypoint& received) {
    TWaypointLibrary& waypoints = libraries_.Waypoints;
    // The search goes by prefix because the library's name may be longer than the six characters
    // received.
    const auto found = waypoints.FindWaypointByNamePrefixNear(received.Name, received.Location, 1.4, false);
    TCvnWP* waypoint = found ? found->Waypoint : nullptr;
    if (!waypoint) waypoint = &AddReceivedWaypoint(libraries_.Waypoints, received);
    // The sentence carries only name, icon and comment; what the user gave an existing waypoint stays.
    waypoint->SetComment(received.Comment);
    waypoint->IconIndex = received.Icon;
    SetReceiverSymbolIcon(*waypoint, received.Icon);
    waypoint->Changed();
    // Only waypoints hidden here are noted, so one that the user had hidden stays hidden after the
    // transfer, and one received twice is noted once.
    if (!waypoint->Hidden()) {
        waypoint->SetHidden(true);
        hidden_.push_back(libraries_.Waypoints.Share(waypoint));
    }
    received.Link = libraries_.Waypoints.Share(waypoint);
    return *waypoint;
}

void TMLR::StartDownload(Mode mode) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    hidden_.clear();
    // Set before the download begins, so that HandleLine already takes the first sentence.
    mode_ = mode;
    BeginDownload(Translate("Mlr.Waiting", "Waiting for Waypoints and Routes.\r\nClick on Close when done"));
}

void TMLR::DownloadWaypoints() {
    StartDownload(Mode::Waypoints);
}

void TMLR::DownloadRoutes() {
    StartDownload(Mode::Routes);
}

void TMLR::TransferEnded() {
    mode_ = Mode::None;
    for (const auto& waypoint : std::exchange(hidden_, {})) {
        // The weak pointer lets a waypoint be deleted during the download; it is then passed over.
        if (const auto kept = waypoint.lock()) kept->SetHidden(false);
    }
    routeNames_.Clear();
}

void TMLR::UploadWaypoints(const TWaypointSelection& waypoints) {
    UploadWaypointSentences(waypoints, FormatWaypoint);
}

void TMLR::UploadRoute(const QString& /*name*/, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    const auto chosen = AskNumberedRoute(route, libraries_.Waypoints, AskRouteNumber,
                                         {Translate("Mlr.RouteNumber", "MLR Route Number"), 1, 1, 51});
    if (!chosen) return;
    // Always at least two digits: route 7 is sent as "07". The point names go through CleanName,
    // so they match those in the waypoint sentences.
    const QByteArray routeNumber = QByteArray::number(chosen->Number).rightJustified(2, '0');
    BeginUpload(RouteUploadSentences(
        chosen->Points, FormatWaypoint, [](const QString& point) { return ToAnsi(CleanName(point)); }, RouteSentences,
        "C," + routeNumber));
}
