#include "exchange/gpx/gpx.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ranges>
#include <tuple>

#include "core/profile/version.h"
#include "core/time/iso8601.h"
#include "core/translate.h"
#include "exchange/save_back.h"
#include "exchange/xml.h"
#include "exchange/xml_outline.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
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
    // A point without a waypoint goes as its place alone, or with the name it came with: a name made up for it here
    // would come back as a waypoint of that name when the file is read.
    for (const TCvnExchangeRoutePoint& point : route.Points) {
        WriteGpxPoint(xml, "rtept",
                      point.Waypoint.value_or(TCvnExchangeWaypoint{.Name = point.Name, .Location = point.Location}));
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

/// The white space between the first two of those children, which a file that writes them on one line has none of.
QString Separator(QStringView text, const std::vector<const TXmlSpan*>& children) {
    if (children.size() < 2) return {};
    const QStringView between = text.sliced(children[0]->End, children[1]->Start - children[0]->End);
    return between.trimmed().isEmpty() ? between.toString() : QString();
}

/// The element with the children of local name `points` replaced by `replacement`, where the first of them stood;
/// every other child stays as it came. None when the element has none of them.
std::optional<QString> WithPointsReplaced(QStringView element, const TXmlSpan& outline, QStringView points,
                                          const QString& replacement) {
    const auto first = std::ranges::find(outline.Children, points.toString(), &TXmlSpan::Name);
    if (first == outline.Children.end()) return std::nullopt;
    const auto last = std::ranges::find(outline.Children | std::views::reverse, points.toString(), &TXmlSpan::Name);
    QString out = element.first(first->Start).toString() + replacement;
    // Anything else among them follows them.
    for (auto child = first; child != last.base(); ++child) {
        if (child->Name != points) out += child->In(element);
    }
    return out + element.sliced((last.base() - 1)->End).toString();
}

/// A changed element's own name and description, the rest as it came.
QString WithTexts(QString element, const QString& name, const std::optional<QString>& description) {
    element = WithChildText(element, "name", name);
    if (!description) return element;
    const TXmlSpan outline = OutlineXml(element, [](QStringView, int depth) { return depth == 0; });
    if (std::ranges::find(outline.Children, QString("desc"), &TXmlSpan::Name) != outline.Children.end()) {
        return WithChildText(element, "desc", *description);
    }
    if (description->isEmpty()) return element;
    const auto named = std::ranges::find(outline.Children, QString("name"), &TXmlSpan::Name);
    const qsizetype at = named == outline.Children.end() ? outline.ContentStart : named->End;
    return element.first(at) + "<desc>" + description->toHtmlEscaped() + "</desc>" + element.sliced(at);
}

/// The children of a waypoint in the order that GPX gives them; others keep their place among these.
constexpr std::array<std::string_view, 19> PointChildren{
    "ele",  "time", "magvar", "geoidheight", "name", "cmt",  "desc",          "src",    "link",      "sym",
    "type", "fix",  "sat",    "hdop",        "vdop", "pdop", "ageofdgpsdata", "dgpsid", "extensions"};

int RankOfChild(QStringView name) {
    const auto at =
        std::ranges::find_if(PointChildren, [&](std::string_view each) { return name == QLatin1StringView(each); });
    return at == PointChildren.end() ? -1 : static_cast<int>(at - PointChildren.begin());
}

/// The start tag with those of its coordinates given anew that moved.
QString WithPlace(QStringView startTag, const TLatLong& before, const TLatLong& location) {
    constexpr double SameDegrees = 1e-9;
    QString tag = startTag.toString();
    for (const auto& [attribute, was, is] : {std::tuple(QString("lat"), before.Latitude, location.Latitude),
                                             std::tuple(QString("lon"), before.Longitude, location.Longitude)}) {
        if (std::abs(was - is) < SameDegrees) continue;
        const QRegularExpression value("(\\s" + attribute + "\\s*=\\s*)([\"'])[^\"']*\\2");
        tag.replace(value, "\\1\\2" + FormatDegrees(is) + "\\2");
    }
    return tag;
}

/// A waypoint that the user changed or replaced, written into its own element: each value that this program writes
/// and that changed takes the place of its child, or is put where GPX orders it, and every other child (links, types,
/// extensions, what other programs add) and every value that did not change stay as they came.
std::optional<QString> EditedWaypoint(QStringView element, const TCvnExchangeWaypoint& waypoint) {
    const TXmlSpan outline = OutlineXml(element, [](QStringView, int depth) { return depth == 0; });
    const TExchangeData read = ReadElement(element);
    if (outline.ContentStart == outline.End || read.Waypoints.size() != 1) return std::nullopt;
    const TCvnExchangeWaypoint& before = read.Waypoints.front();
    constexpr double SameMetres = 0.005;
    constexpr double SameDays = 1e-8;
    const bool hasTime = waypoint.Time > 1 && ToQDateTime(waypoint.Time).isValid();
    struct TValue {
        QStringView Name;
        bool Same;
        QString Text;
    };
    // A symbol of the file stays while the waypoint has none that another program would know.
    const TValue values[] = {
        {u"ele",
         IsKnownValue(before.Altitude) == IsKnownValue(waypoint.Altitude) &&
             (!IsKnownValue(waypoint.Altitude) || std::abs(before.Altitude - waypoint.Altitude) < SameMetres),
         IsKnownValue(waypoint.Altitude) ? FormatInvariant("%.2f", waypoint.Altitude) : QString()},
        {u"time", std::abs(before.Time - waypoint.Time) < SameDays || (before.Time <= 1 && !hasTime),
         hasTime ? FormatIso8601(0, waypoint.Time) : QString()},
        {u"name", before.Name == waypoint.Name, waypoint.Name},
        {u"cmt", before.Comment == waypoint.Comment, waypoint.Comment},
        {u"desc", before.Description == waypoint.Description, waypoint.Description},
        {u"sym", before.IconFile == waypoint.IconFile || !IsSymbolName(waypoint.IconFile), waypoint.IconFile},
    };
    const auto childOf = [](const TValue& value) {
        return value.Text.isEmpty() ? QString()
                                    : '<' + value.Name.toString() + '>' + value.Text.toHtmlEscaped() + "</" +
                                          value.Name.toString() + '>';
    };
    std::vector<const TValue*> missing;
    for (const TValue& value : values) {
        const bool present =
            std::ranges::find(outline.Children, value.Name.toString(), &TXmlSpan::Name) != outline.Children.end();
        if (!value.Same && !present && !value.Text.isEmpty()) missing.push_back(&value);
    }
    QString out = WithPlace(element.first(outline.ContentStart), before.Location, waypoint.Location);
    qsizetype at = outline.ContentStart;
    QString gap;
    std::vector<QString> seen;
    for (const TXmlSpan& child : outline.Children) {
        gap = element.sliced(at, child.Start - at).toString();
        const int rank = RankOfChild(child.Name);
        while (rank >= 0 && !missing.empty() && RankOfChild(missing.front()->Name) < rank) {
            out += gap + childOf(*missing.front());
            missing.erase(missing.begin());
        }
        at = child.End;
        const auto value = std::ranges::find(values, QStringView(child.Name), &TValue::Name);
        const bool first = std::ranges::find(seen, child.Name) == seen.end();
        seen.push_back(child.Name);
        if (value == std::end(values) || value->Same || !first) {
            out += gap + child.In(element).toString();
        } else if (!value->Text.isEmpty()) {
            out += gap + childOf(*value);
        }
    }
    for (const TValue* value : missing) out += gap + childOf(*value);
    return out + element.sliced(at).toString();
}

/// A segment of a track as the file wrote it: its tags, and what it holds besides its points, before and behind them.
struct TSegmentParts {
    QString Open = "<trkseg>";
    QString Close = "</trkseg>";
    QString Lead, Tail;
};

TSegmentParts PartsOf(QStringView element, const TXmlSpan& segment, const QString& separator, bool withContent) {
    TSegmentParts parts;
    if (segment.ContentStart == segment.End) return parts;
    parts.Open = element.sliced(segment.Start, segment.ContentStart - segment.Start).toString();
    parts.Close = element.sliced(segment.ContentEnd, segment.End - segment.ContentEnd).toString();
    bool pointSeen = false;
    for (const TXmlSpan& child : segment.Children) {
        pointSeen = pointSeen || child.Name == u"trkpt";
        if (!withContent || child.Name == u"trkpt") continue;
        if (pointSeen) {
            parts.Tail += separator + child.In(element).toString();
        } else {
            parts.Lead += child.In(element).toString() + separator;
        }
    }
    return parts;
}

/// A track that the user changed, written into its own element: its points as they came where they still are,
/// with their extensions, names and fixes, new ones as this program writes them, and every other child as it was.
/// A segment that still has points of one of the file's keeps that one's extensions.
std::optional<QString> EditedTrack(QStringView element, const TCvnExchangeTrack& track) {
    const TXmlSpan outline = OutlineXml(
        element, [](QStringView name, int depth) { return depth == 0 || (depth == 1 && name == u"trkseg"); });
    std::vector<const TXmlSpan*> segments, points;
    std::vector<std::size_t> segmentOf;
    for (const TXmlSpan& child : outline.Children) {
        if (child.Name != u"trkseg") continue;
        for (const TXmlSpan& point : child.Children) {
            if (point.Name != u"trkpt") continue;
            points.push_back(&point);
            segmentOf.push_back(segments.size());
        }
        segments.push_back(&child);
    }
    if (segments.empty()) return std::nullopt;
    const TExchangeData read = ReadElement(element);
    const std::vector<TCvnExchangeTrackPoint> before =
        read.Tracks.size() == 1 ? read.Tracks.front().Points : std::vector<TCvnExchangeTrackPoint>();
    // The file's points by place, each to stand for one point of the track at most.
    std::multimap<std::pair<double, double>, std::size_t> byPlace;
    if (before.size() == points.size()) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            byPlace.emplace(std::pair(before[i].Location.Latitude, before[i].Location.Longitude), i);
        }
    }
    const QString pointSeparator = Separator(element, points);
    const QString segmentSeparator = Separator(element, segments);
    const TSegmentParts plain = PartsOf(element, *segments.front(), pointSeparator, false);
    std::vector<bool> segmentTaken(segments.size(), false);
    QString written;
    for (std::size_t i = 0; i < track.Points.size();) {
        // One segment: its points, and the file's segment that the first of them that the file had came from.
        std::optional<std::size_t> from;
        QString body;
        for (std::size_t first = i; i < track.Points.size() && (i == first || !track.Points[i].StartsSegment()); ++i) {
            const TCvnExchangeTrackPoint& point = track.Points[i];
            if (i > first) body += pointSeparator;
            const auto [near, far] = byPlace.equal_range({point.Location.Latitude, point.Location.Longitude});
            const auto same =
                std::find_if(near, far, [&](const auto& entry) { return SamePoint(before[entry.second], point); });
            if (same == far) {
                body += Fragment("", [&](TXmlWriter& xml) {
                    WriteGpxPoint(xml, "trkpt",
                                  {.Location = point.Location, .Altitude = point.Altitude, .Time = point.Time});
                });
                continue;
            }
            body += points[same->second]->In(element);
            const std::size_t segment = segmentOf[same->second];
            if (!from && !segmentTaken[segment]) from = segment;
            byPlace.erase(same);
        }
        if (from) segmentTaken[*from] = true;
        const TSegmentParts parts = from ? PartsOf(element, *segments[*from], pointSeparator, true) : plain;
        if (!written.isEmpty()) written += segmentSeparator;
        written += parts.Open + parts.Lead + body + parts.Tail + parts.Close;
    }
    const std::optional<QString> edited = WithPointsReplaced(element, outline, u"trkseg", written);
    if (!edited) return std::nullopt;
    return WithTexts(*edited, track.Name, track.Description);
}

