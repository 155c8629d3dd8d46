/*
 * Takes waypoint and route sentences from the receiver into the libraries and turns waypoints and
 * routes into sentences for upload. HandleLine sorts the received lines: one with a foreign head
 * goes to the NMEA decoder, a waypoint enters the library at once through TakeIn, and the names of
 * a route gather in routeNames_ until the route is complete. The names are then resolved to
 * library waypoints, again through TakeIn. Both uploads write waypoints with FormatWaypoint and
 * hand over the control sentence that HandleLine takes as the end of a download.
 */
#include "receivers/furuno/furuno.h"

#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "platform/stored_text.h"

namespace {

constexpr int NameLength = 6;
constexpr int CommentLength = 16;
constexpr TRouteSentenceLayout RouteSentences{.Head = "$GPRTE", .NamesPerSentence = 8};
/// The punctuation that a comment keeps.
constexpr QStringView CommentPunctuation = u"&()+-/=?_";

QByteArray FormatRouteNumber(int number) {
    return QByteArray::number(number).rightJustified(3, '0');
}

}  // namespace

TFuruno::TFuruno(TLibraries libraries) : TPacedSentenceDriver(libraries) {
    Capabilities.CanUploadRoutes = Capabilities.CanUploadWaypoints = true;
    Capabilities.CanDownloadRoutes = Capabilities.CanDownloadWaypoints = true;
}

// Cut first and padded afterwards, so "AB" becomes four blanks and "AB". HandleLine trims the
// names it reads, so the padding does not come back into the library.
QString TFuruno::CleanName(const QString& name) {
    return CleanReceiverName(name).left(NameLength).rightJustified(NameLength, ' ');
}

QString TFuruno::CleanComment(const QString& comment) {
    QString clean;
    for (const QChar character : comment) {
        if (CommentPunctuation.contains(character)) {
            clean += character;
            continue;
        }
        // Cleaned one character at a time, so that a blank standing for a single character can be
        // told and turned into '_'. The cut to 16 waits until after the loop because it counts the
        // cleaned text.
        const QString letters = CleanReceiverName(QString(character)).toUpper();
        clean += letters == " " ? QString("_") : letters;
    }
    return clean.left(CommentLength);
}

// The position fills fields 2 to 5, the name is field 6 and the comment, behind "@q", field 8.
// HandleLine reads them at the same places.
QByteArray TFuruno::FormatWaypoint(const TCvnBaseWaypoint& waypoint) {
    return "$PFEC,GPwpl," + FormatNmeaLatLong(waypoint.Location()).toLatin1() + ',' +
           ToAnsi(CleanName(waypoint.Name())) + ",,@q" + ToAnsi(CleanComment(waypoint.Comment())) + ",A,,,,";
}

void TFuruno::HandleLine(const QByteArray& line) {
    const bool own = line.left(5).compare("$PFEC", Qt::CaseInsensitive) == 0 ||
                     line.left(6).compare("$GPRTE", Qt::CaseInsensitive) == 0;
    if (!own) {
        Nmea().ProcessSentence(SentenceView(line));
        return;
    }
    const auto checked = CheckedFields(line);
    if (!checked || checked->size() < 3) return;
    const QList<QByteArray>& fields = *checked;
    const QByteArray kind = fields[1].toUpper();
    if (fields[0].toUpper() == "$PFEC" && kind == "GPWPL") {
        if (fields.size() < 12) throw EBadData(Translate("Receivers.BadWaypoint", "Invalid waypoint information"));
        TReceivedWaypoint waypoint;
        waypoint.Location = ReadLatLonFields(fields, 2);
        waypoint.Name = FromAnsi(fields[6]).trimmed();
        // After a two-character prefix.
        waypoint.Comment = FromAnsi(fields[8].mid(2, CommentLength)).trimmed();
        // TakeIn gets the stored record and not the local one, which has been moved from, because
        // it writes the library link into it.
        TakeIn(StoreReceived(std::move(waypoint)));
    } else if (fields[0].toUpper() == "$PFEC" && kind == "GPXFR") {
        if (fields.size() >= 4 && fields[2] == "CTL" && fields[3] == "E") Transfer().Finish();
    } else if (fields[0].toUpper() == "$GPRTE") {
        const auto route = ReadRouteSentenceHead(fields, 7, "c");
        if (!route) return;
        QStringList names;
        // Each name behind the receiver's one-character skip code.
        for (qsizetype index = 5; index < fields.size(); ++index) names << FromAnsi(fields[index].mid(1)).trimmed();
        // Until Take reports the route complete, its names only collect and no route is created.
        // They are cleared before the route is built, so that the next one starts with an empty
        // list.
        if (!routeNames_.Take(route->Total, route->Number, names)) return;
        const std::vector<TCvnWP*> points =
            ResolveRoute([this](TReceivedWaypoint& received) -> TCvnWP& { return TakeIn(received); });
        routeNames_.Clear();
        AddRouteWaypoints(libraries_.Routes.NewRouteInSelectedFolder(route->Name), points);
    }
}

// Reuses a waypoint of the same name within 1.4 metres and adds one otherwise. Resolving a route
// calls this again for records already taken in, which this search keeps from becoming duplicates.
TCvnWP& TFuruno::TakeIn(TReceivedWaypoint& received) {
    TCvnWP* waypoint = FindNamedWaypointNear(libraries_.Waypoints, received.Name, received.Location, 1.4);
    if (!waypoint) waypoint = &AddReceivedWaypoint(libraries_.Waypoints, received);
    // The sentence carries name, position and comment; what else the user gave a waypoint stays. Like a new one, it
    // is marked with the time of the transfer and locked where the receiver has it.
    waypoint->SetComment(received.Comment);
    waypoint->Time = NowUtc();
    waypoint->SetLocked(true);
    waypoint->Changed();
    received.Link = libraries_.Waypoints.Share(waypoint);
    return *waypoint;
}

void TFuruno::UploadWaypoints(const TWaypointSelection& waypoints) {
    UploadWaypointSentences(waypoints, FormatWaypoint, "$PFEC,GPxfr,CTL,E");
}

void TFuruno::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    const QString comment = CleanComment(name);
    const auto chosen = AskNumberedRoute(route, libraries_.Waypoints, AskRouteNumber,
                                         {Translate("Furuno.RouteNumber", "Furuno Route Number"), 1, 1, 51});
    if (!chosen) return;
    const QByteArray routeNumber = FormatRouteNumber(chosen->Number);
    const QByteArray skipCode = ToAnsi(BlankSeparators(FurunoSkipCode.Get()));
    std::vector<QByteArray> sentences = RouteUploadSentences(
        chosen->Points, FormatWaypoint,
        [&skipCode](const QString& point) { return skipCode + ToAnsi(CleanName(point)); }, RouteSentences,
        "C," + routeNumber);
    // The route sentences carry only the number, so the route's name follows as a comment under
    // that number, padded like "007". The control sentence must stay last.
    sentences.push_back("$PFEC,GPrtc," + routeNumber + ',' + ToAnsi(comment));
    sentences.push_back("$PFEC,GPxfr,CTL,E");
    BeginUpload(sentences);
}
