#include "exchange/kml/kml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <map>

#include "core/translate.h"
#include "exchange/kml/kml_document.h"
#include "exchange/save_back.h"
#include "exchange/xml.h"
#include "exchange/xml_outline.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

/// Half transparent; black stands for yellow.
QString LineColorText(const std::optional<TStoredLineStyle>& style) {
    constexpr std::uint32_t Yellow = 0x00FFFF;
    const std::uint32_t color = style ? ColorToBgr(ColorFromBgr(style->LineColor)) : 0;
    return FormatInvariant("7F%.6x", color == 0 ? Yellow : color);
}

QString ShortenMediaName(const QString& name) {
    constexpr int MaxLength = 38;
    const QString prefix = "f_";
    return name.size() > MaxLength ? prefix + name.right(MaxLength - prefix.size()) : name;
}

/// Gathers each linked file once, under a name of its own. A KML file holds no files: its list packs none.
class TMediaList {
public:
    explicit TMediaList(bool packs) : packs_(packs) {}

    bool Packs() const { return packs_; }

    /// The names of the entries, or of the pictures that the file links already. A linked KML file stays out, since
    /// readers would take it for the document.
    QStringList Add(const QStringList& links) {
        QStringList names;
        for (const QString& link : links) {
            if (known_.contains(link)) {
                names << known_[link];
                continue;
            }
            if (!packs_ || !IsPackable(link)) continue;
            if (!entries_.contains(link)) {
                const std::optional<QString> packed = packed_ ? packed_(link) : std::nullopt;
                if (packed) {
                    known_.insert(link, *packed);
                    names << *packed;
                    continue;
                }
                entries_.insert(link, FreeName(FileNameOf(link)));
            }
            names << entries_[link];
        }
        return names;
    }

    /// Whether the link would be packed into an archive.
    bool WouldPack(const QString& link) const { return !known_.contains(link) && IsPackable(link); }

    /// A name that the archive has already.
    void Reserve(const QString& name) { taken_.insert(name.toCaseFolded()); }
    /// A picture that the file links already goes back under the address that the file gives it.
    void Know(const QMap<QString, QString>& sources) {
        for (const auto& [link, source] : sources.asKeyValueRange()) known_.insert(link, source);
    }
    /// Gives the name under which the archive holds that file already, so that it is not packed twice.
    void FindPacked(std::function<std::optional<QString>(const QString& link)> find) { packed_ = std::move(find); }

    void PackInto(TZipWriter& archive) const {
        for (const auto& [path, name] : entries_.asKeyValueRange()) archive.AddFile(name, path);
    }

private:
    static bool IsPackable(const QString& link) {
        const QFileInfo file(link);
        return file.isAbsolute() && file.isFile() && file.isReadable() && !HasExtension(link, ".kml");
    }

    QString FreeName(const QString& fileName) {
        QString name = ShortenMediaName(fileName);
        for (int number = 2; taken_.contains(name.toCaseFolded()); ++number) {
            name = ShortenMediaName(BaseNameOf(fileName) + '_' + QString::number(number) + ExtensionOf(fileName));
        }
        taken_.insert(name.toCaseFolded());
        return name;
    }

    bool packs_;
    QMap<QString, QString> entries_;
    QMap<QString, QString> known_;
    QSet<QString> taken_;
    std::function<std::optional<QString>(const QString&)> packed_;
};

template <class Record>
struct TRecordFolder {
    QString Name;
    std::vector<const Record*> Records;
    std::vector<TRecordFolder> Folders;

    void Add(const Record& record, const QString& path) {
        TRecordFolder* folder = this;
        for (const QString& name : path.split(u'\\', Qt::SkipEmptyParts)) {
            auto& children = folder->Folders;
            const auto found = std::ranges::find(children, name, &TRecordFolder::Name);
            folder = found != children.end() ? &*found : &children.emplace_back(TRecordFolder{name, {}, {}});
        }
        folder->Records.push_back(&record);
    }
};

bool IsWebAddress(const QString& link) {
    return link.startsWith("http://", Qt::CaseInsensitive) || link.startsWith("https://", Qt::CaseInsensitive);
}

bool IsTwin(const TCvnExchangeRoute& route, const TCvnExchangeTrack& track) {
    return route.Name == track.Name && route.Folder == track.Folder &&
           std::ranges::equal(route.Points, track.Points,
                              [](const auto& a, const auto& b) { return a.Location == b.Location; });
}

