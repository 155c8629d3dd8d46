#include "exchange/gpx/gpx.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/profile/version.h"
#include "core/time/iso8601.h"
#include "exchange/save_back.h"
#include "exchange/xml.h"
#include "exchange/xml_outline.h"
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

/// A symbol that a file gave, such as "Flag, Blue"; not one of the program's own icon files, which another program
/// would not know.
bool IsSymbolName(const QString& icon) {
    static const QStringList Pictures = {".bmp", ".png", ".ico", ".gif", ".jpg"};
    return !icon.isEmpty() && std::ranges::none_of(Pictures, [&](const QString& extension) {
        return icon.endsWith(extension, Qt::CaseInsensitive);
    });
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
    if (IsSymbolName(point.IconFile)) xml.Element("sym", point.IconFile);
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
    xml.ElementUnlessEmpty("desc", track.Description);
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

/// The items of one element of the file, read on their own.
TExchangeData ReadElement(QStringView element) {
    QByteArray document = "<gpx>" + element.toUtf8() + "</gpx>";
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    TGpx gpx;
    gpx.LoadFromStream(buffer);
    ResolvePositions(gpx.Data);
    return std::move(gpx.Data);
}

/// New elements, indented as the file's own.
template <class Write>
QString Fragment(const QString& indent, Write write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TXmlWriter xml(buffer, false);
        write(xml);
        xml.Finish();
    }
    const QString unit = indent.mid(indent.lastIndexOf(u'\n') + 1);
    return QString::fromUtf8(buffer.data()).trimmed().replace("\n", "\n" + unit);
}

}  // namespace

QString GpxCreator() {
    return QString("Corvane " + GetProgramVersion() + ".0 " + MakerAddress.Get()).trimmed();
}

void TGpx::SaveToFile(const QString& path) const {
    SaveFile(path, [this](QIODevice& file) { SaveToStream(file); });
}

void TGpx::SaveOver(const QString& path) const {
    const std::optional<QString> text = QFileInfo(path).isFile() ? DocumentText(ReadWholeFile(path)) : std::nullopt;
    const TXmlSpan root = text ? OutlineXml(*text, [](QStringView, int depth) { return depth == 0; }) : TXmlSpan();
    if (!text || root.Name != u"gpx" || root.ContentStart == root.End) {
        SaveToFile(path);
        return;
    }
    // Of each item as the file gave it, its element, or none for a waypoint that only a route or track point made.
    std::vector<std::pair<TCvnExchangeWaypoint, std::optional<QStringView>>> waypoints, madeByLines;
    std::vector<std::pair<TCvnExchangeRoute, std::optional<QStringView>>> routes;
    std::vector<std::pair<TCvnExchangeTrack, std::optional<QStringView>>> tracks;
    QStringList before, after;
    bool itemsSeen = false;
    for (const TXmlSpan& child : root.Children) {
        const QStringView element = child.In(*text);
        const bool isItem = child.Name == u"wpt" || child.Name == u"rte" || child.Name == u"trk";
        if (!isItem) {
            (itemsSeen ? after : before) << element.toString();
            continue;
        }
        itemsSeen = true;
        TExchangeData read = ReadElement(element);
        for (auto& waypoint : read.Waypoints) {
            auto& list = child.Name == u"wpt" ? waypoints : madeByLines;
            list.emplace_back(std::move(waypoint), child.Name == u"wpt" ? std::optional(element) : std::nullopt);
        }
        for (auto& route : read.Routes) routes.emplace_back(std::move(route), element);
        for (auto& track : read.Tracks) tracks.emplace_back(std::move(track), element);
    }
    std::ranges::move(madeByLines, std::back_inserter(waypoints));

    const QString indent = IndentOf(*text, root, "\n  ");
    QString out = text->first(root.ContentStart);
    const auto add = [&](const QString& element) { out += indent + element; };
    for (const QString& element : before) add(element);
    const auto addItems = [&](const auto& records, const auto& originals, auto write) {
        std::vector<const std::remove_cvref_t<decltype(records.front())>*> read;
        for (const auto& original : originals) read.push_back(&original.first);
        const std::vector<TOriginalOf> found = MatchOriginals(records, read);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::optional<QStringView> element =
                found[i].Original ? originals[*found[i].Original].second : std::nullopt;
            if (element) {
                add(found[i].Renamed ? WithChildText(*element, "name", records[i].Name) : element->toString());
            } else if (!found[i].Original || found[i].Renamed) {
                // New, or a point of a line that the user made a waypoint of its own by renaming it.
                add(Fragment(indent, [&](TXmlWriter& xml) { write(xml, records[i]); }));
            }
        }
    };
    addItems(Data.Waypoints, waypoints,
             [](TXmlWriter& xml, const auto& waypoint) { WriteGpxPoint(xml, "wpt", waypoint); });
    addItems(Data.Routes, routes, WriteRoute);
    addItems(Data.Tracks, tracks, WriteTrack);
    for (const QString& element : after) add(element);
    out += '\n' + text->sliced(root.ContentEnd);
    SaveFile(path, out.toUtf8());
}

void TGpx::SaveToStream(QIODevice& stream) const {
    TXmlWriter xml(stream);
    OpenRoot(xml);
    for (const auto& waypoint : Data.Waypoints) WriteGpxPoint(xml, "wpt", waypoint);
    for (const auto& route : Data.Routes) WriteRoute(xml, route);
    for (const auto& track : Data.Tracks) WriteTrack(xml, track);
    xml.Finish();
}
