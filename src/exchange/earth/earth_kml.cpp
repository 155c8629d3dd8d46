/*
 * Turns waypoints, routes, tracks and image overlays into KML text, which is returned and also
 * saved when a file name is given. Each export makes one TGeDocument, whose constructor leaves the
 * kml and Document elements open; content is written into it, and Finish closes what is still open
 * and reads the buffer. Content must therefore be added before Finish, and an element opened on
 * the way must be ended, or what follows would nest inside it. An empty list of waypoints, routes
 * or tracks gives an empty text and saves nothing.
 */
#include "exchange/earth/earth_kml.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include "core/profile/program_folders.h"
#include "exchange/kml/kml.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr char KmlNamespace[] = "http://earth.google.com/kml/2.1";
// In the order blue, green, red, as KML reads the digits after the alpha: blue 00, green FF, red
// FF.
constexpr std::uint32_t Yellow = 0x00FFFF;

/// One document: a line break before each element, no indentation.
class TGeDocument {
public:
    explicit TGeDocument(const QString& title) {
        buffer_.open(QIODevice::WriteOnly);
        xml_.setDevice(&buffer_);
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(0);
        xml_.writeStartDocument("1.0");
        xml_.writeStartElement("kml");
        xml_.writeDefaultNamespace(KmlNamespace);
        xml_.writeStartElement("Document");
        xml_.writeTextElement("name", title);
    }

    QXmlStreamWriter& Xml() { return xml_; }

    void AddPointPlacemark(const QString& name, const QString& description, const TLatLong& location) {
        xml_.writeStartElement("Placemark");
        xml_.writeTextElement("name", name);
        if (!description.isEmpty()) xml_.writeTextElement("description", description);
        xml_.writeStartElement("Style");
        xml_.writeStartElement("IconStyle");
        xml_.writeStartElement("Icon");
        xml_.writeTextElement("href", TExchangeGE::GetWaypointIconFile());
        xml_.writeEndElement();
        xml_.writeEndElement();
        xml_.writeEndElement();
        xml_.writeStartElement("Point");
        xml_.writeTextElement("coordinates", KmlCoordinateText(location));
        xml_.writeEndElement();
        xml_.writeEndElement();
    }

    /// The first line's style is "YellowLine"; each further one gets a number, so that every line keeps its colour.
    void AddLinePlacemark(const QString& name, const QString& coordinates, std::uint32_t color) {
        // The counter goes up before it is tested, so the ids run YellowLine, YellowLine2,
        // YellowLine3. The styleUrl below must use the same id to find the style.
        const QString id = "YellowLine" + (++lines_ == 1 ? QString() : QString::number(lines_));
        xml_.writeStartElement("Style");
        xml_.writeAttribute("id", id);
        xml_.writeStartElement("LineStyle");
        // 7F is the alpha, about half opaque. Only the low 24 bits of the colour count, and zero
        // there becomes yellow: 0x0000FF gives 7F0000FF, which is red, and 0 gives 7F00FFFF.
        xml_.writeTextElement("color", FormatInvariant("7F%.6X", (color & 0xFFFFFF) == 0 ? Yellow : color & 0xFFFFFF));
        xml_.writeTextElement("width", "4");
        xml_.writeEndElement();
        xml_.writeEndElement();
        xml_.writeStartElement("Placemark");
        xml_.writeTextElement("name", name);
        xml_.writeTextElement("styleUrl", '#' + id);
        xml_.writeStartElement("LineString");
        xml_.writeTextElement("extrude", "0");
        xml_.writeTextElement("tessellate", "0");
        xml_.writeTextElement("altitudeMode", "relativeToGround");
        xml_.writeTextElement("coordinates", coordinates);
        xml_.writeEndElement();
        xml_.writeEndElement();
    }

    QString Finish(const QString& fileName) {
        xml_.writeEndDocument();
        const QByteArray bytes = buffer_.data();
        if (!fileName.isEmpty()) SaveFile(fileName, bytes);
        return QString::fromUtf8(bytes);
    }

private:
    // Declared before the writer, so that the device outlives the writer that points to it.
    QBuffer buffer_;
    QXmlStreamWriter xml_;
    int lines_ = 0;
};

QString TitleOr(const QString& title, const TText& fallback) {
    return title.isEmpty() ? Translate(fallback) : title;
}

// Serves route points and track points alike, as both have a Location. KML separates points by
// blanks, since commas separate the numbers within one.
template <class Points>
QString CoordinateList(const Points& points) {
    QStringList coordinates;
    for (const auto& point : points) coordinates << KmlCoordinateText(point.Location);
    return coordinates.join(' ');
}

}  // namespace