class TKmlWriter {
public:
    TKmlWriter(QIODevice& target, TMediaList& media, KmlFolderNames names)
        : xml_(target), media_(media), names_(names) {}

    void WriteDocument(const TExchangeData& data) {
        xml_.Open("kml");
        xml_.Attribute("xmlns", "http://earth.google.com/kml/2.0");
        OpenNamed("Document", Translate("GE_CorvaneData", "Corvane Data"));
        WriteTree(data.Waypoints, Kml::WaypointsFolder);
        WriteTree(data.Routes, Kml::RoutesFolder);
        // A line that came in as a route and a track at once goes out once.
        std::vector<TCvnExchangeTrack> tracks = data.Tracks;
        std::erase_if(tracks, [&](const TCvnExchangeTrack& track) {
            return std::ranges::any_of(data.Routes,
                                       [&](const TCvnExchangeRoute& route) { return IsTwin(route, track); });
        });
        WriteTree(tracks, Kml::TracksFolder);
        xml_.Finish();
    }

private:
    void OpenNamed(const QString& element, const QString& name) {
        xml_.Open(element);
        xml_.Element("name", name);
    }

    /// The first folder of a record's path is a top folder of the document, so that a file read and written again keeps
    /// its folders and gains no level. A record without a folder goes into the default one.
    template <class Record>
    void WriteTree(const std::vector<Record>& records, const TText& rootName) {
        TRecordFolder<Record> top{{}, {}, {}};
        for (const Record& record : records)
            top.Add(record, record.Folder.isEmpty() ? Kml::FolderName(rootName, names_) : record.Folder);
        for (const auto& folder : top.Folders) WriteFolder(folder);
    }

    template <class Record>
    void WriteFolder(const TRecordFolder<Record>& folder) {
        OpenNamed("Folder", folder.Name);
        for (const Record* record : folder.Records) Write(*record);
        for (const auto& child : folder.Folders) WriteFolder(child);
        xml_.Close();
    }

    void Write(const TCvnExchangeWaypoint& waypoint) {
        OpenNamed("Placemark", waypoint.Name);
        QStringList photos = media_.Add(waypoint.ExtraLines);
        // Photos on the web go out as the links they are.
        for (const QString& link : waypoint.ExtraLines) {
            if (IsWebAddress(link)) photos << link;
        }
        if (photos.isEmpty()) {
            xml_.ElementUnlessEmpty("description", waypoint.Description);
            const QString icon = waypoint.IconFile.isEmpty() ? "00000000" : waypoint.IconFile.toLower();
            WriteIconAndPoint(iconServer_ + ChangeExtension(icon, ".png").replace('\\', '/'), waypoint.Location);
        } else {
            WritePhotoDescription(waypoint.Description, photos);
            WriteIconAndPoint(publicIconServer_ + Kml::CameraIcon, waypoint.Location);
        }
        xml_.Close();
    }

    void Write(const TCvnExchangeRoute& route) {
        if (route.Points.empty()) return;
        OpenNamed("Folder", route.Name);
        int number = 0;
        for (const auto& point : route.Points) {
            ++number;
            WritePointPlacemark(point.Name.isEmpty() ? "WP " + QString::number(number) : point.Name, point.Location);
        }
        WriteLineStyleAndPlacemark(route);
        xml_.Close();
    }

    void Write(const TCvnExchangeTrack& track) {
        if (track.Points.empty()) return;
        OpenNamed("Folder", track.Name);
        WritePointPlacemark("Begin of " + track.Name, track.Points.front().Location);
        if (track.Points.size() > 1) WritePointPlacemark("End of " + track.Name, track.Points.back().Location);
        WriteLineStyleAndPlacemark(track);
        xml_.Close();
    }

    void WritePhotoDescription(const QString& description, const QStringList& photos) {
        QString html = description.toHtmlEscaped() + "\r\n<div xmlns=\"http://www.opengis.net/kml/2.2\" >\r\n";
        for (const QString& photo : photos)
            html += "<img src=\"" + photo.toHtmlEscaped() + "\" scale = \"9999\" />\r\n";
        xml_.CDataElement("description", html + "</div>");
    }

    void WriteNested(std::initializer_list<const char*> parents, const QString& element, const QString& text) {
        for (const char* parent : parents) xml_.Open(parent);
        xml_.Element(element, text);
        for (std::size_t level = 0; level < parents.size(); ++level) xml_.Close();
    }

