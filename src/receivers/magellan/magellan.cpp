/*
 * Drives a Magellan receiver over its port, turning library data into "$PMGN" sentences and
 * received sentences into waypoints, routes and tracks. Incoming lines pass from ProcessInput
 * through HandleLine to HandleSentence, which checks and acknowledges them before it sorts them by
 * type. A transfer begins in Start, is set going by the version answer in HandleVersion, and is
 * cleaned up in EndTransfer. Queued sentences go out one at a time: AcknowledgeHead moves on to
 * the next, and TimerTick repeats one that was not answered. The flags pending_, endCloses_ and
 * progressByAcks_ tell these shared handlers which transfer they serve.
 */
#include "receivers/magellan/magellan.h"

#include <cmath>

#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/stored_text.h"

namespace {

constexpr double FeetToMetres = 0.3048;
/// Two route points to a route sentence, and one sentence for a route without points.
constexpr TRouteSentenceLayout RouteSentences{.Head = "$PMGNRTE", .NamesPerSentence = 2, .EvenEmpty = true};

QByteArray AltitudePart(double altitude) {
    if (altitude >= -200 && altitude <= 17500) return QByteArray::number(altitude, 'f', 0) + ",M,";
    return "0,M,";
}

/// Metres from a number and its unit; unknown when the number is unreadable.
double AltitudeOf(const QByteArray& number, const QByteArray& unit) {
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return UnknownAltitude;
    // Any unit but "F", an empty one included, counts as metres: 100 with "F" gives 30.48, 100
    // with "M" stays 100.
    return unit.trimmed().compare("F", Qt::CaseInsensitive) == 0 ? value * FeetToMetres : value;
}

}  // namespace

TMagellan::TMagellan(TLibraries libraries) : libraries_(libraries) {
    Capabilities = AllTransfers;
    // The timer runs from here on, also between transfers; TimerTick does nothing while countdown_
    // is 0.
    timer_.Start(Tick);
    connect(&Transfer(), &TGpsTransfer::OnEnd, this, [this] { EndTransfer(); });
}

void TMagellan::ProcessInput(const QByteArray& bytes) {
    // A sentence that cannot be read is dropped; the receiver repeats what was not answered.
    splitter_.FeedEach(bytes, [this](const QByteArray& line) { HandleLine(line); });
}

void TMagellan::HandleLine(const QByteArray& line) {
    Nmea().ProcessSentence(SentenceView(line));
    if (line.left(5).compare("$PMGN", Qt::CaseInsensitive) == 0) HandleSentence(line);
}

// Expects the line without its line end, so that the last three characters are "*" and the two
// checksum digits. The type is the three letters after "$PMGN".
void TMagellan::HandleSentence(const QByteArray& sentence) {
    if (sentence.size() < 4 || sentence[sentence.size() - 3] != '*' || !IsNmeaChecksumValid(SentenceView(sentence)))
        return;
    const QList<QByteArray> fields = SplitSentence(sentence);
    const QByteArray type = fields[0].mid(5, 3).toUpper();
    if (type == "CSM") {
        // An acknowledgement without a checksum counts for the head. One with another checksum is
        // ignored, so the head stays queued and the countdown goes on. The countdown must be
        // cleared before AcknowledgeHead, which starts it again when it writes the next sentence.
        if (fields.size() < 2 || fields[1].left(2).compare(headChecksum_, Qt::CaseInsensitive) == 0) {
            countdown_ = 0;
            AcknowledgeHead();
        }
        return;
    }
    // The answer goes out before the check for a repeat: a sentence that comes again must be
    // answered again, or the receiver would keep sending it.
    Write("$PMGNCSM," + sentence.right(2));
    if (sentence == lastTaken_) return;
    lastTaken_ = sentence;

    if (type == "VER") {
        HandleVersion(fields);
    } else if (type == "WPL") {
        TReceivedWaypoint waypoint = ParseWaypoint(fields);
        // In a route download the waypoints are held back, and HandleRoute fetches from them by
        // name. In every other state, also with no transfer running, a waypoint goes straight into
        // the library.
        if (pending_ == Pending::DownloadRoutes) {
            downloaded_.push_back(std::move(waypoint));
        } else {
            AddLibraryWaypoint(waypoint);
        }
    } else if (type == "TRK") {
        QString name;
        const TCvnTrackPoint point = ParseTrackPoint(fields, name);
        if (Transfer().IsRunning()) Transfer().SetProgress(++receivedPoints_);
        AddTrackPoint(point, name);
    } else if (type == "RTE") {
        HandleRoute(fields);
    } else if (type == "CMD" && FieldOf(fields, 1) == "END") {
        // A route download sees two of these. The first ends the waypoints, with endCloses_ still
        // false, and sends the request for routes; the second finds it true and finishes. An END
        // that nobody waits for has no effect.
        if (endCloses_) {
            endCloses_ = false;
            Transfer().Finish();
        } else if (pending_ == Pending::DownloadRoutes) {
            // The waypoints came first; now the routes follow.
            endCloses_ = true;
            Queue("$PMGNCMD,ROUTE");
        }
    }
}

