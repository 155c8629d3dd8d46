/*
 * Reads Swiss maps from two sources, a tile database on disk or the map server, and chooses by the
 * prefix of the name being opened. Either way opening fills a frame of west, north and metres per
 * pixel, through which all later conversion between positions and pixels goes. Database pixels are
 * put together from compressed tiles numbered along the Swiss grid, while server pixels come ready
 * drawn. The server is shared and has one map open at a time, so each drawing first makes sure
 * that this reader's map is the open one, and closing gives up only the reader's own opening.
 */
#include "raster/swiss/swiss_map.h"

#include <QLocale>
#include <QXmlStreamReader>

#include "core/graphics/pictures.h"
#include "core/translate.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "raster/map_files.h"
#include "raster/swiss/swiss_bindings.h"

namespace {

// The grid width in metres that the tile numbering is laid out over. Divided by the tile size it
// gives the tiles in a row: 865 for tiles of 1000 metres.
constexpr double GridWidth = 865000;
// These bytes come before the packed picture in a tile's record and are skipped; a record no
// longer than this holds no picture.
constexpr int TileRecordHeader = 6;
constexpr qsizetype LargestTileBitmap = 64 << 20;
// 3 MiB, handed to the database when this reader first loads it.
constexpr int Chv3CacheBytes = 3145728;

struct TRegion {
    const char* Code;
    TText Name;
};

// Looked up by the two letters at positions 8 and 9 of a database's name. IsVdbName refuses a code
// that is not listed here.
constexpr TRegion Regions[] = {
    {"ch", TText{"Swiss02000", "Switzerland"}},       {"we", TText{"Swiss02010", "Switzerland West"}},
    {"ea", TText{"Swiss02020", "Switzerland East"}},  {"so", TText{"Swiss02030", "1 - Suisse occidentale"}},
    {"ju", TText{"Swiss02040", "2 - Jura"}},          {"be", TText{"Swiss02050", "3 - Bern"}},
    {"vs", TText{"Swiss02060", "4 - Valais/Wallis"}}, {"zs", TText{"Swiss02070", "5 - Zentralschweiz"}},
    {"os", TText{"Swiss02080", "6 - Ostschweiz"}},    {"ti", TText{"Swiss02090", "7 - Ticino"}},
    {"gr", TText{"Swiss02100", "8 - Graubünden"}},
};

const TRegion* FindRegion(const QString& code) {
    for (const TRegion& region : Regions) {
        if (code.compare(region.Code, Qt::CaseInsensitive) == 0) return &region;
    }
    return nullptr;
}

// Empty text does not pass. Only 0 to 9 count, as digits of other scripts would pass
// QChar::isDigit.
bool AllDigits(const QString& text) {
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c >= '0' && c <= '9'; });
}

// Fourteen characters: the kind, four digits of scale in thousands, a region code and four more
// digits, as in "pima0025be0001". Letters may be of either case.
bool IsVdbName(const QString& base) {
    const QString kind = base.left(4).toLower();
    return base.size() == 14 && (kind == "pima" || kind == "orto") && AllDigits(base.mid(4, 4)) &&
           FindRegion(base.mid(8, 2)) && AllDigits(base.mid(10, 4));
}

QString ThousandsSeparator() {
    return QLocale().groupSeparator();
}

// Fills in what both sources share. The corner points are still missing; PlaceByReaderPixels adds
// them once the reader's frame is set. `scale` is the full figure, such as 25000.
TCvnMapInfo SwissRecord(const QString& file, const QString& name, int scale) {
    TCvnMapInfo record;
    record.Calibration.Method = TCalibrationMethod::ThreePoint;
    record.FileName = file;
    record.Name = name;
    record.SetProjection(SwissGridProjection());
    record.Datum = GridDatum(GridDatumId::Ch1903);
    record.Scale = scale;
    record.RightsNotice = Translate("Swiss02200", "Swiss map data © Federal Office of Topography (swisstopo)");
    return record;
}

/// The calibration that a Swiss record is fitted with, whether a database or the server places it.
TCalibration SwissBlank() {
    TCalibration blank;
    blank.Method = TCalibrationMethod::ThreePoint;
    return blank;
}

TSwissMap& RequireServer() {
    if (TSwissMap* server = TSwissMap::Instance()) return *server;
    // Instance() gives only null, not a reason, so the reason is asked for here. A server that is
    // there but does not load is told apart from one that is missing.
    if (const QString failure = SwissServerLoadFailure(); !failure.isEmpty()) throw ECvnSwiss(failure);
    throw EMissingComponent(
        Format(Translate("Swiss.ServerMissing", "The Swiss map server %s is not installed."), QString("mpPixSrv")));
}