    void WriteIconAndPoint(const QString& iconAddress, const TLatLong& location) {
        WriteNested({"Style", "IconStyle", "Icon"}, "href", iconAddress);
        WriteNested({"Point"}, "coordinates", KmlCoordinateText(location));
    }

    void WritePointPlacemark(const QString& name, const TLatLong& location) {
        OpenNamed("Placemark", name);
        WriteIconAndPoint(publicIconServer_ + Kml::LinePointIcon, location);
        xml_.Close();
    }

    /// Gives the id of the new style.
    QString WriteLineStyle(const std::optional<TStoredLineStyle>& style) {
        const QString id = "YellowLine" + (++lines_ == 1 ? QString() : QString::number(lines_));
        xml_.Open("Style");
        xml_.Attribute("id", id);
        xml_.Open("LineStyle");
        xml_.Element("color", LineColorText(style));
        xml_.Element("width", "4");
        xml_.Close();
        xml_.Close();
        return id;
    }

    void WriteLineStyleAndPlacemark(const auto& line) {
        const QString style = WriteLineStyle(line.Style);
        QString coordinates;
        for (const auto& point : line.Points) coordinates += KmlCoordinateText(point.Location) + ' ';
        coordinates.chop(1);

        OpenNamed("Placemark", line.Name);
        xml_.Element("styleUrl", '#' + style);
        xml_.Open("LineString");
        xml_.Element("extrude", "0");
        xml_.Element("tessellate", "0");
        xml_.Element("altitudeMode", "relativeToGround");
        xml_.Element("coordinates", coordinates);
        xml_.Close();
        xml_.Close();
    }

    TXmlWriter xml_;
    TMediaList& media_;
    KmlFolderNames names_;
    const QString iconServer_ = Kml::IconServer.Get();
    const QString publicIconServer_ = Kml::PublicIconServer.Get();
    int lines_ = 0;
};

/// Photos on this computer that the waypoints link, which a KML file without an archive cannot hold. Those that the
/// file links already stay linked.
void AskToLeaveOutPhotos(const std::vector<TCvnExchangeWaypoint>& waypoints, const TMediaList& media,
                         const TAskToLeaveOut& ask) {
    if (media.Packs()) return;
    int count = 0;
    for (const TCvnExchangeWaypoint& waypoint : waypoints) {
        count += std::ranges::count_if(waypoint.ExtraLines, [&](const QString& link) { return media.WouldPack(link); });
    }
    if (count == 0 || !ask) return;
    if (!ask(Format(Translate("Kml.PhotosLeftOut",
                              "Linked photos that a KML file cannot hold: %d. A KMZ file keeps "
                              "them.\r\n\r\nSave without them?"),
                    count))) {
        throw ECancelled();
    }
}

struct TEdit {
    qsizetype Start;
    qsizetype End;
    QString Text;
};

/// A placemark of the file, and what becomes of it.
struct TPlacemarkSpan {
    const TXmlSpan* Span;
    const TXmlSpan* Parent;
    bool GaveItems = false;
    bool GaveLine = false;
    bool Kept = false;
    bool IsLine = false;
    /// The name that the item had, and the one that it has now.
    QString OldName;
    std::optional<QString> NewName;
    /// For a line whose points the user changed, its coordinates in place of the old ones.
    std::optional<TEdit> NewCoordinates;
    /// The route that a line's placemark now stands for, by name and points; its track may be the same line.
    std::optional<std::pair<QString, TLatLongArray>> Route;
};

template <class Record>
std::pair<QString, TLatLongArray> LineOf(const Record& line) {
    TLatLongArray points;
    for (const auto& point : line.Points) points.push_back(point.Location);
    return {line.Name, points};
}

/// The span of an element's first child of that name.
const TXmlSpan* ChildNamed(const TXmlSpan& parent, QStringView name) {
    const auto found = std::ranges::find_if(parent.Children, [&](const TXmlSpan& child) { return child.Name == name; });
    return found != parent.Children.end() ? &*found : nullptr;
}

/// The text of an element's first "name", as the file writes it.
QStringView NameText(QStringView text, const TXmlSpan& element) {
    const TXmlSpan* name = ChildNamed(element, u"name");
    return name ? text.sliced(name->ContentStart, name->ContentEnd - name->ContentStart).trimmed() : QStringView();
}

