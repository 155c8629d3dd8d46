/*
 * Turns a receiver's byte stream into sentences and fields, and library routes and waypoints into
 * sentences to send. On the way in, the splitter's lines are cut into fields, route names are
 * gathered over numbered sentences, and those names are matched with received and library
 * waypoints. On the way out, a route's points become waypoint sentences, followed by the sentences
 * that name them. Checksums are left off until `CompleteSentence` adds them as the last step. The
 * splitter and the route collector keep state between calls, so neither can serve two streams at
 * once.
 */
#include "receivers/common/text_link.h"

#include "core/text/nmea_fields.h"
#include "gps/drivers/gps_driver.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "platform/errors.h"

TLatLong ReadLatLonFields(const QList<QByteArray>& fields, qsizetype first) {
    return ParseNmeaLatLon(SentenceView(fields[first]), SentenceView(fields[first + 1]),
                           SentenceView(fields[first + 2]), SentenceView(fields[first + 3]));
}

// The unfinished line stays in `partial_` between calls: "$GPW" in one piece and "PL,1" with CR LF
// in the next give "$GPWPL,1" on the second call.
std::vector<QByteArray> TLineSplitter::Feed(QByteArrayView bytes) {
    std::vector<QByteArray> lines;
    for (const char byte : bytes) {
        if (byte == '\r' || byte == '\n') {
            // The LF of a CR LF pair finds `partial_` already empty, so it adds no second line.
            if (!partial_.isEmpty() && !discarding_) lines.push_back(partial_);
            partial_.clear();
            discarding_ = false;
            continue;
        }
        if (discarding_) continue;
        if (partial_.isEmpty() && byte != '$') continue;
        // A line of exactly 1024 bytes still passes. One byte more drops it, and the rest up to
        // the next CR or LF goes too, so that its tail is not taken for a new line.
        if (partial_.size() >= MaxLine) {
            partial_.clear();
            discarding_ = true;
            continue;
        }
        partial_ += byte;
    }
    return lines;
}

void TLineSplitter::FeedEach(QByteArrayView bytes, const std::function<void(const QByteArray&)>& take) {
    // The whole piece is split before the first call to `take`, so the splitter's state is
    // complete even if `take` throws something else and the remaining lines are lost.
    for (const QByteArray& line : Feed(bytes)) {
        try {
            take(line);
        } catch (const ECorvane&) {
            // A line that cannot be read is left out.
        }
    }
}

QList<QByteArray> SplitSentence(QByteArray sentence) {
    // In "$A,1*5C" the '*' stands at 7 - 3 = 4, so "$A,1" remains. The two digits are dropped
    // without being compared with the text.
    if (sentence.size() >= 4 && sentence[sentence.size() - 3] == '*') sentence.chop(3);
    return sentence.split(',');
}

// A missing field reads as an empty one, and that fails the conversion as "12.5" does; " 12 "
// gives 12.
std::optional<int> IntegerField(const QList<QByteArray>& fields, qsizetype index) {
    bool ok = false;
    const int value = FieldOf(fields, index).trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

namespace {

/// The base letters of Windows-1252 codes 192 to 255; a blank where there is none.
constexpr std::string_view AccentedBase = "AAAAAA CEEEEIII  NOOOOO  UU UY  aaaaaa ceeeeiiiionooooo  uuuuy y";
// The index is the code less 192, so 0 to 63: code 252 takes entry 60, a 'u'. One character too
// few would shift letters and read past the end.
static_assert(AccentedBase.size() == 64);

QString CleanCharacter(QChar character) {
    const char16_t code = character.unicode();
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) {
        return character;
    }
    // Tested before the table, whose range includes this code but has room for one letter only.
    if (code == 0xDF) return "ss";
    if (code >= 192 && code <= 255) return QString(QChar(AccentedBase[code - 192]));
    return " ";
}

}  // namespace

// Because of "ss" the result can be longer than the name, so a length limit has to be applied
// afterwards.
QString CleanReceiverName(const QString& name) {
    QString clean;
    clean.reserve(name.size());
    for (const QChar character : name) clean += CleanCharacter(character);
    return clean;
}

QString BlankSeparators(const QString& text) {
    QString clean = text;
    for (QChar& character : clean) {
        if (character == ',' || character == '*' || character == '$' || character.unicode() < 0x20 ||
            character.unicode() == 0x7F || character.category() == QChar::Other_Control) {
            character = ' ';
        }
    }
    return clean;
}

