#include "exchange/kml/kml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSet>

#include <ranges>

#include "core/profile/program_folders.h"
#include "exchange/kml/kml_document.h"
#include "exchange/xml.h"
#include "libraries/tracks/track.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

void WithArchive(const QString& path, const std::function<void(const TZipReader&)>& use) {
    try {
        use(TZipReader::Open(path));
    } catch (const EBadData& error) {
        throw EGE(Format(Translate("Kml.ReadFailed", "Faild to read %s file."), path) + '\n' + error.Message());
    }
}

TKmlFolder ParseArchive(const TZipReader& archive) {
    const std::optional<TZipEntry> entry = KmzDocumentEntry(archive);
    if (!entry) return {};
    QByteArray contents = archive.Read(*entry, KmlDocumentLimit);
    QBuffer buffer(&contents);
    buffer.open(QIODevice::ReadOnly);
    TXmlReader xml(buffer);
    return ParseKmlDocument(xml);
}

QString IconFileOf(QString address) {
    if (address.isEmpty() || address.endsWith(Kml::CameraIcon)) return {};
    address.remove(Kml::IconServer.Get(), Qt::CaseInsensitive);
    return ChangeExtension(address, ".bmp").replace('/', '\\');
}

/// A file from outside must not link the user's own files: the next export would pack them.
std::optional<QString> LinkOf(const QString& source) {
    if (source.startsWith("http://", Qt::CaseInsensitive) || source.startsWith("https://", Qt::CaseInsensitive)) {
        return source;
    }
    return source.contains(":/") ? std::nullopt : JoinInside(GetKmlMediaFolder(), source);
}

/// The names that a photo of an archive may have in the media folder: its own, and then others beside it.
QString PhotoName(const QString& own, int number) {
    if (number < 2) return own;
    return FolderOf(own) + BaseNameOf(own) + " (" + QString::number(number) + ")" + ExtensionOf(own);
}

/// Where a photo of an archive goes in the media folder: under its own name, unless a photo of other bytes is there
/// already, as another archive's of that name; then under the first name beside it that is free or holds the same
/// bytes.
std::optional<QString> PhotoTarget(const TZipReader& archive, const TZipEntry& entry) {
    const std::optional<QString> own = JoinInside(GetKmlMediaFolder(), entry.Name);
    if (!own) return std::nullopt;
    int number = 1;
    while (QFileInfo::exists(PhotoName(*own, number)) && !archive.Matches(entry, PhotoName(*own, number))) ++number;
    return PhotoName(*own, number);
}

/// The waypoints' links to the archive's photos, to where `ExtractImages` puts them.
void LinkToArchivePhotos(std::vector<TCvnExchangeWaypoint>& waypoints, const TZipReader& archive) {
    QSet<QString> links;
    for (const auto& waypoint : waypoints) {
        for (const QString& link : waypoint.ExtraLines) links.insert(link);
    }
    QMap<QString, QString> targets;
    for (const TZipEntry& entry : archive.Entries()) {
        const std::optional<QString> own = JoinInside(GetKmlMediaFolder(), entry.Name);
        if (own && links.contains(*own) && !targets.contains(*own)) {
            targets.insert(*own, PhotoTarget(archive, entry).value_or(*own));
        }
    }
    for (auto& waypoint : waypoints) {
        for (QString& link : waypoint.ExtraLines) link = targets.value(link, link);
    }
}

QString PathOf(const QStringList& folders, const TText& defaultName, KmlFolderNames defaultNames) {
    QStringList names;
    for (QString name : folders) {
        names << (name.isEmpty() ? Kml::FolderName(defaultName, defaultNames) : name.replace('\\', '/'));
    }
    return names.join('\\');
}

class TRecordMaker {
public:
    TRecordMaker(KmlFolderNames names, KmlLines lines) : names_(names), lines_(lines) {}

    TKmlItems Make(const TKmlFolder& root) {
        Walk(root, {}, &TRecordMaker::AddWaypoint);
        Walk(root, {}, &TRecordMaker::AddLine);
        return std::move(items_);
    }

private:
    using TAdd = void (TRecordMaker::*)(const TKmlPlacemark&, const TKmlFolder& folder, const QStringList& folders);

