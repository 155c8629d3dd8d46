#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/units/units.h"
#include "libraries/libraries.h"

class TCvnBaseRoute;
class TCvnBaseWaypoint;
class TCvnRoute;
class TCvnWP;
struct TRouteNumberRequest;
class TWaypointLibrary;

/// Cuts received text into lines. Noise before a line's '$' is skipped, a line split over two pieces is joined, and a
/// line that grows past `MaxLine` without an end is thrown away, so that a babbling line cannot fill the memory.
class TLineSplitter {
public:
    static constexpr qsizetype MaxLine = 1024;

    /// The complete lines, without CR or LF, each starting at its '$'.
    std::vector<QByteArray> Feed(QByteArrayView bytes);
    /// Hands each complete line to `take`, in order. A line that `take` cannot read (it throws ECorvane) is dropped
    /// and the lines after it are still handed on.
    void FeedEach(QByteArrayView bytes, const std::function<void(const QByteArray&)>& take);

private:
    QByteArray partial_;
    bool discarding_ = false;
};

/// A sentence without its "*hh" checksum, cut at every comma; empty fields count.
QList<QByteArray> SplitSentence(QByteArray sentence);
/// The bytes of a field or line as the NMEA readers take them.
inline std::string_view SentenceView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
/// The position in the four fields from `first` on: latitude, N or S, longitude, E or W. The caller has checked
/// that they are there.
TLatLong ReadLatLonFields(const QList<QByteArray>& fields, qsizetype first);
/// Field `index`, or an empty one.
inline QByteArray FieldOf(const QList<QByteArray>& fields, qsizetype index) {
    return index < fields.size() ? fields[index] : QByteArray();
}
/// The whole number of a field, or nothing.
std::optional<int> IntegerField(const QList<QByteArray>& fields, qsizetype index);

/// A name as the receivers take it: letters and digits, accented letters as their base letter, "ss" for the sharp s,
/// and a blank for everything else. Case is kept; the length is not limited.
QString CleanReceiverName(const QString& name);
/// A free text put into a sentence: a comma, '*', '$' or any control character would shift the fields or start a
/// sentence of its own, so each becomes a blank.
QString BlankSeparators(const QString& text);

/// A sentence ready to be written: the text, '*', its checksum and CR LF.
QByteArray CompleteSentence(const QByteArray& sentence);

/// The library waypoints of a route's points, in order: the one a point is linked to, else one at its position,
/// else a new hidden route waypoint, as a route does when it links its points.
std::vector<TCvnWP*> RouteWaypoints(const TCvnBaseRoute& route, TWaypointLibrary& waypoints);
/// Copies of `RouteWaypoints`, for an upload that asks the user nothing first.
std::vector<TCvnBaseWaypoint> RouteWaypointCopies(const TCvnBaseRoute& route, TWaypointLibrary& waypoints);
/// A route as the user chose to send it: the number it takes on the receiver, and its `RouteWaypointCopies`.
struct TNumberedRoute {
    int Number = 0;
    std::vector<TCvnBaseWaypoint> Points;
};
/// Asks `ask` the number under which to send the route, and gives it with the route's waypoints. The waypoints that
/// the points have are copied before the question: while it is up another window may change or delete the route and
/// its waypoints, and the receiver gets them as they were when chosen. The hidden route waypoints of the points that
/// have none are added only once the user goes on; a Cancel gives nothing and leaves the library as it was.
std::optional<TNumberedRoute> AskNumberedRoute(const TCvnBaseRoute& route, TWaypointLibrary& waypoints,
                                               const std::function<std::optional<int>(const TRouteNumberRequest&)>& ask,
                                               const TRouteNumberRequest& request);

/// Appends the library waypoints to a received route as its points, in order; those who watch the route hear of it
/// once.
void AddRouteWaypoints(TCvnRoute& route, const std::vector<TCvnWP*>& waypoints);

/// The numbered route sentences of a route's point names, without checksums: `head` (such as "$GPRTE"), the count of
/// sentences, the number of this one, `route` (its kind and name or number fields), and at most `namesPerSentence`
/// names. With no names there is one such sentence when `evenEmpty`, else none.
std::vector<QByteArray> RouteNameSentences(QByteArrayView head, QByteArrayView route,
                                           const std::vector<QByteArray>& names, int namesPerSentence, bool evenEmpty);

/// How a receiver lays out its numbered route sentences: their head (such as "$GPRTE"), the names that one carries,
/// and whether a route without points still gets one.
struct TRouteSentenceLayout {
    QByteArrayView Head;
    int NamesPerSentence = 1;
    bool EvenEmpty = false;
};

/// The upload of a route's points: each as a waypoint sentence as `format` writes it, then the numbered route
/// sentences with `route` as their kind and name or number fields, which call each point as `nameOf` does.
std::vector<QByteArray> RouteUploadSentences(const std::vector<TCvnBaseWaypoint>& points,
                                             const std::function<QByteArray(const TCvnBaseWaypoint&)>& format,
                                             const std::function<QByteArray(const QString&)>& nameOf,
                                             const TRouteSentenceLayout& layout, QByteArrayView route);

/// A waypoint as a sentence brought it.
struct TReceivedWaypoint {
    QString Name;
    QString Comment;
    TLatLong Location;
    double Altitude = UnknownAltitude;
    int Icon = -1;
    /// The library waypoint that stands for it, once there is one; it may have been deleted since.
    std::weak_ptr<TCvnWP> Link;
};

/// A new library waypoint for a received one: made now, with no proximity, locked, with its altitude and icon.
TCvnWP& AddReceivedWaypoint(TWaypointLibrary& waypoints, const TReceivedWaypoint& received);

/// The library waypoint for a received one: the nearest of its name (ignoring case) within `metres`, whatever else
/// lies there, else none.
TCvnWP* FindNamedWaypointNear(TWaypointLibrary& waypoints, const QString& name, const TLatLong& position,
                              double metres);

/// The library waypoints of a received route's names, each name standing for the received waypoints of that name:
/// the one linked to it, else the nearest of the same name within 0.1 m, else what `take` makes of it. Each received
/// waypoint is left linked to the library waypoint it stands for.
std::vector<TCvnWP*> ResolveRouteNames(TWaypointLibrary& waypoints, const QStringList& names,
                                       std::vector<TReceivedWaypoint>& received,
                                       const std::function<TCvnWP&(TReceivedWaypoint&)>& take);

/// A route that arrives as numbered sentences: total, number, then its names.
class TRouteSentences {
public:
    /// Takes the sentence's names; gives true when this was the last sentence of the route. A sentence whose number
    /// is not the next one restarts nothing and is not taken, so that a repeated sentence adds no names twice.
    bool Take(int total, int number, const QStringList& names);
    const QStringList& Names() const { return names_; }
    void Clear() {
        names_.clear();
        last_ = 0;
    }

private:
    QStringList names_;
    int last_ = 0;
};

/// The ring of sentences waiting to be written, the head being the one on the line.
using TSentenceQueue = std::deque<QByteArray>;
