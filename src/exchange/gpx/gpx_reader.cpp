/*
 * Turns GPX documents and Swiss overlay files into waypoints, routes and tracks, appended to what
 * `Data` already holds. The file's extension decides between `TGpxReader` and `ReadOverlays`,
 * while a stream goes to `TGpxReader`. Both walk the elements in document order and add an item
 * once it is read, so whatever came before a failure is already in the lists. `ReadUpToCut` relies
 * on this: it compares the counts before and after to decide whether a file cut short still gave
 * something.
 */
#include "exchange/gpx/gpx.h"

#include <QSet>

#include <functional>
#include <type_traits>

#include "core/time/iso8601.h"
#include "core/translate.h"
#include "exchange/xml.h"
#include "exchange/xml_scanner.h"
#include "geodesy/projections/shared_grids.h"
#include "libraries/tracks/track.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

/// Two attributes of the open element, both of which must be numbers. A missing one makes the point invalid; a text
/// that is no number is named, so that the user can find it in the file.
std::pair<double, double> ReadCoordinates(const TXmlReader& xml, QStringView firstName, QStringView secondName) {
    const auto first = xml.NumberAttribute(firstName);
    const auto second = xml.NumberAttribute(secondName);
    // Past this line at least one of the two is missing or unreadable, and the checks below tell
    // which case it is.
    if (first && second) return {*first, *second};
    const QXmlStreamAttributes attributes = xml.Attributes();
    if (!attributes.hasAttribute(firstName.toString()) || !attributes.hasAttribute(secondName.toString()))
        throw EGpx(Translate("Gpx.InvalidWaypoint", "Invalid GPX waypoint"));
    // With lat="47.1" and lon="8,5" the first is a number, so "8,5" is quoted; when both are bad,
    // the first is.
    const QString text = xml.Attribute(first ? secondName : firstName);
    throw EGpx("'" + text.left(100) + "' " + Translate("F0303800", "is not a valid floating point value."));
}

/// A time that cannot be read is no time (0, which every writer and list leaves out): the file keeps its text, and the
/// clock's time does not stand in for it, since that would date the point to the moment of reading.
TDateTime TimeOf(QStringView text) {
    try {
        return ParseIso8601(text);
    } catch (const EIso8601&) {
        return 0;
    }
}

// Walks one GPX document. Each branch has to consume its element, by reading or skipping it,
// before the next `NextChild`.
class TGpxReader {
public:
    TGpxReader(TXmlReader& xml, TExchangeData& data) : xml_(xml), data_(data) {
        // Waypoints from an earlier load count too, so a named line point does not add a second
        // one beside them.
        for (const auto& waypoint : data.Waypoints) names_.insert(waypoint.Name.toCaseFolded());
    }

    void Read() {
        if (!xml_.Is(u"gpx")) throw EGpx(Translate("Gpx.NotGpx", "This is not a GPX file."));
        while (xml_.NextChild()) {
            if (xml_.Is(u"wpt")) {
                AddWaypoint(ReadPoint());
            } else if (xml_.Is(u"rte")) {
                ReadLine(data_.Routes, [this](TCvnExchangeRoute& route) { ReadRoute(route); });
            } else if (xml_.Is(u"trk")) {
                ReadLine(data_.Tracks, [this](TCvnExchangeTrack& track) { ReadTrack(track); });
            } else {
                xml_.Skip();
            }
        }
    }

private:
    /// A line that the end of a file cut short runs through keeps the points before the cut.
    template <class Line>
    static void ReadLine(std::vector<Line>& lines, const std::function<void(std::type_identity_t<Line>&)>& read) {
        Line line;
        try {
            read(line);
        } catch (const EXmlCutShort&) {
            // The rethrow lets `ReadUpToCut` report the cut. A line without a point yet is dropped
            // here, whereas one that was read to its end is kept even when empty.
            if (!line.Points.empty()) lines.push_back(std::move(line));
            throw;
        }
        lines.push_back(std::move(line));
    }

    // Does not look for duplicates: two `wpt` elements of one name both stay. The check is made in
    // `ReadLinePoint`.
    void AddWaypoint(TCvnExchangeWaypoint waypoint) {
        names_.insert(waypoint.Name.toCaseFolded());
        data_.Waypoints.push_back(std::move(waypoint));
    }

    TCvnExchangeWaypoint ReadPoint() {
        TCvnExchangeWaypoint point;
        // The coordinates are attributes of the point's start tag, so they are read before
        // `NextChild` moves on to the children.
        const auto [latitude, longitude] = ReadCoordinates(xml_, u"lat", u"lon");
        point.Location = {latitude, longitude};
        while (xml_.NextChild()) {
            if (xml_.Is(u"ele")) {
                // An elevation that is no number becomes unknown and not 0, which would be a real
                // height.
                point.Altitude = xml_.NumberText().value_or(UnknownAltitude);
            } else if (xml_.Is(u"time")) {
                point.Time = TimeOf(xml_.TextView());
            } else if (xml_.Is(u"name")) {
                point.Name = xml_.Text();
            } else if (xml_.Is(u"cmt")) {
                point.Comment = xml_.Text();
            } else if (xml_.Is(u"desc")) {
                point.Description = xml_.Text();
            } else if (xml_.Is(u"sym")) {
                point.IconFile = xml_.Text();
            } else {
                xml_.Skip();
            }
        }
        return point;
    }