    void Walk(const TKmlFolder& folder, const QStringList& path, TAdd add) {
        const bool marksLine = lines_ == KmlLines::Once && std::ranges::any_of(folder.Placemarks, [](const auto& each) {
                                   return !each.Line.empty();
                               });
        for (const auto& placemark : folder.Placemarks) {
            if (!(marksLine && IsLineMarker(placemark))) (this->*add)(placemark, folder, path);
        }
        for (const auto& child : folder.Folders) Walk(child, path + QStringList{child.Name}, add);
    }

    /// The points that the program writes beside a route's or track's line mark its points. Taken whole with the
    /// line, they would come in as waypoints too and be written once more with every save.
    static bool IsLineMarker(const TKmlPlacemark& placemark) {
        return placemark.Line.empty() && placemark.IconAddress.endsWith(Kml::LinePointIcon);
    }

    /// A route as the program writes it: its line beside a marker for each of its points, where a track's markers
    /// name its beginning and end.
    static bool IsRouteFolder(const TKmlFolder& folder) {
        bool marked = false;
        for (const TKmlPlacemark& placemark : folder.Placemarks) {
            if (!IsLineMarker(placemark)) continue;
            if (placemark.Name.startsWith("Begin of ") || placemark.Name.startsWith("End of ")) return false;
            marked = true;
        }
        return marked;
    }

    /// The only line of a folder named "Path", as a receiver's log comes in, which stands for the folder; a nameless
    /// one is numbered like every other nameless item.
    static bool IsFolderNamedLine(const TKmlFolder& folder, const TKmlPlacemark& line) {
        const auto lines =
            std::ranges::count_if(folder.Placemarks, [](const auto& each) { return !each.Line.empty(); });
        return lines == 1 && line.Name == u"Path";
    }

    QString NameOf(const QString& name) { return name.isEmpty() ? "NoName" + QString::number(++nameless_) : name; }

    void AddWaypoint(const TKmlPlacemark& placemark, const TKmlFolder&, const QStringList& folders) {
        if (placemark.Point.empty()) return;
        items_.WaypointPlacemarks.push_back(placemark.Ordinal);
        auto& waypoint = items_.Data.Waypoints.emplace_back();
        waypoint.FileIndex = static_cast<int>(items_.Data.Waypoints.size()) - 1;
        waypoint.Name = NameOf(placemark.Name);
        waypoint.Description = placemark.Description;
        waypoint.Location = placemark.Point.front();
        waypoint.IconFile = IconFileOf(placemark.IconAddress);
        waypoint.Folder = PathOf(folders, Kml::WaypointsFolder, names_);
        for (const QString& source : placemark.Images) {
            if (const auto link = LinkOf(source)) waypoint.ExtraLines << *link;
        }
    }

    /// A nameless line's route and track draw a number each, the route first.
    void AddLine(const TKmlPlacemark& placemark, const TKmlFolder& folder, const QStringList& path) {
        if (placemark.Line.empty()) return;
        // A line in a folder of its own name lies in that folder's parent, as the program writes it; so does a line
        // that takes its folder's name.
        QStringList folders = path;
        QString name = placemark.Name;
        if (!folders.isEmpty() && (name == folders.back() || IsFolderNamedLine(folder, placemark))) {
            name = folders.takeLast();
        }
        const bool once = lines_ == KmlLines::Once;
        if (!once || IsRouteFolder(folder)) AddRoute(placemark, NameOf(name), folders);
        if (!once || !IsRouteFolder(folder)) AddTrack(placemark, NameOf(name), folders);
    }

    void AddRoute(const TKmlPlacemark& placemark, const QString& name, const QStringList& folders) {
        auto& route = NewLine(items_.Data.Routes, items_.RoutePlacemarks, placemark, name);
        route.Folder = PathOf(folders, Kml::RoutesFolder, names_);
        for (const TLatLong& location : placemark.Line) route.Points.emplace_back().Location = location;
    }

    void AddTrack(const TKmlPlacemark& placemark, const QString& name, const QStringList& folders) {
        auto& track = NewLine(items_.Data.Tracks, items_.TrackPlacemarks, placemark, name);
        track.Folder = PathOf(folders, Kml::TracksFolder, names_);
        for (const TLatLong& location : placemark.Line) track.Points.push_back(TrackPointAt(location));
    }