QByteArray CompleteSentence(const QByteArray& sentence) {
    return AppendNmeaChecksum(QByteArrayView(sentence));
}

std::vector<QByteArray> RouteNameSentences(QByteArrayView head, QByteArrayView route,
                                           const std::vector<QByteArray>& names, int namesPerSentence, bool evenEmpty) {
    const int count = static_cast<int>(names.size());
    // Rounds up: 7 names at 3 a sentence give (7 + 2) / 3 = 3 sentences, the last with one name.
    // `namesPerSentence` must be at least 1, being the divisor.
    const int total = (count + namesPerSentence - 1) / namesPerSentence;
    std::vector<QByteArray> sentences;
    // Without names the total is 0, and `evenEmpty` alone lets the first pass run.
    for (int sentence = 1; (evenEmpty && sentence == 1) || sentence <= total; ++sentence) {
        QByteArray text = head.toByteArray() + ',' + QByteArray::number(total) + ',' + QByteArray::number(sentence) +
                          ',' + route.toByteArray();
        const int first = (sentence - 1) * namesPerSentence;
        for (int index = first; index < std::min(count, first + namesPerSentence); ++index) text += ',' + names[index];
        sentences.push_back(text);
    }
    return sentences;
}

std::vector<QByteArray> RouteUploadSentences(const std::vector<TCvnBaseWaypoint>& points,
                                             const std::function<QByteArray(const TCvnBaseWaypoint&)>& format,
                                             const std::function<QByteArray(const QString&)>& nameOf,
                                             const TRouteSentenceLayout& layout, QByteArrayView route) {
    std::vector<QByteArray> sentences;
    std::vector<QByteArray> names;
    for (const TCvnBaseWaypoint& waypoint : points) {
        sentences.push_back(format(waypoint));
        names.push_back(nameOf(waypoint.Name()));
    }
    // The route sentences go last, after the waypoints they name. `format` and `nameOf` have to
    // write a name alike, or the route refers to names that no waypoint sentence carried.
    std::ranges::move(RouteNameSentences(layout.Head, route, names, layout.NamesPerSentence, layout.EvenEmpty),
                      std::back_inserter(sentences));
    return sentences;
}

std::vector<TCvnWP*> RouteWaypoints(const TCvnBaseRoute& route, TWaypointLibrary& waypoints) {
    std::vector<TCvnWP*> linked;
    for (const TCvnRoutePoint& point : route.Points()) {
        TCvnWP* waypoint = waypoints.Find(point.Waypoint());
        if (!waypoint) waypoint = FindWaypointAt(waypoints, point.Location());
        if (!waypoint) {
            waypoint = &waypoints.AddRouteWaypoint(point.Location());
            waypoint->SetHidden(true);
        }
        linked.push_back(waypoint);
    }
    return linked;
}

namespace {

/// `RouteWaypointCopies` in two steps around a question: made before it, `Complete` once the user goes on.
class TPendingRouteWaypoints {
public:
    // Reads the library without adding to it: a point that has no waypoint leaves an empty entry
    // for `Complete` to fill.
    TPendingRouteWaypoints(const TCvnBaseRoute& route, const TWaypointLibrary& waypoints);
    std::vector<TCvnBaseWaypoint> Complete(TWaypointLibrary& waypoints) const;

private:
    // Runs parallel to `locations_`, with one entry per route point.
    std::vector<std::optional<TCvnBaseWaypoint>> found_;
    std::vector<TLatLong> locations_;
};

}  // namespace

TPendingRouteWaypoints::TPendingRouteWaypoints(const TCvnBaseRoute& route, const TWaypointLibrary& waypoints) {
    for (const TCvnRoutePoint& point : route.Points()) {
        TCvnWP* waypoint = waypoints.Find(point.Waypoint());
        if (!waypoint) waypoint = FindWaypointAt(waypoints, point.Location());
        found_.push_back(waypoint ? std::optional<TCvnBaseWaypoint>(*waypoint) : std::nullopt);
        locations_.push_back(point.Location());
    }
}

