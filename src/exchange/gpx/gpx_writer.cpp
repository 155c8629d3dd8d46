#include "exchange/gpx/gpx.h"

#include "core/profile/version.h"
#include "core/time/iso8601.h"
#include "exchange/xml.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

const TSetting<QString> MakerAddress{"Online", "MakerAddress", {}};

void OpenRoot(TXmlWriter& xml) {
    const QString gpxNamespace = "http://www.topografix.com/GPX/1/1";
    xml.Open("gpx");
    xml.Attribute("xmlns", gpxNamespace);
    xml.Attribute("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
    xml.Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    xml.Attribute("version", "1.1");
    xml.Attribute("creator", GpxCreator());
    xml.Attribute("xsi:schemaLocation", gpxNamespace + ' ' + gpxNamespace + "/gpx.xsd");
}

/// Six decimals, or as many more up to nine as give the same number back, so that a position read from a file with
/// more (a hiker's track, to 0.1 mm) goes out as it came in.
QString FormatDegrees(double degrees) {
    constexpr int FewestDecimals = 6;
    constexpr int MostDecimals = 9;
    for (int decimals = FewestDecimals; decimals < MostDecimals; ++decimals) {
        const QString text = FormatInvariant("%.*f", decimals, degrees);
        if (ParseDouble(text) == degrees) return text;
    }
    return FormatInvariant("%.*f", MostDecimals, degrees);
}

void WriteGpxPoint(TXmlWriter& xml, const QString& element, const TCvnExchangeWaypoint& point) {
    xml.Open(element);
    xml.Attribute("lat", FormatDegrees(point.Location.Latitude));
    xml.Attribute("lon", FormatDegrees(point.Location.Longitude));
    if (IsKnownValue(point.Altitude)) xml.Element("ele", FormatInvariant("%.2f", point.Altitude));
    if (point.Time > 1 && ToQDateTime(point.Time).isValid()) xml.Element("time", FormatIso8601(0, point.Time));
    xml.ElementUnlessEmpty("name", point.Name);
    xml.ElementUnlessEmpty("cmt", point.Comment);
    xml.ElementUnlessEmpty("desc", point.Description);
    xml.Close();
}

void WriteRoute(TXmlWriter& xml, const TCvnExchangeRoute& route) {
    xml.Open("rte");
    xml.Element("name", route.Name);
    // A point without a waypoint still gives its own name, or else its number as the map labels it, so that the
    // next program or receiver does not invent one.
    for (std::size_t index = 0; index < route.Points.size(); ++index) {
        const TCvnExchangeRoutePoint& point = route.Points[index];
        TCvnExchangeWaypoint written =
            point.Waypoint.value_or(TCvnExchangeWaypoint{.Name = point.Name, .Location = point.Location});
        if (written.Name.isEmpty()) written.Name = FormatInvariant("%3.3d", static_cast<int>(index + 1));
        WriteGpxPoint(xml, "rtept", written);
    }
    xml.Close();
}

void WriteTrack(TXmlWriter& xml, const TCvnExchangeTrack& track) {
    xml.Open("trk");
    xml.Element("name", track.Name);
    xml.Element("desc", track.Description);
    bool inSegment = false;
    for (const auto& point : track.Points) {
        if (inSegment && point.StartsSegment()) xml.Close();
        if (!inSegment || point.StartsSegment()) xml.Open("trkseg");
        inSegment = true;
        WriteGpxPoint(xml, "trkpt", {.Location = point.Location, .Altitude = point.Altitude, .Time = point.Time});
    }
    if (inSegment) xml.Close();
    xml.Close();
}

}  // namespace

QString GpxCreator() {
    return QString("Corvane " + GetProgramVersion() + ".0 " + MakerAddress.Get()).trimmed();
}

void TGpx::SaveToFile(const QString& path) const {
    SaveFile(path, [this](QIODevice& file) { SaveToStream(file); });
}

void TGpx::SaveToStream(QIODevice& stream) const {
    TXmlWriter xml(stream);
    OpenRoot(xml);
    for (const auto& waypoint : Data.Waypoints) WriteGpxPoint(xml, "wpt", waypoint);
    for (const auto& route : Data.Routes) WriteRoute(xml, route);
    for (const auto& track : Data.Tracks) WriteTrack(xml, track);
    xml.Finish();
}
