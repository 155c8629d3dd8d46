#include "receivers/magellan/explorist_card.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <filesystem>
#include <map>

#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "gps/nmea/log_formats.h"
#include "gps/nmea/sentence.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "receivers/common/text_link.h"
#include "receivers/magellan/magellan.h"

namespace {

using enum DeviceCapability;

/// One of the three folders of the data folder, with the extension of its files.
struct TCardFolder {
    const char* Name;
    const char* Extension;
};
constexpr TCardFolder WaypointFolder{"Waypoints", ".upt"};
constexpr TCardFolder RouteFolder{"Routes", ".rte"};
constexpr TCardFolder TrackFolder{"Tracks", ".log"};
constexpr std::array CardFolders{WaypointFolder, RouteFolder, TrackFolder};
/// The group of waypoints that have none.
constexpr const char* DefaultGroup = "Waypoints";
/// Larger files are no data of the receiver.
constexpr qint64 LargestCardFile = 64 << 20;

bool IsFolder(const std::optional<QString>& path) {
    return path && QFileInfo(*path).isDir();
}

/// The data folder of a volume, when it is a card.
std::optional<QString> DataFolderOf(const QString& volumeRoot) {
    const auto holdsData = [](const QString& folder) {
        return std::ranges::any_of(CardFolders,
                                   [&](const TCardFolder& kind) { return IsFolder(FindPath(folder + kind.Name)); });
    };
    if (const auto own = FindPath(volumeRoot + "Magellan"); IsFolder(own) && holdsData(WithTrailingSlash(*own))) {
        return WithTrailingSlash(*own);
    }
    if (holdsData(volumeRoot)) return volumeRoot;
    return std::nullopt;
}

/// The folder of that kind, made when it is not there.
QString FolderOf(const QString& root, const TCardFolder& kind) {
    if (const auto found = FindPath(root + kind.Name); IsFolder(found)) return WithTrailingSlash(*found);
    ForceFolders(root + kind.Name);
    return root + kind.Name + '/';
}

QStringList FilesOf(const QString& root, const TCardFolder& kind) {
    const auto folder = FindPath(root + kind.Name);
    return IsFolder(folder) ? FindFiles(*folder, QString("*") + kind.Extension) : QStringList();
}

/// A card's file system tells no case apart, so that two spellings of a name are one file there.
QString CardKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath().toCaseFolded();
}

/// Whether the two spellings name one file; when that cannot be told, they are taken to.
bool IsSameCardFile(const QString& first, const QString& second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(QFile::encodeName(first).toStdString(),
                                                  QFile::encodeName(second).toStdString(), error);
    return same || error;
}

/// The whole lines of a file, each from its '$'.
std::vector<QByteArray> AllLines(const QString& path) {
    TLineSplitter splitter;
    return splitter.Feed(ReadWholeFile(path, LargestCardFile) + '\n');
}

bool IsChecksumWrong(const QByteArray& line) {
    const bool hasChecksum = line.size() >= 4 && line[line.size() - 3] == '*';
    return hasChecksum && !IsNmeaChecksumValid(SentenceView(line));
}

/// The whole lines of a file; a line whose checksum does not hold is left out, and `passedOver` set.
std::vector<QByteArray> ReadLines(const QString& path, bool& passedOver) {
    std::vector<QByteArray> lines = AllLines(path);
    if (std::erase_if(lines, IsChecksumWrong) > 0) passedOver = true;
    return lines;
}

/// Their fields, checksum removed.
std::vector<QList<QByteArray>> ReadSentences(const QString& path, bool& passedOver) {
    std::vector<QList<QByteArray>> sentences;
    for (const QByteArray& line : ReadLines(path, passedOver)) sentences.push_back(SplitSentence(line));
    return sentences;
}

bool IsOfType(const QList<QByteArray>& fields, const char* type) {
    return fields.front().compare(type, Qt::CaseInsensitive) == 0;
}