// Works from the stored copies and positions, not from the route, which may have changed or gone
// since.
std::vector<TCvnBaseWaypoint> TPendingRouteWaypoints::Complete(TWaypointLibrary& waypoints) const {
    std::vector<TCvnBaseWaypoint> copies;
    for (std::size_t index = 0; index < found_.size(); ++index) {
        if (found_[index]) {
            copies.push_back(*found_[index]);
            continue;
        }
        // Where an earlier point of the route has just been given one, a later one at the same place shares it.
        TCvnWP* waypoint = FindWaypointAt(waypoints, locations_[index]);
        if (!waypoint) {
            waypoint = &waypoints.AddRouteWaypoint(locations_[index]);
            waypoint->SetHidden(true);
        }
        copies.emplace_back(*waypoint);
    }
    return copies;
}

std::vector<TCvnBaseWaypoint> RouteWaypointCopies(const TCvnBaseRoute& route, TWaypointLibrary& waypoints) {
    return TPendingRouteWaypoints(route, waypoints).Complete(waypoints);
}

std::optional<TNumberedRoute> AskNumberedRoute(const TCvnBaseRoute& route, TWaypointLibrary& waypoints,
                                               const std::function<std::optional<int>(const TRouteNumberRequest&)>& ask,
                                               const TRouteNumberRequest& request) {
    const TPendingRouteWaypoints pending(route, waypoints);
    const std::optional<int> number = ask(request);
    // Leaving before `Complete` is what keeps a Cancel from adding hidden waypoints.
    if (!number) return std::nullopt;
    return TNumberedRoute{*number, pending.Complete(waypoints)};
}

void AddRouteWaypoints(TCvnRoute& route, const std::vector<TCvnWP*>& waypoints) {
    const TUpdateLock lock(route);
    for (TCvnWP* waypoint : waypoints) route.AddWaypoint(*waypoint);
}

TCvnWP& AddReceivedWaypoint(TWaypointLibrary& waypoints, const TReceivedWaypoint& received) {
    TCvnWP& waypoint = waypoints.AddWaypoint(nullptr, received.Name, received.Location);
    // A received waypoint carries no time, so it gets that of the transfer. Its comment is not
    // taken over here.
    waypoint.Time = NowUtc();
    waypoint.Altitude = received.Altitude;
    waypoint.SetProximity(0);
    waypoint.IconIndex = received.Icon;
    waypoint.DeviceDisplay = 0;
    waypoint.SetLocked(true);
    return waypoint;
}

TCvnWP* FindNamedWaypointNear(TWaypointLibrary& waypoints, const QString& name, const TLatLong& position,
                              double metres) {
    // Another waypoint at the same spot does not hide the namesake, which would be added again on every transfer.
    const auto nearest = waypoints.FindNearestWaypoint(position, name);
    if (!nearest || nearest->Distance > metres) return nullptr;
    return nearest->Waypoint->Name().compare(name, Qt::CaseInsensitive) == 0 ? nearest->Waypoint : nullptr;
}

// A name that no received waypoint has adds no point; one that two received waypoints share adds
// both.
std::vector<TCvnWP*> ResolveRouteNames(TWaypointLibrary& waypoints, const QStringList& names,
                                       std::vector<TReceivedWaypoint>& received,
                                       const std::function<TCvnWP&(TReceivedWaypoint&)>& take) {
    std::vector<TCvnWP*> points;
    for (const QString& name : names) {
        for (TReceivedWaypoint& each : received) {
            if (each.Name.compare(name, Qt::CaseInsensitive) != 0) continue;
            TCvnWP* waypoint = each.Link.lock().get();
            if (!waypoint) waypoint = FindNamedWaypointNear(waypoints, each.Name, each.Location, 0.1);
            // `take` gets an element of `received` while the loop runs over it, so it must not add
            // or remove elements there.
            if (!waypoint) waypoint = &take(each);
            // Linked at once, so that a route passing the same name again finds this waypoint
            // without a second call to `take`.
            each.Link = waypoints.Share(waypoint);
            points.push_back(waypoint);
        }
    }
    return points;
}

// With a total of 3, the numbers 1, 2, 2, 3 skip the second 2 and complete at 3. If 2 is lost, 3
// is refused and the route stays incomplete until a new 1 starts it over. The names remain after
// completion until `Clear` or the next 1.
bool TRouteSentences::Take(int total, int number, const QStringList& names) {
    if (number == 1) Clear();
    if (number != last_ + 1) return false;
    last_ = number;
    names_ += names;
    return number == total;
}