QString TExchangeGE::GetWaypointIconFile() {
    const QString icons = GetIconsFolder();
    // The folder is joined without a separator, so its text must end with one. Without a folder
    // the bare file name remains, a relative path.
    return icons.isEmpty() ? "GE_WP.png" : icons + "GE/GE_WP.png";
}

QString TExchangeGE::WaypointsToKml(const std::vector<TCvnExchangeWaypoint>& waypoints, const QString& title,
                                    const QString& fileName) const {
    if (waypoints.empty()) return {};
    TGeDocument document(TitleOr(title, Kml::WaypointsFolder));
    for (const auto& waypoint : waypoints) {
        document.AddPointPlacemark(waypoint.Name, waypoint.Description, waypoint.Location);
    }
    return document.Finish(fileName);
}

QString TExchangeGE::RoutesToKml(const std::vector<TCvnExchangeRoute>& routes, const QString& title,
                                 std::uint32_t defaultColor, const QString& fileName) const {
    if (routes.empty()) return {};
    TGeDocument document(TitleOr(title, Kml::RoutesFolder));
    for (const TCvnExchangeRoute& route : routes) {
        // A route without points gets no folder, but when all routes are like that the document is
        // still written, with only its title.
        if (route.Points.empty()) continue;
        QXmlStreamWriter& xml = document.Xml();
        xml.writeStartElement("Folder");
        xml.writeTextElement("name", route.Name);
        // The number counts named points too, so an unnamed third point becomes WP 3 whatever the
        // first two are called.
        for (int number = 1; const TCvnExchangeRoutePoint& point : route.Points) {
            const QString name = point.Name.isEmpty() ? "WP " + QString::number(number) : point.Name;
            document.AddPointPlacemark(name, {}, point.Location);
            ++number;
        }
        // A route colour of 0 counts as unset and takes the default; if that is 0 as well,
        // AddLinePlacemark makes the line yellow.
        const std::uint32_t color = route.Style && route.Style->LineColor != 0 ? route.Style->LineColor : defaultColor;
        document.AddLinePlacemark(route.Name, CoordinateList(route.Points), color);
        xml.writeEndElement();
    }
    return document.Finish(fileName);
}

QString TExchangeGE::TracksToKml(const std::vector<TCvnExchangeTrack>& tracks, const QString& title,
                                 const QString& fileName) const {
    if (tracks.empty()) return {};
    TGeDocument document(TitleOr(title, Kml::TracksFolder));
    for (const TCvnExchangeTrack& track : tracks) {
        if (track.Points.empty()) continue;
        // Tracks have no default colour to pass, so one without a style gives 0 and is drawn
        // yellow.
        document.AddLinePlacemark(track.Name, CoordinateList(track.Points), track.Style ? track.Style->LineColor : 0);
    }
    return document.Finish(fileName);
}

QString TExchangeGE::GroundOverlayToKml(const QString& imageFile, const QString& title, int opacity,
                                        const TOverlayBox& box, const QString& description,
                                        const QString& fileName) const {
    // The title is used as given, with no fallback when it is empty.
    TGeDocument document(title);
    QXmlStreamWriter& xml = document.Xml();
    xml.writeTextElement("description", description);
    xml.writeStartElement("GroundOverlay");
    // The opacity becomes the alpha in front of white, which leaves the image's own colours
    // unchanged. It is limited to 0 to 255 and padded to two digits, so that the text keeps its
    // eight: 128 gives 80ffffff, 5 gives 05ffffff and 300 gives ffffffff.
    xml.writeTextElement("color", QString::number(std::clamp(opacity, 0, 255), 16).rightJustified(2, '0') + "ffffff");
    xml.writeStartElement("Icon");
    xml.writeTextElement("href", imageFile);
    xml.writeTextElement("viewBoundScale", "0.75");
    xml.writeEndElement();
    xml.writeStartElement("LatLonBox");
    xml.writeTextElement("north", KmlNumberText(box.North));
    xml.writeTextElement("south", KmlNumberText(box.South));
    // A box across 180 degrees has its east edge west of its west edge, as the globe reads it.
    xml.writeTextElement("east", KmlNumberText(NormalizeLongitude(TLatLong{0, box.East}).Longitude));
    // Each edge is normalized by itself: a box from 170 to 190 gives west 170 and east -170.
    xml.writeTextElement("west", KmlNumberText(NormalizeLongitude(TLatLong{0, box.West}).Longitude));
    xml.writeTextElement("rotation", "0");
    xml.writeEndElement();
    xml.writeEndElement();
    return document.Finish(fileName);
}