/// Nothing for a sentence that does not hold a position.
std::optional<TCvnExchangeWaypoint> ReadWaypoint(const QList<QByteArray>& fields, const QString& group) {
    try {
        const TReceivedWaypoint read = TMagellan::ParseWaypoint(fields);
        return TCvnExchangeWaypoint{.Name = read.Name,
                                    .Comment = read.Comment,
                                    .Location = read.Location,
                                    .Altitude = read.Altitude,
                                    .IconIndex = read.Icon,
                                    .Folder = group};
    } catch (const ECorvane&) {
        return std::nullopt;
    }
}

/// The route and the number that its first route sentence gives it.
TCvnExchangeRoute ReadRoute(const QString& path, bool& passedOver, std::optional<int>& number) {
    TCvnExchangeRoute route{.Name = BaseNameOf(path)};
    std::vector<TCvnExchangeWaypoint> points;
    QStringList names;
    for (const QList<QByteArray>& fields : ReadSentences(path, passedOver)) {
        if (IsOfType(fields, "$PMGNWPL")) {
            if (auto point = ReadWaypoint(fields, {})) {
                points.push_back(std::move(*point));
            } else {
                passedOver = true;
            }
        } else if (IsOfType(fields, "$PMGNRTE") && fields.size() >= 5) {
            bool isNumber = false;
            const int given = fields[4].toInt(&isNumber);
            if (!number && isNumber && given > 0) number = given;
            for (qsizetype index = 5; index < fields.size(); ++index) {
                if (!fields[index].isEmpty()) names << FromAnsi(fields[index]);
            }
        } else {
            passedOver = true;
        }
    }
    const auto pointOf = [&](const TCvnExchangeWaypoint& waypoint) {
        route.Points.push_back({.Name = waypoint.Name, .Location = waypoint.Location, .Waypoint = waypoint});
    };
    if (names.isEmpty()) std::ranges::for_each(points, pointOf);
    for (const QString& name : names) {
        const auto found = std::ranges::find_if(
            points, [&](const auto& point) { return point.Name.compare(name, Qt::CaseInsensitive) == 0; });
        if (found != points.end()) {
            pointOf(*found);
        } else {
            passedOver = true;
        }
    }
    return route;
}

TCvnExchangeTrack ReadTrack(const QString& path, bool& passedOver) {
    TCvnExchangeTrack track{.Name = BaseNameOf(path)};
    for (const QByteArray& line : ReadLines(path, passedOver)) {
        if (auto point = ParsePmgnTrkLine(SentenceView(line))) {
            point->SetStartsSegment(track.Points.empty());
            track.Points.push_back(*point);
        } else {
            passedOver = true;
        }
    }
    return track;
}

/// A copy of a card file beside it, under a name that the card does not read as data.
void KeepAside(const QString& path) {
    QString copy = path + ".old";
    for (int n = 2; QFileInfo::exists(copy); ++n) copy = path + ".old" + QString::number(n);
    CopyFileSafely(path, copy);
}

/// A name that the card's file system takes, and that stays inside its folder.
QString CardFileName(QString name, const char* extension, QSet<QString>& taken) {
    for (QChar& character : name) {
        if (QString(R"(\/:*?"<>|)").contains(character) || character.unicode() < 0x20) character = '_';
    }
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith('.')) name.prepend('_');
    QString candidate = name + extension;
    for (int number = 2; taken.contains(candidate.toCaseFolded()); ++number) {
        candidate = name + QString(" (%1)").arg(number) + extension;
    }
    taken.insert(candidate.toCaseFolded());
    return candidate;
}

/// A waypoint of a group, as it is written.
struct TGroupWaypoint {
    QString Name;
    QByteArray Sentence;
};

