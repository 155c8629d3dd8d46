#include "exchange/kml/kml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "exchange/xml.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

/// Never with an exponent, which not every reader takes.
QString FormatKmlNumber(double value) {
    constexpr int Decimals = 15;
    QString text = FloatToText(value);
    if (!text.contains(u'e', Qt::CaseInsensitive)) return text;
    text = QString::number(value, 'f', Decimals);
    while (text.endsWith(u'0')) text.chop(1);
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

QString CoordinateText(const TLatLong& location) {
    return FormatKmlNumber(location.Longitude) + ',' + FormatKmlNumber(location.Latitude) + ",0";
}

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

/// Gathers each linked file once, under a name of its own.
class TMediaList {
public:
    /// The names of the entries. A linked KML file stays out, since readers would take it for the document.
    QStringList Add(const QStringList& links) {
        QStringList names;
        for (const QString& link : links) {
            const QFileInfo file(link);
            if (!file.isAbsolute() || !file.isFile() || !file.isReadable() || HasExtension(link, ".kml")) continue;
            if (!entries_.contains(link)) entries_.insert(link, FreeName(FileNameOf(link)));
            names << entries_[link];
        }
        return names;
    }

    void PackInto(TZipWriter& archive) const {
        for (const auto& [path, name] : entries_.asKeyValueRange()) archive.AddFile(name, path);
    }

private:
    QString FreeName(const QString& fileName) {
        QString name = ShortenMediaName(fileName);
        for (int number = 2; taken_.contains(name.toCaseFolded()); ++number) {
            name = ShortenMediaName(BaseNameOf(fileName) + '_' + QString::number(number) + ExtensionOf(fileName));
        }
        taken_.insert(name.toCaseFolded());
        return name;
    }

    QMap<QString, QString> entries_;
    QSet<QString> taken_;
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

bool IsTwin(const TCvnExchangeRoute& route, const TCvnExchangeTrack& track) {
    return route.Name == track.Name && route.Folder == track.Folder &&
           std::ranges::equal(route.Points, track.Points,
                              [](const auto& a, const auto& b) { return a.Location == b.Location; });
}

class TKmlWriter {
public:
    /// Without `media`, links are left out.
    TKmlWriter(QIODevice& target, TMediaList* media) : xml_(target), media_(media) {}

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
            top.Add(record, record.Folder.isEmpty() ? Translate(rootName) : record.Folder);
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
        const QStringList photos = media_ ? media_->Add(waypoint.ExtraLines) : QStringList();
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
        WriteNested({"Point"}, "coordinates", CoordinateText(location));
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
        for (const auto& point : line.Points) coordinates += CoordinateText(point.Location) + ' ';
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
    TMediaList* media_;
    const QString iconServer_ = Kml::IconServer.Get();
    const QString publicIconServer_ = Kml::PublicIconServer.Get();
    int lines_ = 0;
};

}  // namespace

void WriteKmlFile(const QString& path, const TExchangeData& data) {
    if (!HasExtension(path, ".kmz")) {
        SaveFile(path, [&](QIODevice& file) { TKmlWriter(file, nullptr).WriteDocument(data); });
        return;
    }
    TZipWriter archive;
    TMediaList media;
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    TKmlWriter(document, &media).WriteDocument(data);
    archive.Add(BaseNameOf(path).toLower() + ".kml", document.data());
    media.PackInto(archive);
    archive.Save(path);
}