void TMagellan::HandleVersion(const QList<QByteArray>& fields) {
    // Only the first version answer after Start counts; a further one would send the request
    // again.
    if (!versionPending_) return;
    versionPending_ = false;
    // Some receivers give no name.
    if (fields.size() < 3) return;
    const int id = FieldOf(fields, 1).trimmed().toInt();
    if (id >= 33) {
        // Such receivers would mix their NMEA output into the transfer.
        nmeaOff_ = true;
        Queue("$PMGNCMD,NMEAOFF");
    }
    Transfer().SetStatusText("GPS ID: " + QString::number(id) + "\r\nVersion: " + FromAnsi(fields[2]) +
                             "\r\nName: " + FromAnsi(FieldOf(fields, 3)));
    switch (pending_) {
        case Pending::UploadTrack:
        case Pending::UploadRoute:
        case Pending::UploadWaypoints:
            progressByAcks_ = true;
            for (const QByteArray& sentence : std::exchange(uploadSentences_, {})) Queue(sentence);
            // The maximum is the whole queue, with NMEAOFF if it was queued above. Three sentences
            // after NMEAOFF make 4, and the first acknowledgement leaves 3, so AcknowledgeHead
            // shows 1.
            Transfer().SetMaximum(static_cast<int>(queue_.size()));
            Transfer().SetProgress(0);
            // With nothing queued no acknowledgement will come to finish the transfer, so it ends
            // here.
            if (queue_.empty()) Transfer().Finish();
            break;
        case Pending::DownloadTracks:
            endCloses_ = true;
            receivedPoints_ = 0;
            Transfer().SetMaximum(0);
            Queue("$PMGNCMD,TRACK");
            break;
        case Pending::DownloadRoutes:
            endCloses_ = false;
            Queue("$PMGNCMD,WAYPOINT");
            break;
        case Pending::DownloadWaypoints:
            endCloses_ = true;
            Queue("$PMGNCMD,WAYPOINT");
            break;
        case Pending::None: break;
    }
}

// Field 3 must be "c", field 4 becomes the route's name, and the fields from 5 on go to
// routeNames_. Nothing is built until Take returns true; the names are then resolved before they
// are cleared for the next route.
void TMagellan::HandleRoute(const QList<QByteArray>& fields) {
    if (fields.size() < 7 || FieldOf(fields, 3).compare("c", Qt::CaseInsensitive) != 0) return;
    const auto total = IntegerField(fields, 1);
    const auto number = IntegerField(fields, 2);
    if (!total || !number) return;
    QStringList names;
    for (qsizetype index = 5; index < fields.size(); ++index) names << FromAnsi(fields[index]);
    if (!routeNames_.Take(*total, *number, names)) return;

    const std::vector<TCvnWP*> points =
        ResolveRouteNames(libraries_.Waypoints, routeNames_.Names(), downloaded_,
                          [this](TReceivedWaypoint& received) -> TCvnWP& { return AddLibraryWaypoint(received); });
    routeNames_.Clear();
    // A route whose waypoints did not come with it is still made, empty.
    AddRouteWaypoints(libraries_.Routes.NewRouteInSelectedFolder(FromAnsi(FieldOf(fields, 4))), points);
}