/// The text of a group's file that was read as `lines`, and whether it differs from what the file held. Each waypoint
/// takes the place of the file's line that gave it unchanged, or else of the line of its name; new ones follow.
std::pair<QByteArray, bool> GroupText(const std::vector<TGroupWaypoint>& waypoints,
                                      const std::vector<TExploristCard::TWaypointLine>& lines) {
    std::vector<QByteArray> standing(lines.size());
    std::vector<bool> lineTaken(lines.size(), false);
    std::vector<bool> placed(waypoints.size(), false);
    bool changed = false;
    for (const bool asItCame : {true, false}) {
        for (std::size_t w = 0; w < waypoints.size(); ++w) {
            for (std::size_t l = 0; !placed[w] && l < lines.size(); ++l) {
                const TExploristCard::TWaypointLine& line = lines[l];
                if (lineTaken[l] || line.Written.isEmpty()) continue;
                if (asItCame ? line.Written != waypoints[w].Sentence : line.Name != waypoints[w].Name) continue;
                lineTaken[l] = placed[w] = true;
                standing[l] = asItCame ? line.Text + "\r\n" : CompleteSentence(waypoints[w].Sentence);
                changed = changed || !asItCame;
            }
        }
    }
    QByteArray text;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (lines[l].Written.isEmpty()) standing[l] = lines[l].Text + "\r\n";
        changed = changed || (!lines[l].Written.isEmpty() && !lineTaken[l]);
        text += standing[l];
    }
    for (std::size_t w = 0; w < waypoints.size(); ++w) {
        if (placed[w]) continue;
        text += CompleteSentence(waypoints[w].Sentence);
        changed = true;
    }
    return {text, changed};
}

QByteArray Lines(const std::vector<QByteArray>& sentences) {
    QByteArray text;
    for (const QByteArray& sentence : sentences) text += CompleteSentence(sentence);
    return text;
}

TReceivedWaypoint SentWaypoint(const TCvnExchangeWaypoint& waypoint) {
    return {.Name = waypoint.Name,
            .Comment = waypoint.Comment,
            .Location = waypoint.Location,
            .Altitude = waypoint.Altitude,
            .Icon = waypoint.IconIndex};
}

/// Within what a waypoint sentence keeps: thousandths of a minute.
bool IsSameSpot(const TLatLong& a, const TLatLong& b) {
    constexpr double Degrees = 1e-5;
    return std::abs(a.Latitude - b.Latitude) < Degrees && std::abs(a.Longitude - b.Longitude) < Degrees;
}

/// A route point as the card gets it: its waypoint where it has one, at the point's own place.
TReceivedWaypoint SentPoint(const TCvnExchangeRoutePoint& point) {
    TReceivedWaypoint sent = point.Waypoint ? SentWaypoint(*point.Waypoint) : TReceivedWaypoint{.Name = point.Name};
    if (IsValidLatLong(point.Location)) sent.Location = point.Location;
    sent.Name = CleanReceiverName(sent.Name).trimmed();
    return sent;
}

QByteArray PlaceSentence(const TReceivedWaypoint& sent) {
    return TMagellan::FormatWaypoint(TReceivedWaypoint{.Name = sent.Name, .Location = sent.Location});
}

TExploristCard::TRouteFile RouteFileOf(const TCvnExchangeRoute& route, std::optional<int> number) {
    TExploristCard::TRouteFile file{.Number = number};
    for (const TCvnExchangeRoutePoint& point : route.Points) {
        const TReceivedWaypoint sent = SentPoint(point);
        file.Points.push_back(TMagellan::FormatWaypoint(sent));
        file.Places.push_back(PlaceSentence(sent));
    }
    return file;
}

/// Whether the route would go to the card as the file holds it. Of a point without a waypoint, such as one that no
/// waypoint of the card stands for any longer, only the name and the place count.
bool IsAsInFile(const TCvnExchangeRoute& route, const TExploristCard::TRouteFile& file) {
    if (route.Points.size() != file.Points.size()) return false;
    for (std::size_t index = 0; index < route.Points.size(); ++index) {
        const TCvnExchangeRoutePoint& point = route.Points[index];
        const TReceivedWaypoint sent = SentPoint(point);
        const bool same = point.Waypoint ? TMagellan::FormatWaypoint(sent) == file.Points[index]
                                         : PlaceSentence(sent) == file.Places[index];
        if (!same) return false;
    }
    return true;
}