/// The server's map of that name, or -1.
int FindServerMap(const TSwissMap& server, const QString& name) {
    for (int i = 0; i < server.GetMapCount(); ++i) {
        if (server.GetMapInfo(i).Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

/// Opens the server's map of that name, and gives the number of the opening.
int OpenServerMapNamed(TSwissMap& server, const QString& name) {
    const int index = FindServerMap(server, name);
    if (index < 0) throw ECvnSwiss(Translate("Swiss.NotFound", "Map not found."));
    return server.OpenMap(index);
}

// ActiveMap throws when no map is open, which here simply means no.
bool ServerShows(const TSwissMap& server, const QString& name) {
    try {
        return server.ActiveMap().Name.compare(name, Qt::CaseInsensitive) == 0;
    } catch (const ECvnSwiss&) {
        // It has none open.
        return false;
    }
}

/// The server with the map of that name open. It has one map open at a time, so another reader may have opened its
/// own since this one's, or closed the map that both read: then it is opened again, and `opening` is the new number.
TSwissMap& ServerShowing(const QString& name, int& opening) {
    TSwissMap& server = RequireServer();
    // If another reader opened the same map since, it serves both and `opening` keeps its old
    // number. This reader's close then does not match and leaves the other's map open.
    if (!ServerShows(server, name)) opening = OpenServerMapNamed(server, name);
    return server;
}

QString ServerMapName(const QString& path) {
    return path.mid(QString(SwissMapPrefix).size());
}

}  // namespace

// The name is checked before the disk is searched. A database counts only with both its companions
// beside it; the ".xol" one later gives the map's border.
bool IsSwissMapFile(const QString& path) {
    if (!HasExtension(path, ".vdb") || !IsVdbName(BaseNameOf(path)) || !QFile::exists(path)) return false;
    return FindCompanion(path, ".blb") && FindCompanion(path, ".xol");
}

// A name of another form comes back unchanged. In an English locale "pima0025be0001" becomes "3 -
// Bern 1:25,000". `profileScale` is in thousands and matters only for the "orto" kind, where it
// chooses between aerial and satellite pictures.
QString FormatVdbName(const QString& name, int profileScale) {
    if (!IsVdbName(name)) return name;
    const QString region = Translate(FindRegion(name.mid(8, 2))->Name);
    // Going through a number drops the leading zeros. Four digits that remain need a separator of
    // their own: "1000" becomes "1,000", and with the thousands added "1,000,000".
    QString scale = QString::number(name.mid(4, 4).toInt());
    if (scale.size() == 4) scale.insert(1, ThousandsSeparator());
    const QString ratio = " 1:" + scale + ThousandsSeparator() + "000";
    if (name.left(4).toLower() == "pima") return region + ratio;
    const QString kind =
        profileScale < 100 ? Translate("Swiss01010", "Aerial photographs") : Translate("Swiss01011", "Satellite Image");
    return region + ' ' + kind + ratio;
}

// Follows the first overlay, shapes, shape and points inside one another and collects the points
// there. An empty optional means that the border could not be read, which is not the same as a
// file without points.
std::optional<std::vector<TDoublePoint>> ReadBorderPolygon(const QString& xolFile) {
    QXmlStreamReader xml(ReadWholeFile(xolFile));
    // Leaves the reader inside the element it finds, so that the next call searches that element's
    // children. Others are skipped whole; otherwise their children would be taken for siblings.
    const auto enter = [&xml](const char* name) {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String(name)) return true;
            xml.skipCurrentElement();
        }
        return false;
    };
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("overlays")) return {};
    for (const char* level : {"overlay", "shapes", "shape", "points"}) {
        if (!enter(level)) return {};
    }
    std::vector<TDoublePoint> points;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("point")) {
            const auto attributes = xml.attributes();
            points.push_back({attributes.value("x").toDouble(), attributes.value("y").toDouble()});
        }
        // Moves past the end of this element, so that the loop goes on with its next sibling.
        xml.skipCurrentElement();
    }
    // A document that merely breaks off keeps the points read so far; any other XML error discards
    // them.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) return {};
    // Without points the border is a rectangle of 400 by 276 kilometres. One or two points enclose
    // no area and are refused.
    if (points.empty()) points = {{450000, 44000}, {450000, 320000}, {850000, 320000}, {850000, 44000}};
    if (points.size() <= 2) return {};
    return points;
}

TCvnSwissMap::~TCvnSwissMap() {
    // Closing comes first: the library must still be bound for Chv3Close, and Chv3ShutDown does
    // nothing while a database is in use.
    Close();
    if (!libraryLoaded_) return;
    try {
        Chv3ShutDown();
    } catch (const ECorvane&) {
        // Already unloaded by its other users' count going wrong; nothing is left to shut.
    }
    UnloadChv3();
}