TCvnWP& TMagellan::AddLibraryWaypoint(const TReceivedWaypoint& received) {
    TCvnWP& waypoint = AddReceivedWaypoint(libraries_.Waypoints, received);
    waypoint.SetComment(received.Comment);
    SetReceiverSymbolIcon(waypoint, received.Icon);
    // Announced last, when comment and symbol are both in place.
    waypoint.Changed();
    return waypoint;
}

// The library owns the track and downloadTrack_ only watches it. The first point, or one that
// comes after the track has gone, makes a new track under the name it carries; names on later
// points are not used.
void TMagellan::AddTrackPoint(const TCvnTrackPoint& point, const QString& name) {
    auto track = downloadTrack_.lock();
    if (!track) {
        TCvn3Track& made = libraries_.Tracks.NewTrackInSelectedFolder(name);
        track = libraries_.Tracks.Share(&made);
        downloadTrack_ = track;
    }
    track->Add(point);
}

void TMagellan::Write(const QByteArray& sentence) {
    const QByteArray bytes = CompleteSentence(sentence);
    Send(bytes);
    emit OnRecLog(">> " + FromAnsi(bytes.trimmed()));
}

void TMagellan::Queue(const QByteArray& sentence) {
    // What comes after a new request answers it, even when it repeats an earlier sentence.
    lastTaken_.clear();
    queue_.push_back(sentence);
    // Only a sentence that finds the queue empty is written now; the others wait for
    // AcknowledgeHead.
    if (queue_.size() == 1) WriteHead();
}

void TMagellan::WriteHead() {
    // The checksum that the answer repeats is known before the sentence goes, so that an answer at once is taken.
    const QByteArray bytes = CompleteSentence(queue_.front());
    // A complete sentence ends in two checksum digits, carriage return and line feed, so the
    // digits start four bytes from the end: "*5A" and the line end give "5A".
    headChecksum_ = bytes.mid(bytes.size() - 4, 2);
    Write(queue_.front());
    countdown_ = Countdown;
}

void TMagellan::AcknowledgeHead() {
    // Acknowledgements of sentences that bypass the queue, such as the handshake, end here.
    if (queue_.empty()) return;
    queue_.pop_front();
    if (!queue_.empty()) WriteHead();
    if (Transfer().IsRunning() && progressByAcks_) {
        Transfer().SetProgress(Transfer().GetMaximum() - static_cast<int>(queue_.size()));
        if (queue_.empty()) Transfer().Finish();
    }
}

// Counts a write's 5 ticks down. The first passes silently, the next four log 4, 3, 2 and 1, and
// the last of these writes the head again, which sets the count back to 5. So an unanswered
// sentence is repeated every 5 x 400 ms = 2 s without limit.
void TMagellan::TimerTick() {
    if (countdown_ <= 0) return;
    if (countdown_ != Countdown) emit OnRecLog("++ Timeout - " + QString::number(countdown_));
    if (--countdown_ >= 1) return;
    // An unanswered handshake is not repeated: the transfer window waits, and the user ends it with Cancel.
    if (!queue_.empty()) WriteHead();
}

// For an upload, uploadSentences_ must be filled before this call, since HandleVersion takes them
// when the answer comes.
void TMagellan::Start(Pending pending) {
    pending_ = pending;
    queue_.clear();
    progressByAcks_ = false;
    endCloses_ = false;
    lastTaken_.clear();
    Transfer().Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    // Set before the request is written, so that an immediate answer is not ignored.
    versionPending_ = true;
    Write("$PMGNCMD,VERSION");
    Write("$PMGNCMD,HANDON");
    countdown_ = Countdown;
}