/// A route that the user changed, in the manner of `EditedTrack`: a point at the place of one of the file's keeps its
/// element, under the name that it has now.
std::optional<QString> EditedRoute(QStringView element, const TCvnExchangeRoute& route) {
    const TXmlSpan outline = OutlineXml(element, [](QStringView, int depth) { return depth == 0; });
    std::vector<const TXmlSpan*> points;
    for (const TXmlSpan& child : outline.Children) {
        if (child.Name == u"rtept") points.push_back(&child);
    }
    if (points.empty()) return std::nullopt;
    const TExchangeData read = ReadElement(element);
    const std::vector<TCvnExchangeRoutePoint> before =
        read.Routes.size() == 1 && read.Routes.front().Points.size() == points.size()
            ? read.Routes.front().Points
            : std::vector<TCvnExchangeRoutePoint>();
    std::vector<bool> used(before.size(), false);
    const QString separator = Separator(element, points);
    QString written;
    for (std::size_t index = 0; index < route.Points.size(); ++index) {
        const TCvnExchangeRoutePoint& point = route.Points[index];
        if (index > 0) written += separator;
        TCvnExchangeWaypoint wanted =
            point.Waypoint.value_or(TCvnExchangeWaypoint{.Name = point.Name, .Location = point.Location});
        std::size_t j = 0;
        while (j < before.size() && (used[j] || !SamePlace(before[j], point))) ++j;
        if (j < before.size()) {
            used[j] = true;
            const QStringView original = points[j]->In(element);
            const TExchangeData itself = ReadElement(QString("<rte>" + original.toString() + "</rte>"));
            const bool named = !itself.Waypoints.empty();
            const bool renamed = named ? itself.Waypoints.front().Name != wanted.Name : !wanted.Name.isEmpty();
            written += renamed ? WithChildText(original, "name", wanted.Name) : original.toString();
            continue;
        }
        written += Fragment("", [&](TXmlWriter& xml) { WriteGpxPoint(xml, "rtept", wanted); });
    }
    const std::optional<QString> edited = WithPointsReplaced(element, outline, u"rtept", written);
    if (!edited) return std::nullopt;
    return WithTexts(*edited, route.Name, std::nullopt);
}

}  // namespace