    TCvnExchangeWaypoint ReadLinePoint() {
        TCvnExchangeWaypoint point = ReadPoint();
        // Case is ignored: a route point "Hut" adds nothing when a waypoint "HUT" is there. The
        // point itself is returned either way.
        if (!point.Name.isEmpty() && !names_.contains(point.Name.toCaseFolded())) AddWaypoint(point);
        return point;
    }

    void ReadRoute(TCvnExchangeRoute& route) {
        while (xml_.NextChild()) {
            if (xml_.Is(u"rtept")) {
                // The right side of an assignment is evaluated first, so a cut inside the point
                // throws before `emplace_back` and leaves no blank point in the route. Its name
                // lives on in the waypoint that `ReadLinePoint` may add.
                route.Points.emplace_back().Location = ReadLinePoint().Location;
            } else if (xml_.Is(u"name")) {
                route.Name = xml_.Text();
            } else {
                xml_.Skip();
            }
        }
    }

    void ReadTrack(TCvnExchangeTrack& track) {
        while (xml_.NextChild()) {
            if (xml_.Is(u"trkseg")) {
                ReadTrackSegment(track);
            } else if (xml_.Is(u"name")) {
                track.Name = xml_.Text();
            } else if (xml_.Is(u"desc")) {
                track.Description = xml_.Text();
            } else {
                xml_.Skip();
            }
        }
    }

    void ReadTrackSegment(TCvnExchangeTrack& track) {
        // Set anew for each `trkseg`, so three points pass true, false, false and the break
        // between segments survives in the flat list of points. A segment without points leaves no
        // trace.
        bool first = true;
        xml_.ForEach(u"trkpt", [&] {
            // Read in full before the track grows, so that a cut inside the point adds nothing to
            // it.
            const TCvnExchangeWaypoint read = ReadLinePoint();
            auto& point = track.Points.emplace_back(TrackPointAt(read.Location, std::exchange(first, false)));
            point.Altitude = static_cast<float>(read.Altitude);
            point.Time = read.Time;
        });
    }

    TXmlReader& xml_;
    TExchangeData& data_;
    QSet<QString> names_;
};

void ForEachShape(TXmlReader& xml, QStringView type, const std::function<void()>& read) {
    xml.ForEach(u"shape", [&] { xml.Attributes().value(QLatin1String("type")) == type ? read() : xml.Skip(); });
}

void ReadOverlayPolyline(TXmlReader& xml, TCvnExchangeTrack& track) {
    // Shared by all the waypoints of this polyline, which makes them one segment; the next
    // polyline of the same overlay starts another in the same track.
    bool first = true;
    const auto readPoint = [&] {
        const auto [x, y] = ReadCoordinates(xml, u"x", u"y");
        track.Points.push_back(TrackPointAt(SwissGridProjection().XYToWgs84({x, y}), std::exchange(first, false)));
        // The values are attributes, so the rest of the element is passed over here.
        xml.Skip();
    };
    // A waypoint shape holds its place as a point nested in `points`, and the first one stands for
    // it.
    const auto readWaypoint = [&] { xml.ForFirst(u"points", [&] { xml.ForFirst(u"point", readPoint); }); };
    xml.ForFirst(u"waypoints", [&] { ForEachShape(xml, u"waypoint", readWaypoint); });
}

void ReadOverlays(TXmlReader& xml, const QString& name, TExchangeData& data) {
    if (!xml.Is(u"overlays")) return;
    int count = 0;
    xml.ForEach(u"overlay", [&] {
        // The track is added after its whole overlay is read, so a cut drops the overlay it falls
        // in, unlike a GPX line, and keeps those before it.
        TCvnExchangeTrack track;
        xml.ForFirst(u"shapes", [&] { ForEachShape(xml, u"polyline", [&] { ReadOverlayPolyline(xml, track); }); });
        if (track.Points.empty()) return;
        // For a file named Tour the tracks become Tour, Tour1, Tour2. Overlays without points
        // returned above and use up no number.
        track.Name = count == 0 ? name : name + QString::number(count);
        ++count;
        data.Tracks.push_back(std::move(track));
    });
}

/// A file cut short gives what was whole before the cut, and says so; one that gave nothing is refused as before.
void ReadUpToCut(TExchangeData& data, const std::function<void()>& read) {
    const auto count = [&data] { return data.Waypoints.size() + data.Routes.size() + data.Tracks.size(); };
    // `Data` may hold items from an earlier load, so the total alone would not show whether this
    // read added any.
    const std::size_t before = count();
    try {
        read();
    } catch (const EXmlCutShort&) {
        if (count() == before) throw;
        data.ReadError = Translate("Gpx.CutShort",
                                   "The file is cut short: it ends inside an element, which was left out; what comes "
                                   "before it is imported.");
    }
}

}  // namespace

void TGpx::LoadFromStream(QIODevice& stream) {
    ReadUpToCut(Data, [&] {
        TXmlReader xml(stream);
        TGpxReader(xml, Data).Read();
    });
}

void TGpx::LoadFromFile(const QString& path) {
    ReadUpToCut(Data, [&] { LoadWholeFile(path); });
}

// Does not go through `ReadUpToCut`, so the exception for a cut file reaches the caller, and
// `Data` may by then hold the items before the cut.
void TGpx::LoadWholeFile(const QString& path) {
    ReadXmlFile(path, [&](TXmlReader& xml) {
        HasExtension(path, ".XOL") ? ReadOverlays(xml, BaseNameOf(path), Data) : TGpxReader(xml, Data).Read();
    });
}