void TMagellan::EndTransfer() {
    queue_.clear();
    pending_ = Pending::None;
    versionPending_ = false;
    progressByAcks_ = false;
    endCloses_ = false;
    uploadSentences_.clear();
    downloaded_.clear();
    routeNames_.Clear();
    downloadTrack_.reset();
    // Comes last: the queue is empty by now, so NMEAON is written at once, and with
    // progressByAcks_ off its acknowledgement cannot finish a transfer. The exchange makes sure it
    // is sent once for each NMEAOFF.
    if (std::exchange(nmeaOff_, false)) Queue("$PMGNCMD,NMEAON");
}

void TMagellan::DownloadWaypoints() {
    if (CheckConnection() && !Transfer().IsRunning()) Start(Pending::DownloadWaypoints);
}

void TMagellan::DownloadRoutes() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    downloaded_.clear();
    routeNames_.Clear();
    Start(Pending::DownloadRoutes);
}

void TMagellan::DownloadTracks() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    downloadTrack_.reset();
    Start(Pending::DownloadTracks);
}

void TMagellan::UploadWaypoints(const TWaypointSelection& waypoints) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    std::vector<QByteArray> sentences;
    for (const TCvnBaseWaypoint* waypoint : waypoints) sentences.push_back(FormatWaypoint(*waypoint));
    uploadSentences_ = std::move(sentences);
    Start(Pending::UploadWaypoints);
}

void TMagellan::UploadRoute(const QString& /*name*/, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    const auto chosen = AskNumberedRoute(route, libraries_.Waypoints, AskRouteNumber,
                                         {Translate("Magellan.RouteNumber", "Magellan Route Number"), 1, 0, 1000});
    // Without a chosen route and number nothing has been started or sent.
    if (!chosen) return;
    uploadSentences_ = RouteUploadSentences(
        chosen->Points, [](const TCvnBaseWaypoint& point) { return FormatWaypoint(point); },
        [](const QString& point) { return ToAnsi(CleanReceiverName(point)); }, RouteSentences,
        "c," + QByteArray::number(chosen->Number));
    Start(Pending::UploadRoute);
}

void TMagellan::UploadTrack(const QString& name, const TCvnBaseTrack& track) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    std::vector<QByteArray> sentences;
    for (const TCvnTrackPoint& point : track.Points()) {
        sentences.push_back(FormatTrackPoint(point, sentences.empty() ? CleanReceiverName(name) : QString()));
    }
    uploadSentences_ = std::move(sentences);
    Start(Pending::UploadTrack);
}

// Numbers symbols a to z as 0 to 25 and then aa to yz as 26 to 675; anything else becomes "a". For
// 27, 27 / 26 = 1 gives "a" and 27 % 26 = 1 gives "b", so "ab".
QByteArray TMagellan::IconLetters(int icon) {
    constexpr int Letters = 26;
    if (icon < 0 || icon > Letters * Letters - 1) return "a";
    if (icon < Letters) return QByteArray(1, static_cast<char>('a' + icon));
    return QByteArray(1, static_cast<char>(96 + icon / Letters)) + static_cast<char>(97 + icon % Letters);
}

// Reverses IconLetters, in either case and skipping other characters. "ab" starts at 0 and becomes
// 0 * 26 + 1 + 26 = 27. Without any letter the result is -1.
int TMagellan::IconFromLetters(const QByteArray& letters) {
    int icon = -1;
    for (const char letter : letters) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        if (lower < 'a' || lower > 'z') continue;
        const int value = lower - 'a';
        // Past two letters the number would only grow; the receiver knows no such symbol.
        if (icon > 100000) return -1;
        icon = icon < 0 ? value : icon * 26 + value + 26;
    }
    return icon;
}