/// The points as waypoint sentences, then the route sentences that name them, two to a sentence. A point whose
/// name the receiver would not tell apart from another's gets a number; the same waypoint met again (a route that
/// comes back to where it began) is named again, and its sentence is not repeated.
QByteArray RouteText(const TCvnExchangeRoute& route, int number) {
    std::vector<QByteArray> sentences;
    QStringList names;
    std::map<QString, TLatLong> taken;
    for (const TCvnExchangeRoutePoint& point : route.Points) {
        TReceivedWaypoint sent = SentPoint(point);
        if (const auto same = taken.find(sent.Name.toCaseFolded());
            !sent.Name.isEmpty() && same != taken.end() && IsSameSpot(same->second, sent.Location)) {
            names << sent.Name;
            continue;
        }
        const QString base = sent.Name.isEmpty() ? QString("RP") : sent.Name;
        for (int suffix = 1; sent.Name.isEmpty() || taken.contains(sent.Name.toCaseFolded()); ++suffix) {
            sent.Name = base + QString::number(suffix);
        }
        taken.emplace(sent.Name.toCaseFolded(), sent.Location);
        names << sent.Name;
        sentences.push_back(TMagellan::FormatWaypoint(sent));
    }
    constexpr int NamesPerSentence = 2;
    const qsizetype total = std::max<qsizetype>(1, (names.size() + 1) / NamesPerSentence);
    for (qsizetype sentence = 0; sentence < total; ++sentence) {
        QByteArray text = "$PMGNRTE," + QByteArray::number(total) + ',' + QByteArray::number(sentence + 1) + ",c," +
                          QByteArray::number(number);
        for (const QString& name : names.mid(sentence * NamesPerSentence, NamesPerSentence)) text += ',' + ToAnsi(name);
        sentences.push_back(text);
    }
    return Lines(sentences);
}

QByteArray TrackText(const TCvnExchangeTrack& track) {
    std::vector<QByteArray> sentences;
    for (const TCvnTrackPoint& point : track.Points) {
        const QString date = ToQDateTime(point.Time).date().toString("ddMMyy");
        sentences.push_back(TMagellan::FormatTrackPoint(point, sentences.empty() ? track.Name : QString()) + ',' +
                            date.toLatin1());
    }
    return Lines(sentences);
}

}  // namespace

std::vector<TDetectedCard> DetectExploristCards(const std::vector<TVolume>& volumes) {
    std::vector<TDetectedCard> cards;
    for (const TVolume& volume : volumes) {
        const QString root = WithTrailingSlash(volume.Root);
        const auto data = DataFolderOf(root);
        if (!data) continue;
        const QString name = volume.Label.isEmpty() ? FileNameOf(root.chopped(1)) : volume.Label;
        cards.push_back({QString("%1 (%2)").arg(name, QDir::toNativeSeparators(root.chopped(1))), *data});
    }
    return cards;
}

TExploristCard::TExploristCard(const QString& root) {
    Name = "Magellan eXplorist";
    FileName = WithTrailingSlash(root);
    SaysSave = false;
    Capabilities = PutWaypoints | PutRoutes | PutTracks | TakeWaypoints | TakeRoutes | TakeTracks | DeleteWaypoints |
                   DeleteRoutes | DeleteTracks;
}