void CollectPlacemarks(const TXmlSpan& parent, std::vector<TPlacemarkSpan>& placemarks) {
    for (const TXmlSpan& child : parent.Children) {
        if (child.Name == u"Placemark") placemarks.push_back({&child, &parent});
        if (HoldsPlacemarks(child.Name)) CollectPlacemarks(child, placemarks);
    }
}

/// The first "coordinates" of a placemark's line, as the reader takes it.
const TXmlSpan* LineCoordinates(QStringView text, const TXmlSpan& placemark, TXmlSpan& outline) {
    outline = OutlineXml(placemark.In(text), [](QStringView name, int depth) {
        return depth == 0 || name == u"LineString" || (depth == 1 && name == u"MultiGeometry");
    });
    const TXmlSpan* line = ChildNamed(outline, u"LineString");
    if (const TXmlSpan* multi = line ? nullptr : ChildNamed(outline, u"MultiGeometry"))
        line = ChildNamed(*multi, u"LineString");
    const TXmlSpan* coordinates = line ? ChildNamed(*line, u"coordinates") : nullptr;
    return coordinates && coordinates->ContentStart != coordinates->End ? coordinates : nullptr;
}

/// A changed line's coordinates: each point that the placemark had keeps its tuple as the file wrote it, with its
/// height; the others are written as this program writes them. None when the placemark has no line to change.
template <class Line>
std::optional<TEdit> ChangedCoordinates(QStringView text, const TXmlSpan& placemark, const Line& line) {
    TXmlSpan outline;
    const TXmlSpan* coordinates = LineCoordinates(text, placemark, outline);
    if (!coordinates) return std::nullopt;
    const QStringView old =
        placemark.In(text).sliced(coordinates->ContentStart, coordinates->ContentEnd - coordinates->ContentStart);
    std::multimap<std::pair<double, double>, QStringView> byPlace;
    for (const TCoordinateTuple& tuple : CoordinateTuples(old)) {
        byPlace.emplace(std::pair(tuple.Location.Latitude, tuple.Location.Longitude), tuple.Text);
    }
    const QString separator = old.trimmed().contains(u'\n') ? QString("\n") : QString(" ");
    QStringList written;
    for (const auto& point : line.Points) {
        const auto same = byPlace.find({point.Location.Latitude, point.Location.Longitude});
        if (same != byPlace.end()) {
            written << same->second.toString();
            byPlace.erase(same);
        } else {
            written << KmlCoordinateText(point.Location);
        }
    }
    const qsizetype start = placemark.Start + coordinates->ContentStart;
    return TEdit{start, placemark.Start + coordinates->ContentEnd, written.join(separator)};
}

/// Notes which placemarks the items now stand for, and gives the items that are new. A line whose points changed
/// stays in its placemark, with its style, data and folder, when the file has one of its name that no other stands
/// for.
template <class Record>
std::vector<Record> MatchPlacemarks(QStringView text, const std::vector<Record>& records,
                                    const std::vector<Record>& read, const std::vector<int>& ordinals,
                                    std::vector<TPlacemarkSpan>& placemarks) {
    constexpr bool IsLine = !std::is_same_v<Record, TCvnExchangeWaypoint>;
    constexpr bool IsRoute = std::is_same_v<Record, TCvnExchangeRoute>;
    std::vector<const Record*> originals;
    for (const Record& record : read) originals.push_back(&record);
    for (const int ordinal : ordinals) {
        placemarks[ordinal].GaveItems = true;
        placemarks[ordinal].GaveLine = IsLine;
    }
    const std::vector<TOriginalOf> found = MatchOriginals(records, originals);
    std::vector<bool> used(read.size(), false);
    for (const TOriginalOf& each : found) {
        if (each.Original) used[*each.Original] = true;
    }
    std::vector<Record> added;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!found[i].Original) {
            bool changed = false;
            if constexpr (std::is_same_v<Record, TCvnExchangeTrack>) {
                // The track of a line whose route was changed alike is that line.
                changed = std::ranges::any_of(
                    ordinals, [&](int ordinal) { return placemarks[ordinal].Route == LineOf(records[i]); });
            }
            if constexpr (IsLine) {
                // The line that it came from first, then any of its name.
                std::vector<std::size_t> candidates;
                const auto from = static_cast<std::size_t>(records[i].FileIndex);
                if (records[i].FileIndex >= 0 && from < read.size()) candidates.push_back(from);
                for (std::size_t j = 0; j < read.size(); ++j) candidates.push_back(j);
                for (const std::size_t j : candidates) {
                    if (changed) break;
                    TPlacemarkSpan& placemark = placemarks[ordinals[j]];
                    if (used[j] || placemark.Kept || read[j].Name != records[i].Name) continue;
                    if (const std::optional<TEdit> edit = ChangedCoordinates(text, *placemark.Span, records[i])) {
                        used[j] = changed = placemark.Kept = placemark.IsLine = true;
                        placemark.NewCoordinates = edit;
                        if constexpr (IsRoute) placemark.Route = LineOf(records[i]);
                    }
                }
            }
            if (!changed) added.push_back(records[i]);
            continue;
        }
        TPlacemarkSpan& placemark = placemarks[ordinals[*found[i].Original]];
        // A line is read as a route and as a track. Where one of them was renamed or reshaped, the other, as it was,
        // goes out as a line of its own.
        if (IsLine && placemark.Kept && (placemark.NewCoordinates || placemark.NewName) && !found[i].Renamed) {
            added.push_back(records[i]);
            continue;
        }
        placemark.Kept = true;
        placemark.IsLine = IsLine;
        if constexpr (IsRoute) placemark.Route = LineOf(records[i]);
        if (found[i].Renamed) {
            placemark.OldName = read[*found[i].Original].Name;
            placemark.NewName = records[i].Name;
        }
    }
    return added;
}