QString GpxCreator() {
    return QString("Corvane " + GetProgramVersion() + ".0 " + MakerAddress.Get()).trimmed();
}

void TGpx::SaveToFile(const QString& path) const {
    SaveFile(path, [this](QIODevice& file) { SaveToStream(file); });
}

void TGpx::SaveOver(const QString& path, const std::function<bool(const QString&)>& ask) const {
    if (!QFileInfo(path).isFile()) return SaveToFile(path);
    const QByteArray original = ReadWholeFile(path);
    if (const std::optional<QByteArray> written = WrittenOver(original)) return SaveFile(path, *written);
    // A file that cannot be changed in place is written anew from what the program holds of it, which drops all else
    // it has: only when the user agrees. An empty file or an empty GPX document has nothing to lose.
    const std::optional<QString> text = DocumentText(original);
    const TXmlSpan root = text ? OutlineXml(*text, [](QStringView, int depth) { return depth == 0; }) : TXmlSpan();
    const bool holdsNothing = original.trimmed().isEmpty() || (root.Name == u"gpx" && root.ContentStart == root.End);
    if (!holdsNothing && ask &&
        !ask(Format(Translate("Gpx.WrittenAnew",
                              "%s cannot be changed in place: all that it holds but the waypoints, routes and tracks "
                              "shown here would be left out.\r\n\r\nWrite it anew without the rest?"),
                    FileNameOf(path)))) {
        throw EGpx(Format(Translate("Gpx.LeftAsItWas", "Nothing was saved: %s was left as it was."), FileNameOf(path)));
    }
    SaveToFile(path);
}