void TExploristCard::ReadDevice() {
    TExchangeData data;
    QSet<QString> passedOver;
    std::map<QString, TWaypointFile> waypointFiles;
    const auto note = [&passedOver](const QString& path, bool passed) {
        if (passed) passedOver.insert(QFileInfo(path).absoluteFilePath());
    };
    for (const QString& path : FilesOf(FileName, WaypointFolder)) {
        ReportProgress(FileNameOf(path));
        TWaypointFile& file = waypointFiles[BaseNameOf(path)];
        file.Path = QFileInfo(path).absoluteFilePath();
        bool passed = false;
        for (const QByteArray& line : AllLines(path)) {
            const QList<QByteArray> fields = SplitSentence(line);
            const bool isWaypoint = !IsChecksumWrong(line) && IsOfType(fields, "$PMGNWPL");
            std::optional<TCvnExchangeWaypoint> waypoint =
                isWaypoint ? ReadWaypoint(fields, BaseNameOf(path)) : std::nullopt;
            TWaypointLine& kept = file.Lines.emplace_back(TWaypointLine{.Text = line});
            if (waypoint) {
                kept.Name = waypoint->Name;
                kept.Written = TMagellan::FormatWaypoint(SentWaypoint(*waypoint));
                data.Waypoints.push_back(std::move(*waypoint));
            } else {
                passed = true;
            }
        }
        note(path, passed);
    }
    std::map<QString, TRouteFile> routeFiles;
    for (const QString& path : FilesOf(FileName, RouteFolder)) {
        ReportProgress(FileNameOf(path));
        bool passed = false;
        std::optional<int> number;
        data.Routes.push_back(ReadRoute(path, passed, number));
        routeFiles[QFileInfo(path).absoluteFilePath()] = RouteFileOf(data.Routes.back(), number);
        note(path, passed);
    }
    std::map<QString, QByteArray> trackTexts;
    QMultiHash<QString, QString> found;
    for (const TCardFolder& kind : CardFolders) {
        for (const QString& path : FilesOf(FileName, kind)) {
            found.insert(CardKey(path), QFileInfo(path).absoluteFilePath());
        }
    }
    for (const QString& path : FilesOf(FileName, TrackFolder)) {
        ReportProgress(FileNameOf(path));
        bool passed = false;
        data.Tracks.push_back(ReadTrack(path, passed));
        trackTexts[QFileInfo(path).absoluteFilePath()] = TrackText(data.Tracks.back());
        note(path, passed);
    }
    Data = std::move(data);
    trackTexts_ = std::move(trackTexts);
    passedOver_ = std::move(passedOver);
    waypointFiles_ = std::move(waypointFiles);
    routeFiles_ = std::move(routeFiles);
    foundFiles_ = std::move(found);
}