/// Whether a placemark beside a line marks one of its points.
bool IsMarker(QStringView text, const TXmlSpan& placemark) {
    return placemark.In(text).contains(QLatin1String(Kml::LinePointIcon));
}

/// An item that goes takes its folder along when that held nothing else that stays but markers of a line, as the
/// program writes them; so a folder that a save added goes again once its items are written anew.
const TXmlSpan& DroppedSpan(QStringView text, const TPlacemarkSpan& placemark,
                            const std::vector<TPlacemarkSpan>& placemarks) {
    const TXmlSpan& folder = *placemark.Parent;
    if (folder.Name != u"Folder") return *placemark.Span;
    for (const TXmlSpan& child : folder.Children) {
        if (HoldsPlacemarks(child.Name)) return *placemark.Span;
        if (child.Name != u"Placemark" || &child == placemark.Span) continue;
        const auto other = std::ranges::find(placemarks, &child, &TPlacemarkSpan::Span);
        const bool stays = other->GaveItems ? other->Kept : !IsMarker(text, child);
        if (stays) return *placemark.Span;
    }
    return folder;
}

/// Whether the folder of a line holds another that the file gave.
bool NamesOtherLines(const TPlacemarkSpan& line, const std::vector<TPlacemarkSpan>& placemarks) {
    return std::ranges::any_of(placemarks, [&](const TPlacemarkSpan& other) {
        return other.Parent == line.Parent && other.Span != line.Span && other.GaveLine;
    });
}

/// Where a span starts together with the white space before it, which goes with it.
qsizetype WithSpaceBefore(QStringView text, const TXmlSpan& span) {
    qsizetype start = span.Start;
    while (start > 0 && text[start - 1].isSpace()) --start;
    return start;
}

/// The new items as elements to put into the document, and their photos into `media`.
QString NewElements(const TExchangeData& added, TMediaList& media, KmlFolderNames names) {
    if (added.IsEmpty()) return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TKmlWriter(buffer, media, names).WriteDocument(added);
    const QString text = QString::fromUtf8(buffer.data());
    const TXmlSpan root = OutlineXml(text, [](QStringView, int depth) { return depth < 2; });
    QString elements;
    for (const TXmlSpan& document : root.Children) {
        for (const TXmlSpan& child : document.Children) {
            if (child.Name != u"name") elements += "\n" + child.In(text).toString();
        }
    }
    return elements;
}