std::optional<QByteArray> TGpx::WrittenOver(const QByteArray& original) const {
    const std::optional<QString> text = DocumentText(original);
    const TXmlSpan root = text ? OutlineXml(*text, [](QStringView, int depth) { return depth == 0; }) : TXmlSpan();
    if (!text || root.Name != u"gpx" || root.ContentStart == root.End) return std::nullopt;
    // Of each item as the file gave it, its element, or none for a waypoint that only a route or track point made.
    std::vector<std::pair<TCvnExchangeWaypoint, std::optional<QStringView>>> waypoints, madeByLines;
    std::vector<std::pair<TCvnExchangeRoute, std::optional<QStringView>>> routes;
    std::vector<std::pair<TCvnExchangeTrack, std::optional<QStringView>>> tracks;
    const QString indent = IndentOf(*text, root, "\n  ");
    QStringList before, after;
    // What stands between the root's children besides white space, such as comments: before the items on its own,
    // among them with the element that follows it, which it goes with.
    std::map<const QChar*, QString> leads;
    qsizetype last = root.ContentStart;
    bool itemsSeen = false;
    for (const TXmlSpan& child : root.Children) {
        const QStringView element = child.In(*text);
        const QString lead = text->sliced(last, child.Start - last).trimmed();
        last = child.End;
        const bool isItem = child.Name == u"wpt" || child.Name == u"rte" || child.Name == u"trk";
        if (!lead.isEmpty() && !itemsSeen) before << lead;
        if (!isItem) {
            (itemsSeen ? after : before) << (lead.isEmpty() || !itemsSeen ? element.toString()
                                                                          : lead + indent + element.toString());
            continue;
        }
        if (!lead.isEmpty() && itemsSeen) leads[element.data()] = lead;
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
    if (const QString tail = text->sliced(last, root.ContentEnd - last).trimmed(); !tail.isEmpty()) {
        after << tail;
    }
    const auto withLead = [&](QStringView original, const QString& element) {
        const auto lead = leads.find(original.data());
        return lead == leads.end() ? element : lead->second + indent + element;
    };

    // Each item as the file had it where it is unchanged, or else in its element with what changed replaced, or
    // else new.
    const auto itemsOf = [&](const auto& records, const auto& originals, auto write, auto edit) {
        std::vector<const std::remove_cvref_t<decltype(records.front())>*> read;
        for (const auto& original : originals) read.push_back(&original.first);
        std::vector<TOriginalOf> found = MatchOriginals(records, read);
        std::vector<bool> used(originals.size(), false);
        for (const TOriginalOf& each : found) {
            if (each.Original) used[*each.Original] = true;
        }
        QStringList written;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::optional<QStringView> element =
                found[i].Original ? originals[*found[i].Original].second : std::nullopt;
            if (element) {
                written << withLead(*element, found[i].Renamed ? WithChildText(*element, "name", records[i].Name)
                                                               : element->toString());
                continue;
            }
            // A changed one takes the place of the file's item of its name.
            std::optional<QString> edited;
            for (std::size_t j = 0; !found[i].Original && !edited && j < originals.size(); ++j) {
                if (used[j] || !originals[j].second || originals[j].first.Name != records[i].Name) continue;
                if ((edited = edit(*originals[j].second, records[i]))) {
                    used[j] = true;
                    edited = withLead(*originals[j].second, *edited);
                }
            }
            written << (edited ? *edited : write(records[i]));
        }
        return written;
    };
    const auto newElement = [&](auto writeElement) {
        return [&indent, writeElement](const auto& record) {
            return Fragment(indent, [&](TXmlWriter& xml) { writeElement(xml, record); });
        };
    };
    const QStringList routeElements = itemsOf(Data.Routes, routes, newElement(WriteRoute), EditedRoute);
    const QStringList trackElements = itemsOf(Data.Tracks, tracks, newElement(WriteTrack), EditedTrack);
    // A waypoint that a named point of a line made goes back on that point while the line still carries it, and
    // else as a waypoint of its own.
    std::vector<TCvnExchangeWaypoint> carried;
    for (const QString& line : routeElements + trackElements)
        std::ranges::move(ReadElement(line).Waypoints, std::back_inserter(carried));
    const auto writeWaypoint = [&](const TCvnExchangeWaypoint& waypoint) {
        const auto onLine = std::ranges::find_if(carried, [&](const TCvnExchangeWaypoint& point) {
            return point.Name == waypoint.Name && SameButName(point, waypoint);
        });
        if (onLine != carried.end()) {
            carried.erase(onLine);
            return QString();
        }
        return Fragment(indent, [&](TXmlWriter& xml) { WriteGpxPoint(xml, "wpt", waypoint); });
    };
    const QStringList waypointElements = itemsOf(Data.Waypoints, waypoints, writeWaypoint, EditedWaypoint);

    QString out = text->first(root.ContentStart);
    for (const QStringList& elements : {before, waypointElements, routeElements, trackElements, after}) {
        for (const QString& element : elements) {
            if (!element.isEmpty()) out += indent + element;
        }
    }
    out += '\n' + text->sliced(root.ContentEnd);
    return DocumentBytes(out, original);
}

void TGpx::SaveToStream(QIODevice& stream) const {
    TXmlWriter xml(stream);
    OpenRoot(xml);
    for (const auto& waypoint : Data.Waypoints) WriteGpxPoint(xml, "wpt", waypoint);
    for (const auto& route : Data.Routes) WriteRoute(xml, route);
    for (const auto& track : Data.Tracks) WriteTrack(xml, track);
    xml.Finish();
}