void TExploristCard::WriteDevice() {
    // All files are made first, so that a name or a conversion cannot fail halfway through the writing.
    std::vector<std::pair<QString, QByteArray>> files;
    QSet<QString> taken;
    std::vector<std::pair<QString, std::vector<TGroupWaypoint>>> groups;
    for (const TCvnExchangeWaypoint& waypoint : Data.Waypoints) {
        const QString group = waypoint.Folder.isEmpty() ? QString(DefaultGroup) : waypoint.Folder;
        auto found = std::ranges::find_if(groups, [&](const auto& known) { return known.first == group; });
        if (found == groups.end()) found = groups.insert(groups.end(), {group, {}});
        found->second.push_back({waypoint.Name, TMagellan::FormatWaypoint(SentWaypoint(waypoint))});
    }
    // A name that the last read found in another case is written to the file it found, which it is on the card.
    const auto pathFor = [&](const TCardFolder& kind, const QString& name) {
        const auto path = JoinInside(FolderOf(FileName, kind), CardFileName(name, kind.Extension, taken));
        if (!path) throw ECvn4Dev(Format(Translate("Device.BadName", "%s cannot be a file name."), name));
        const QString absolute = QFileInfo(*path).absoluteFilePath();
        const QList<QString> alike = foundFiles_.values(CardKey(absolute));
        return alike.isEmpty() || alike.contains(absolute) ? absolute : alike.front();
    };
    const auto add = [&](const TCardFolder& kind, const QString& name, QByteArray contents) {
        files.emplace_back(pathFor(kind, name), std::move(contents));
    };
    // A group's file carries what it held; one that is as it was stays untouched.
    QSet<QString> written;
    QSet<QString> keepAside = passedOver_;
    for (const auto& [group, waypoints] : groups) {
        const auto file = waypointFiles_.find(group);
        if (file == waypointFiles_.end()) {
            std::vector<QByteArray> sentences;
            for (const TGroupWaypoint& waypoint : waypoints) sentences.push_back(waypoint.Sentence);
            add(WaypointFolder, group, Lines(sentences));
            continue;
        }
        const QString path = pathFor(WaypointFolder, group);
        keepAside.remove(file->second.Path);
        auto [text, changed] = GroupText(waypoints, file->second.Lines);
        if (changed || QFileInfo(path).absoluteFilePath() != file->second.Path) {
            files.emplace_back(path, std::move(text));
        } else {
            written.insert(file->second.Path);
        }
    }
    // A route as it was read stays in its file as the file has it.
    std::vector<std::pair<QString, const TCvnExchangeRoute*>> routes;
    QSet<int> numbers;
    for (const TCvnExchangeRoute& route : Data.Routes) {
        const QString path = pathFor(RouteFolder, route.Name);
        const auto read = routeFiles_.find(path);
        if (read != routeFiles_.end() && IsAsInFile(route, read->second)) {
            written.insert(path);
            keepAside.remove(path);
        } else {
            routes.emplace_back(path, &route);
        }
        if (read != routeFiles_.end() && read->second.Number) numbers.insert(*read->second.Number);
    }
    std::map<QString, TRouteFile> routeFiles;
    int lowestFree = 1;
    for (const auto& [path, route] : routes) {
        std::optional<int> number;
        if (const auto read = routeFiles_.find(path); read != routeFiles_.end()) number = read->second.Number;
        if (!number) {
            while (numbers.contains(lowestFree)) ++lowestFree;
            numbers.insert(lowestFree);
            number = lowestFree;
        }
        files.emplace_back(path, RouteText(*route, *number));
        routeFiles[path] = RouteFileOf(*route, number);
    }
    std::map<QString, QByteArray> trackTexts;
    for (const TCvnExchangeTrack& track : Data.Tracks) {
        const QString path = pathFor(TrackFolder, track.Name);
        QByteArray text = TrackText(track);
        // A track as it was read stays in its file as the file has it.
        const auto read = trackTexts_.find(QFileInfo(path).absoluteFilePath());
        if (read != trackTexts_.end() && read->second == text) {
            written.insert(read->first);
            keepAside.remove(read->first);
            continue;
        }
        trackTexts[QFileInfo(path).absoluteFilePath()] = text;
        files.emplace_back(path, std::move(text));
    }

    // What was not read from a file would be gone once it is written again: its old self is kept beside it. The
    // group files that carry their lines still hold them.
    // So is a file that came onto the card after the read, such as one copied there meanwhile, and is in the way.
    const auto isKnown = [this](const QString& absolute) {
        return foundFiles_.values(CardKey(absolute)).contains(absolute);
    };
    for (const auto& [path, contents] : files) {
        if (QFileInfo::exists(path) && !isKnown(path)) keepAside.insert(path);
    }
    passedOver_.subtract(keepAside);
    for (const QString& path : keepAside) {
        if (QFileInfo::exists(path)) KeepAside(path);
    }
    for (const auto& [path, contents] : files) {
        ReportProgress(FileNameOf(path));
        SaveFile(path, contents);
        const QString absolute = QFileInfo(path).absoluteFilePath();
        written.insert(absolute);
        if (!isKnown(absolute)) foundFiles_.insert(CardKey(absolute), absolute);
    }
    routeFiles.merge(routeFiles_);
    routeFiles_ = std::move(routeFiles);
    trackTexts.merge(trackTexts_);
    trackTexts_ = std::move(trackTexts);
    // What the last read found and is left goes, unless it is a file just written under another spelling.
    QMultiHash<QString, QString> writtenByKey;
    for (const QString& path : written) writtenByKey.insert(CardKey(path), path);
    for (const TCardFolder& kind : CardFolders) {
        for (const QString& path : FilesOf(FileName, kind)) {
            const QString absolute = QFileInfo(path).absoluteFilePath();
            if (written.contains(absolute) || !isKnown(absolute)) continue;
            const QList<QString> alike = writtenByKey.values(CardKey(path));
            if (std::ranges::none_of(alike, [&](const QString& other) { return IsSameCardFile(absolute, other); })) {
                QFile::remove(path);
                foundFiles_.remove(CardKey(absolute), absolute);
                routeFiles_.erase(absolute);
                trackTexts_.erase(absolute);
            }
        }
    }
}
