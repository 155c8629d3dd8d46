#include "exchange/gpx/gpx.h"

#include <QSet>

#include "core/time/iso8601.h"
#include "core/translate.h"
#include "exchange/xml.h"
#include "geodesy/projections/shared_grids.h"
#include "libraries/tracks/track.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

/// Two attributes of the open element, both of which must be numbers.
std::pair<double, double> ReadCoordinates(const TXmlReader& xml, QStringView firstName, QStringView secondName) {
    const auto first = xml.NumberAttribute(firstName);
    const auto second = xml.NumberAttribute(secondName);
    if (!first || !second) throw EGpx(Translate("Gpx.InvalidWaypoint", "Invalid GPX waypoint"));
    return {*first, *second};
}

/// A time that cannot be read is no time: the file keeps its text, and no other time stands in for it.
TDateTime TimeOf(const QString& text) {
    const auto zoned = TryParseIso8601(text);
    return zoned ? zoned->Time - zoned->Offset : 0;
}

class TGpxReader {
public:
    TGpxReader(TXmlReader& xml, TExchangeData& data) : xml_(xml), data_(data) {
        for (const auto& waypoint : data.Waypoints) names_.insert(waypoint.Name.toCaseFolded());
    }

    void Read() {
        if (!xml_.Is(u"gpx")) throw EGpx(Translate("Gpx.NotGpx", "This is not a GPX file."));
        while (xml_.NextChild()) {
            if (xml_.Is(u"wpt")) {
                AddWaypoint(ReadPoint());
            } else if (xml_.Is(u"rte")) {
                data_.Routes.push_back(ReadRoute());
            } else if (xml_.Is(u"trk")) {
                data_.Tracks.push_back(ReadTrack());
            } else {
                xml_.Skip();
            }
        }
    }

private:
    void AddWaypoint(TCvnExchangeWaypoint waypoint) {
        names_.insert(waypoint.Name.toCaseFolded());
        data_.Waypoints.push_back(std::move(waypoint));
    }

    TCvnExchangeWaypoint ReadPoint() {
        TCvnExchangeWaypoint point;
        const auto [latitude, longitude] = ReadCoordinates(xml_, u"lat", u"lon");
        point.Location = {latitude, longitude};
        while (xml_.NextChild()) {
            if (xml_.Is(u"ele")) {
                point.Altitude = xml_.NumberText().value_or(UnknownAltitude);
            } else if (xml_.Is(u"time")) {
                point.Time = TimeOf(xml_.Text());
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
        if (!point.Name.isEmpty() && !names_.contains(point.Name.toCaseFolded())) AddWaypoint(point);
        return point;
    }

    TCvnExchangeRoute ReadRoute() {
        TCvnExchangeRoute route;
        while (xml_.NextChild()) {
            if (xml_.Is(u"rtept")) {
                route.Points.emplace_back().Location = ReadLinePoint().Location;
            } else if (xml_.Is(u"name")) {
                route.Name = xml_.Text();
            } else {
                xml_.Skip();
            }
        }
        return route;
    }

    TCvnExchangeTrack ReadTrack() {
        TCvnExchangeTrack track;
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
        return track;
    }

    void ReadTrackSegment(TCvnExchangeTrack& track) {
        bool first = true;
        xml_.ForEach(u"trkpt", [&] {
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
    bool first = true;
    const auto readPoint = [&] {
        const auto [x, y] = ReadCoordinates(xml, u"x", u"y");
        track.Points.push_back(TrackPointAt(SwissGridProjection().XYToWgs84({x, y}), std::exchange(first, false)));
        xml.Skip();
    };
    const auto readWaypoint = [&] { xml.ForFirst(u"points", [&] { xml.ForFirst(u"point", readPoint); }); };
    xml.ForFirst(u"waypoints", [&] { ForEachShape(xml, u"waypoint", readWaypoint); });
}

void ReadOverlays(TXmlReader& xml, const QString& name, TExchangeData& data) {
    if (!xml.Is(u"overlays")) return;
    int count = 0;
    xml.ForEach(u"overlay", [&] {
        TCvnExchangeTrack track;
        xml.ForFirst(u"shapes", [&] { ForEachShape(xml, u"polyline", [&] { ReadOverlayPolyline(xml, track); }); });
        if (track.Points.empty()) return;
        track.Name = count == 0 ? name : name + QString::number(count);
        ++count;
        data.Tracks.push_back(std::move(track));
    });
}

}  // namespace

void TGpx::LoadFromStream(QIODevice& stream) {
    TXmlReader xml(stream);
    TGpxReader(xml, Data).Read();
}

void TGpx::LoadFromFile(const QString& path) {
    ReadXmlFile(path, [&](TXmlReader& xml) {
        HasExtension(path, ".XOL") ? ReadOverlays(xml, BaseNameOf(path), Data) : TGpxReader(xml, Data).Read();
    });
}