    template <class Line>
    static Line& NewLine(std::vector<Line>& lines, std::vector<int>& placemarks, const TKmlPlacemark& placemark,
                         const QString& name) {
        placemarks.push_back(placemark.Ordinal);
        auto& line = lines.emplace_back();
        line.FileIndex = static_cast<int>(lines.size()) - 1;
        line.Name = name;
        return line;
    }

    KmlFolderNames names_;
    KmlLines lines_;
    TKmlItems items_;
    int nameless_ = 0;
};

}  // namespace

std::optional<TZipEntry> KmzDocumentEntry(const TZipReader& archive) {
    for (const TZipEntry& entry : archive.Entries() | std::views::reverse) {
        if (HasExtension(entry.Name, ".kml")) return entry;
    }
    return std::nullopt;
}

QMap<QString, QString> PhotoSources(const TKmlFolder& root) {
    QMap<QString, QString> sources;
    const std::function<void(const TKmlFolder&)> gather = [&](const TKmlFolder& folder) {
        for (const TKmlPlacemark& placemark : folder.Placemarks) {
            for (const QString& source : placemark.Images) {
                const std::optional<QString> link = LinkOf(source);
                if (link && *link != source && !sources.contains(*link)) sources.insert(*link, source);
            }
        }
        for (const TKmlFolder& child : folder.Folders) gather(child);
    };
    gather(root);
    return sources;
}

TKmlItems MakeKmlItems(const TKmlFolder& root, KmlFolderNames names) {
    return TRecordMaker(names, KmlLines::Offered).Make(root);
}

TExchangeData ReadKmlFile(const QString& path, KmlFolderNames names, KmlLines lines) {
    TKmlFolder root;
    if (HasExtension(path, ".kmz")) {
        TExchangeData data;
        WithArchive(path, [&](const TZipReader& archive) {
            data = TRecordMaker(names, lines).Make(ParseArchive(archive)).Data;
            LinkToArchivePhotos(data.Waypoints, archive);
        });
        return data;
    }
    ReadXmlFile(path, [&](TXmlReader& xml) { root = ParseKmlDocument(xml); });
    return TRecordMaker(names, lines).Make(root).Data;
}

void AddLinesAsRoutes(TExchangeData& data) {
    for (const TCvnExchangeTrack& track : data.Tracks) {
        TCvnExchangeRoute& route =
            data.Routes.emplace_back(TCvnExchangeRoute{.Name = track.Name, .Folder = track.Folder});
        for (const TCvnExchangeTrackPoint& point : track.Points) route.Points.emplace_back().Location = point.Location;
    }
}

void ExtractImages(const QString& path, const std::vector<TCvnExchangeWaypoint>& waypoints, const TAskToUnpack& ask) {
    QSet<QString> links;
    for (const auto& waypoint : waypoints) {
        for (const QString& link : waypoint.ExtraLines) links.insert(link);
    }
    if (links.isEmpty() || !HasExtension(path, ".kmz")) return;
    const QString folder = GetKmlMediaFolder();
    WithArchive(path, [&](const TZipReader& archive) {
        // Each photo goes where its waypoints link it, which is the first of its names that was free or held it
        // when they were read; where another photo has come there since, the user is asked before it is replaced.
        std::vector<TZipEntry> photos;
        std::vector<QString> targets;
        for (const TZipEntry& entry : archive.Entries()) {
            const auto own = JoinInside(folder, entry.Name);
            if (!own) continue;
            int number = 1;
            while (!links.contains(PhotoName(*own, number)) && QFileInfo::exists(PhotoName(*own, number))) ++number;
            if (!links.contains(PhotoName(*own, number))) continue;
            archive.Check(entry, PhotoLimit);
            photos.push_back(entry);
            targets.push_back(PhotoName(*own, number));
        }
        archive.CheckRoom(photos, folder, ask);
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const TZipEntry& photo = photos[i];
            const QString& target = targets[i];
            if (QFileInfo::exists(target) &&
                (archive.Matches(photo, target) ||
                 !(ask && ask(target + Translate("G04850", ": already exists.\r\nDo you want to replace it?"))))) {
                continue;
            }
            if (target == *JoinInside(folder, photo.Name)) {
                archive.Extract(photo, folder);
            } else {
                SaveFile(target, archive.Read(photo, PhotoLimit));
            }
        }
    });
}