/// The document with the changes made; none when it cannot be changed so.
std::optional<QString> ChangedDocument(const QByteArray& bytes, const TKmlFolder& document, const TExchangeData& data,
                                       TMediaList& media, const TAskToLeaveOut& ask, KmlFolderNames names) {
    const std::optional<QString> text = DocumentText(bytes);
    if (!text || text->contains(QLatin1String("<Schema"))) return std::nullopt;
    const TXmlSpan root = OutlineXml(*text, [](QStringView name, int) { return HoldsPlacemarks(name); });
    if (root.Name != u"kml" || root.ContentStart == root.End) return std::nullopt;
    std::vector<TPlacemarkSpan> placemarks;
    CollectPlacemarks(root, placemarks);

    const TKmlItems read = MakeKmlItems(document, names);
    const auto fits = [&](const std::vector<int>& ordinals) {
        return std::ranges::all_of(ordinals,
                                   [&](int ordinal) { return ordinal >= 0 && ordinal < std::ssize(placemarks); });
    };
    if (!fits(read.WaypointPlacemarks) || !fits(read.RoutePlacemarks) || !fits(read.TrackPlacemarks)) {
        return std::nullopt;
    }
    TExchangeData added;
    added.Waypoints = MatchPlacemarks(*text, data.Waypoints, read.Data.Waypoints, read.WaypointPlacemarks, placemarks);
    added.Routes = MatchPlacemarks(*text, data.Routes, read.Data.Routes, read.RoutePlacemarks, placemarks);
    added.Tracks = MatchPlacemarks(*text, data.Tracks, read.Data.Tracks, read.TrackPlacemarks, placemarks);
    AskToLeaveOutPhotos(added.Waypoints, media, ask);

    std::vector<TEdit> edits;
    for (const TPlacemarkSpan& placemark : placemarks) {
        const TXmlSpan& span = *placemark.Span;
        if (placemark.NewCoordinates) {
            edits.push_back(*placemark.NewCoordinates);
        } else if (placemark.Kept && placemark.NewName) {
            // A line that has its name from its folder, as the program and receivers' logs write them, renames the
            // folder, so that it is read back under the new name in the same place. Where the folder names another
            // line too, that one keeps it, and the renamed line goes beside the folder, where it is read back so.
            const QString old = placemark.OldName.toHtmlEscaped();
            const TXmlSpan& folder = *placemark.Parent;
            const bool fromFolder = placemark.IsLine && folder.Name == u"Folder" && NameText(*text, folder) == old;
            const bool shared = fromFolder && NamesOtherLines(placemark, placemarks);
            const QString renamed = WithChildText(span.In(*text), "name", *placemark.NewName);
            if (shared) {
                edits.push_back({WithSpaceBefore(*text, span), span.End, {}});
                edits.push_back({folder.End, folder.End, "\n" + renamed});
                continue;
            }
            if (fromFolder) {
                const TXmlSpan& name = *ChildNamed(folder, u"name");
                edits.push_back({name.ContentStart, name.ContentEnd, placemark.NewName->toHtmlEscaped()});
            }
            const TXmlSpan own = OutlineXml(span.In(*text), [](QStringView, int depth) { return depth == 0; });
            if (!fromFolder || NameText(span.In(*text), own) == old) edits.push_back({span.Start, span.End, renamed});
        } else if (placemark.GaveItems && !placemark.Kept) {
            const TXmlSpan& dropped = DroppedSpan(*text, placemark, placemarks);
            const qsizetype start = WithSpaceBefore(*text, dropped);
            if (std::ranges::none_of(edits, [&](const TEdit& edit) { return edit.Start == start; })) {
                edits.push_back({start, dropped.End, {}});
            }
        }
    }
    // New items go at the end of the outermost document.
    const auto outer = std::ranges::find(root.Children, QString("Document"), &TXmlSpan::Name);
    const TXmlSpan& into = outer != root.Children.end() ? *outer : root;
    edits.push_back({into.ContentEnd, into.ContentEnd, NewElements(added, media, names)});

    std::ranges::sort(edits, {}, &TEdit::Start);
    QString changed;
    qsizetype at = 0;
    for (const TEdit& edit : edits) {
        if (edit.Start < at) continue;
        changed += QStringView(*text).sliced(at, edit.Start - at).toString() + edit.Text;
        at = edit.End;
    }
    return changed + QStringView(*text).sliced(at).toString();
}

/// A file that cannot be changed in place is written anew from what the program holds of it, which drops all else
/// it has: only when the user agrees.
void AskToWriteAnew(const QString& path, const TAskToLeaveOut& ask) {
    if (!ask || ask(Format(Translate("Kml.WrittenAnew",
                                     "%s holds more than this program can change in place: its styles, shapes and "
                                     "other contents would be left out.\r\n\r\nWrite it anew without them?"),
                           FileNameOf(path)))) {
        return;
    }
    throw ECancelled();
}

/// The document of a file as the reader takes it; a document that is not one has no content.
TKmlFolder ParseDocument(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TXmlReader xml(buffer);
    return ParseKmlDocument(xml);
}