TRasterLayout TCvnSwissMap::OpenFile(const QString& fileName) {
    if (fileName.startsWith(SwissMapPrefix, Qt::CaseInsensitive)) return OpenServerMap(fileName);
    if (!libraryLoaded_) {
        if (!LoadChv3()) {
            throw EMissingComponent(
                Format(Translate("Swiss.Missing", "The map component %s is not installed."), QString("CHV3")));
        }
        // Set before Chv3Init, so that the destructor gives the load back even if that call
        // throws. The library is loaded once for each reader, not once for each file.
        libraryLoaded_ = true;
        Chv3Init(Chv3CacheBytes);
    }
    const QString path = RequireMapFile(fileName);
    if (!IsSwissMapFile(path)) throw ECvnSwiss(Translate("Swiss.Invalid", "Invalid map specification."));
    return OpenDatabase(path);
}

TRasterLayout TCvnSwissMap::OpenDatabase(const QString& path) {
    const QString opening = Translate("Swiss.OpenFailed", "Error opening map.");
    database_ = Chv3Open(path);
    if (database_ < 0) throw ECvnSwiss(opening);
    ByteReader profile(Chv3GetProfile(database_));
    // The two bytes skipped after the tile size bring the reader to the scale at offset 4, and the
    // double follows at offset 8.
    tileMetres_ = profile.U16();
    scaleThousands_ = profile.Skip(2).I32();
    const double metresPerPixel = profile.F64();
    // Each of these is divided by or scales the map later. The negated comparison also refuses a
    // NaN, which `<= 0` would let through.
    if (tileMetres_ == 0 || scaleThousands_ == 0 || !(metresPerPixel > 0)) throw ECvnSwiss(opening);

    // The overlay was there when the file was recognised, and may have gone since.
    const auto overlay = FindCompanion(path, ".xol");
    const auto polygon = overlay ? ReadBorderPolygon(*overlay) : std::nullopt;
    if (!polygon) throw ECvnSwiss(Translate("Swiss.Polygon", "Error reading polygon."));
    // The map's area is the box around the border, rounded to whole metres. The default border at
    // 2.5 metres a pixel gives 160000 by 110400 pixels.
    const auto [west, east] = std::ranges::minmax(*polygon | std::views::transform(&TDoublePoint::X));
    const auto [south, north] = std::ranges::minmax(*polygon | std::views::transform(&TDoublePoint::Y));
    frame_ = {.West = std::round(west), .North = std::round(north), .MetresPerPixel = metresPerPixel};
    tilesPerRow_ = static_cast<int>(GridWidth / tileMetres_);
    const TDoublePoint southEast = frame_.ToPixel({std::round(east), std::round(south)});
    const QSize size(static_cast<int>(std::lround(southEast.X)), static_cast<int>(std::lround(southEast.Y)));

    std::vector<QPoint> pixels;
    for (const TDoublePoint& point : *polygon) {
        const TDoublePoint pixel = frame_.ToPixel(point);
        pixels.emplace_back(static_cast<int>(std::lround(pixel.X)), static_cast<int>(std::lround(pixel.Y)));
    }
    TCvnMapInfo record = SwissRecord(path, FormatVdbName(BaseNameOf(path), scaleThousands_), scaleThousands_ * 1000);
    // Needs `frame_` to be set already, as this reader itself is passed along to turn the border's
    // pixels into positions.
    PlaceByReaderPixels(record, *this, pixels, SwissBlank());
    SetMapInfo(record);
    return {.Size = size, .BlockSize = {512, 512}};
}

TRasterLayout TCvnSwissMap::OpenServerMap(const QString& path) {
    // Asked here as well, because Instance() still gives a server that was started before the
    // switch was set.
    if (TSwissMap::IsDisabled()) throw ECvnSwiss(TSwissMap::SwitchedOffText());
    TSwissMap& server = RequireServer();
    serverOpening_ = OpenServerMapNamed(server, ServerMapName(path));
    server_ = true;
    // A copy, since the server's own record changes with the next opening.
    const TSwissMapInfo map = server.ActiveMap();
    // The map's own frame, as the server's open map may be another reader's by the time this one converts.
    frame_ = {.West = map.Left, .North = map.Top, .MetresPerPixel = map.MetresPerPixel};
    const QSize size(map.Width, map.Height);
    try {
        TCvnMapInfo record = SwissRecord(path, map.Name, map.Scale);
        PlaceByReaderPixels(record, *this, CornerPixels(size), SwissBlank());
        SetMapInfo(record);
    } catch (const ECorvane&) {
        // The map shows all the same; it converts through the server.
    }
    return {.Size = size, .BlockSize = {512, 512}};
}

