#pragma once

#include "raster/base_map.h"
#include "raster/grid_frame.h"

inline constexpr char SwissMapPrefix[] = "SWISSMAP:";

/// Whether a file is a map of the Swiss tile database: "pima" or "orto", four digits, a region, four digits, ".VDB",
/// with its ".blb" and ".xol" beside it.
bool IsSwissMapFile(const QString& path);
/// The name of a database map for the user, from its 14-character file name; other names stay as they are.
QString FormatVdbName(const QString& name, int profileScale);
/// The map's border from its ".xol" file, in Swiss grid metres (easting, northing). Nothing for a file that is not
/// such an overlay; the whole country for one without points.
std::optional<std::vector<TDoublePoint>> ReadBorderPolygon(const QString& xolFile);

/// The reader of the Swiss map product: a map of its tile database (".VDB"), or one of its map server, named
/// "SWISSMAP:" and the server's name for it.
class TCvnSwissMap : public TCvnBaseMap {
public:
    ~TCvnSwissMap() override;

    TRasterMapType GetMapType() const override { return TRasterMapType::Swiss; }
    QString GetInfoText() const override;
    /// The file is a database's profile, or no file at all: the picture is in the tiles or on the server.
    bool FileHoldsPicture() const override { return false; }
    bool IsReferenced() const override { return database_ >= 0 || server_; }
    /// Reading every tile takes long: the first call starts the worker that builds the overview and gives null, a
    /// later one what is ready. A map of the server has none.
    QImage GetBitmap() override { return GetOverview(); }
    /// A database map converts through the Swiss grid and the frame of its ".xol" border; a server map asks the
    /// server.
    TDoublePoint LatLonToPixel(const TLatLong& location) const override;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const override;

protected:
    // The server shows one map at a time: a map of it is opened, drawn and closed by the number of its opening.

    /// A "SWISSMAP:" name opens that map of the server; any other loads the tile library and opens the database.
    TRasterLayout OpenFile(const QString& fileName) override;
    /// The server draws the rectangle; a database map puts together the tiles that cover it, on white.
    void DecodeRect(const QRect& rect, QImage& target) override;
    /// Closes the database, or the server's opening when it is still this map's.
    void CloseFile() override;
    /// A database map is read tile by tile from the library to draw its overview.
    bool BuildsOverviewInBackground() const override { return true; }
    /// A square picture, light grey until it is built from the south up, from tiles averaged plainly.
    TOverviewStyle OverviewStyle() const override {
        return {.Size = {1024, 1024}, .Background = qRgb(224, 224, 224), .FromTheBottom = true, .EmphasiseDark = false};
    }
    bool HasOverview() const override { return database_ >= 0; }

private:
    TRasterLayout OpenDatabase(const QString& path);
    TRasterLayout OpenServerMap(const QString& path);
    QImage LoadTile(int column, int row) const;

    /// The index of the database in the tile library, or -1.
    int database_ = -1;
    bool libraryLoaded_ = false;
    bool server_ = false;
    /// The server's number for this map's opening: the server shows one map at a time, and another reader may have
    /// opened its own since.
    int serverOpening_ = 0;
    int tileMetres_ = 0;
    int scaleThousands_ = 0;
    /// In Swiss grid metres.
    TGridFrame frame_;
    int tilesPerRow_ = 0;
};