QByteArray TMagellan::FormatWaypoint(const TCvnBaseWaypoint& waypoint) {
    return FormatWaypoint(TReceivedWaypoint{.Name = waypoint.Name(),
                                            .Comment = waypoint.Comment(),
                                            .Location = waypoint.Location(),
                                            .Altitude = waypoint.Altitude,
                                            .Icon = waypoint.IconIndex});
}

// Fields 1 to 4 are the position, 5 and 6 the altitude, then name, comment and symbol, at the
// places where ParseWaypoint reads them. Separators are blanked in the comment because a comma
// there would shift the symbol.
QByteArray TMagellan::FormatWaypoint(const TReceivedWaypoint& waypoint) {
    return "$PMGNWPL," + FormatNmeaLatLong(waypoint.Location).toLatin1() + ',' + AltitudePart(waypoint.Altitude) +
           ToAnsi(CleanReceiverName(waypoint.Name)) + ',' + ToAnsi(BlankSeparators(waypoint.Comment)) + ',' +
           IconLetters(waypoint.Icon) + ',';
}

QByteArray TMagellan::FormatTrackPoint(const TCvnTrackPoint& point, const QString& name) {
    return "$PMGNTRK," + FormatNmeaLatLong(point.Location).toLatin1() + ',' + AltitudePart(point.Altitude) +
           FormatNmeaTime(point.Time).toLatin1() + ",A," + ToAnsi(BlankSeparators(name));
}

// Only the position is required; later fields are read as far as the sentence goes, and missing
// ones keep their defaults. An empty symbol field also keeps the default, where IconFromLetters
// would give -1.
TReceivedWaypoint TMagellan::ParseWaypoint(const QList<QByteArray>& fields) {
    if (fields.size() < 5) throw EBadData(Translate("Receivers.BadWaypoint", "Invalid waypoint information"));
    TReceivedWaypoint waypoint;
    waypoint.Location = ReadLatLonFields(fields, 1);
    if (fields.size() >= 7) waypoint.Altitude = AltitudeOf(fields[5], fields[6]);
    if (fields.size() >= 8) waypoint.Name = FromAnsi(fields[7]);
    if (fields.size() >= 9) waypoint.Comment = FromAnsi(fields[8]);
    if (fields.size() >= 10 && !fields[9].isEmpty()) waypoint.Icon = IconFromLetters(fields[9]);
    return waypoint;
}

TCvnTrackPoint TMagellan::ParseTrackPoint(const QList<QByteArray>& fields, QString& name) {
    if (fields.size() < 5) throw EBadData(Translate("Receivers.BadWaypoint", "Invalid waypoint information"));
    TCvnTrackPoint point;
    point.RecordSize = sizeof(TCvnTrackPoint);
    point.Location = ReadLatLonFields(fields, 1);
    point.Altitude = UnknownAltitude;
    point.Time = NowUtc();
    if (fields.size() >= 7) point.Altitude = static_cast<float>(AltitudeOf(fields[5], fields[6]));
    if (fields.size() >= 8) {
        // The fields read here give a time of day but no date, so today's UTC date is put before
        // it. An unreadable time leaves the moment of receipt.
        if (const auto time = TryParseNmeaTimeOfDay(FromAnsi(fields[7]))) point.Time = std::floor(NowUtc()) + *time;
    }
    name = fields.size() >= 10 ? FromAnsi(fields[9]) : QString();
    return point;
}

TMagellanExplorist::TMagellanExplorist(TLibraries libraries) : TMagellan(libraries) {
    UsesDeviceFiles = true;
}

// All downloads, uploads and file exchanges of this class come here with their kind alone; the
// selection, route or track handed to an upload is not used.
void TMagellanExplorist::SelectDeviceFiles(DataKind kind) {
    if (OpenCardExchange) {
        OpenCardExchange(kind);
        return;
    }
    emit OnMessage(Translate("Magellan.NoCard", "No card of a Magellan eXplorist was found."),
                   MessageKind::Information);
}