void TCvnSwissMap::CloseFile() {
    if (database_ >= 0) Chv3Close(database_);
    database_ = -1;
    // The server is asked for anew and not remembered, because Restart() may have replaced the
    // object since this map was opened.
    if (server_ && TSwissMap::Instance()) TSwissMap::Instance()->CloseMapOpened(serverOpening_);
    server_ = false;
    serverOpening_ = 0;
    tileMetres_ = scaleThousands_ = tilesPerRow_ = 0;
    frame_ = {};
}

// A server map that could not be calibrated has no record and takes the base class's text.
QString TCvnSwissMap::GetInfoText() const {
    return MapInfo() && !MapInfo()->Name.isEmpty() ? MapInfo()->Name : TCvnBaseMap::GetInfoText();
}

TDoublePoint TCvnSwissMap::LatLonToPixel(const TLatLong& location) const {
    if (!IsReferenced()) throw ECvnSwiss("No Active Map Selected.");
    return frame_.ToPixel(SwissGridProjection().Wgs84ToXY(location));
}

TLatLong TCvnSwissMap::PixelToLatLon(const TDoublePoint& pixel) const {
    if (!IsReferenced()) throw ECvnSwiss("No Active Map Selected.");
    return SwissGridProjection().XYToWgs84(frame_.ToGrid(pixel));
}

// Tiles are numbered along the rows, and rows count northwards. With 865 tiles to a row, column
// 600 of row 200 is tile 600 + 200 * 865 = 173600. A null image means that there is nothing to
// draw.
QImage TCvnSwissMap::LoadTile(int column, int row) const {
    const QByteArray record = Chv3GetTile(database_, column + row * tilesPerRow_);
    if (record.size() <= TileRecordHeader) return {};
    const QByteArrayView packed = QByteArrayView(record).sliced(TileRecordHeader);
    try {
        QByteArray bitmap;
        try {
            // The packing is not marked, so zlib is tried first and gzip after it. If that fails
            // too, the outer handler takes over.
            bitmap = Inflate(packed, LargestTileBitmap, DeflateWrap::Zlib);
        } catch (const EBadData&) {
            bitmap = Inflate(packed, LargestTileBitmap, DeflateWrap::Gzip);
        }
        return DecodePicture(bitmap).convertToFormat(QImage::Format_RGB32);
    } catch (const EBadData&) {
        // A tile that cannot be read shows white.
        return {};
    }
}

void TCvnSwissMap::DecodeRect(const QRect& rect, QImage& target) {
    // What no tile or server pixel covers stays white.
    target.fill(Qt::white);
    if (server_) {
        const QImage pixels = ServerShowing(ServerMapName(FileName()), serverOpening_).Draw(rect);
        QPainter(&target).drawImage(0, 0, pixels);
        return;
    }
    if (database_ < 0) return;
    // The rectangle's grid bounds, and the tiles that cover them.
    const double m = frame_.MetresPerPixel;
    const double s = tileMetres_;
    const TDoublePoint northWest = frame_.ToGrid(PointToDoublePoint(rect.topLeft()));
    // QRect's bottom right is its last pixel, so one is added to reach the outer edge.
    const TDoublePoint southEast = frame_.ToGrid(PointToDoublePoint(rect.bottomRight() + QPoint(1, 1)));
    QPainter painter(&target);
    // Rows run from south to north. The metre taken off the upper bound keeps out a tile that the
    // area only touches: with tiles of 1000 metres and a north edge at 200000, the last row is
    // 199, not 200. The columns do the same at the east edge.
    for (int row = static_cast<int>(southEast.Y / s); row <= static_cast<int>((northWest.Y - 1) / s); ++row) {
        for (int column = static_cast<int>(northWest.X / s); column <= static_cast<int>((southEast.X - 1) / s);
             ++column) {
            const QImage tile = LoadTile(column, row);
            if (tile.isNull()) continue;
            // A tile's picture starts at its north edge, which is the south edge of the next row,
            // hence row + 1.
            const TDoublePoint corner = frame_.ToPixel({column * s, (row + 1) * s});
            const QPointF topLeft(corner.X - rect.left(), corner.Y - rect.top());
            // The tile is stretched to its size on the ground, whatever its own pixel count: 1000
            // metres at 2.5 metres a pixel cover 400 pixels. Fractions are kept, so that
            // neighbouring tiles share their edges.
            painter.drawImage(QRectF(topLeft, QSizeF(s / m, s / m)), tile);
        }
    }
}