void WriteKml(const QString& path, const TExchangeData& data, TMediaList& media, const TAskToLeaveOut& ask,
              KmlFolderNames names) {
    AskToLeaveOutPhotos(data.Waypoints, media, ask);
    SaveFile(path, [&](QIODevice& file) { TKmlWriter(file, media, names).WriteDocument(data); });
}

/// Packs the document, the files of `kept` but its documents, and the photos that `media` gathered.
void WriteKmz(const QString& path, const QString& documentName, const QByteArray& document, const TMediaList& media,
              const TZipReader* kept) {
    TZipWriter archive;
    archive.Add(documentName, document);
    if (kept) {
        for (const TZipEntry& each : kept->Entries()) {
            if (!HasExtension(each.Name, ".kml")) archive.Add(each.Name, kept->Read(each, PhotoLimit));
        }
    }
    media.PackInto(archive);
    archive.Save(path);
}

QByteArray KmlDocument(const TExchangeData& data, TMediaList& media, KmlFolderNames names) {
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    TKmlWriter(document, media, names).WriteDocument(data);
    return document.data();
}

}  // namespace

QString KmlNumberText(double value) {
    constexpr int Decimals = 15;
    QString text = FloatToText(value);
    if (!text.contains(u'e', Qt::CaseInsensitive)) return text;
    text = QString::number(value, 'f', Decimals);
    while (text.endsWith(u'0')) text.chop(1);
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

QString KmlCoordinateText(const TLatLong& location) {
    return KmlNumberText(location.Longitude) + ',' + KmlNumberText(location.Latitude) + ",0";
}

void SaveKmlOver(const QString& path, const TExchangeData& data, const TAskToLeaveOut& ask, KmlFolderNames names) {
    if (!QFileInfo(path).isFile()) {
        WriteKmlFile(path, data, ask, names);
        return;
    }
    if (!HasExtension(path, ".kmz")) {
        const QByteArray bytes = ReadWholeFile(path);
        const TKmlFolder document = ParseDocument(bytes);
        TMediaList media(false);
        media.Know(PhotoSources(document));
        const std::optional<QString> changed = ChangedDocument(bytes, document, data, media, ask, names);
        if (changed) return SaveFile(path, DocumentBytes(*changed, bytes));
        AskToWriteAnew(path, ask);
        WriteKml(path, data, media, ask, names);
        return;
    }
    const TZipReader archive = TZipReader::Open(path);
    const std::optional<TZipEntry> entry = KmzDocumentEntry(archive);
    // The archive's photos go back as they came, and a placemark written anew links them as the file did; a photo
    // that the archive holds already is not packed again.
    TMediaList media(true);
    for (const TZipEntry& each : archive.Entries()) media.Reserve(each.Name);
    media.FindPacked([&archive](const QString& link) -> std::optional<QString> {
        for (const TZipEntry& each : archive.Entries()) {
            if (!HasExtension(each.Name, ".kml") && archive.Matches(each, link)) return each.Name;
        }
        return std::nullopt;
    });
    const QByteArray bytes = entry ? archive.Read(*entry, KmlDocumentLimit) : QByteArray();
    const TKmlFolder document = entry ? ParseDocument(bytes) : TKmlFolder();
    media.Know(PhotoSources(document));
    const std::optional<QString> changed =
        entry ? ChangedDocument(bytes, document, data, media, ask, names) : std::nullopt;
    if (!changed) {
        AskToWriteAnew(path, ask);
        const QString name = entry ? entry->Name : BaseNameOf(path).toLower() + ".kml";
        WriteKmz(path, name, KmlDocument(data, media, names), media, &archive);
        return;
    }
    TZipWriter writer;
    for (const TZipEntry& each : archive.Entries()) {
        writer.Add(each.Name,
                   each.Index == entry->Index ? DocumentBytes(*changed, bytes) : archive.Read(each, PhotoLimit));
    }
    media.PackInto(writer);
    writer.Save(path);
}

void WriteKmlFile(const QString& path, const TExchangeData& data, const TAskToLeaveOut& ask, KmlFolderNames names) {
    TMediaList media(HasExtension(path, ".kmz"));
    if (!media.Packs()) return WriteKml(path, data, media, ask, names);
    WriteKmz(path, BaseNameOf(path).toLower() + ".kml", KmlDocument(data, media, names), media, nullptr);
}
