#pragma once

#include <QFile>
#include <QHash>
#include <QStringList>

#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/types.h"
#include "elevation/data/coverage_polygon.h"
#include "geodesy/datums/datum.h"
#include "platform/errors.h"

class TProjection;

/// A CEL file that cannot be read. The message is one of the reader's fixed texts.
struct ECvnElev : ECorvane {
    using ECorvane::ECorvane;
};

/// What a CEL layer answers where it has no data.
inline constexpr double CelNoData = -32768;

/// Texts in several languages, each a list of lines, by two-letter code.
class TCvnElevationTextData {
public:
    /// Entries of a 2-byte code, a uint32 length and that many bytes, one after the other.
    void LoadFromString(const QByteArray& bytes);
    /// Throws ECvnElev unless the trimmed code has two characters.
    void AddText(const QString& languageCode, const QString& text);
    /// That language, else English, else the first; lines joined by CR LF.
    QString GetText(const QString& languageCode) const;
    void Clear();

private:
    QStringList codes_;
    std::vector<QStringList> lines_;
};

class TCvnElevation;

/// One area of a CEL file: a grid of 16-bit heights in a projection of its own, cut into tiles read on demand.
class TCvnElevArea {
public:
    QString Name;
    int Columns = 0;
    int Rows = 0;
    int TilesAcross = 0;
    int TilesDown = 0;
    int TileWidth = 0;
    int TileHeight = 0;
    double Top = 0;
    double Bottom = 0;
    double Left = 0;
    double Right = 0;
    double CellWidth = 0;
    double CellHeight = 0;
    double Scale = 1;
    bool Bathymetric = false;
    std::uint8_t Compression = 0;
    std::uint8_t StorageFormat = 0;
    /// Set by the library when it orders its areas: lower first.
    int Priority = 0;
    TContourPolygon Coverage;

    TCvnElevArea(QFile& file, std::mutex& lock);
    ~TCvnElevArea();

    /// Reads the area at the file's position. Throws ECvnElev.
    void Load();
    /// Metres at a WGS84 position, or `CelNoData`. Throws ECvnElev only for a storage format it cannot hold.
    double GetElevation(const TLatLong& position, bool interpolate);
    /// The node spacing in metres near the middle.
    double GroundResolution();
    const TProjection& Projection() const { return *projection_; }
    const TDatum& Datum() const { return datum_; }
    /// The WGS84 box that the area covers, as south, west, north, east.
    std::array<double, 4> Wgs84Extent() const;

    static constexpr int MaxCachedTiles = 128;

private:
    struct TTile {
        int Index = 0;
        std::vector<std::int16_t> Values;
    };

    /// Null for an empty or unreadable tile.
    const TTile* GetTile(int index);
    double GetNodeValue(int column, int row);
    QByteArray ReadExactly(qint64 count);

    QFile& file_;
    std::mutex& lock_;
    qint64 start_ = 0;
    std::unique_ptr<TProjection> projection_;
    TDatum datum_;
    std::vector<qint64> tileOffsets_;
    /// Most recently used first.
    std::list<TTile> cache_;
    QHash<int, std::list<TTile>::iterator> cached_;
    double resolution_ = 0;
};

/// One open CEL file. It keeps the file open, read-only, for its areas.
class TCvnElevation {
public:
    /// Reads the whole structure; tiles are read later. Throws ECvnElev or EFileError.
    static std::unique_ptr<TCvnElevation> Load(const QString& path);

    const QString& FileName() const { return fileName_; }
    bool Bathymetric() const { return bathymetric_; }
    bool DepthData() const { return depthData_; }
    const std::vector<std::unique_ptr<TCvnElevArea>>& Areas() const { return areas_; }
    /// The first answer of its areas, in file order.
    double GetElevation(const TLatLong& position, bool interpolate);
    QString GetDescription(const QString& languageCode) const { return description_.GetText(languageCode); }
    QString GetWarning(const QString& languageCode) const { return warning_.GetText(languageCode); }

private:
    void Read();

    QString fileName_;
    QFile file_;
    std::mutex lock_;
    bool bathymetric_ = false;
    bool depthData_ = false;
    TCvnElevationTextData description_;
    TCvnElevationTextData warning_;
    std::vector<std::unique_ptr<TCvnElevArea>> areas_;
};

/// While raised, bathymetric areas answer without their coverage polygon; the 3D view raises it around its queries.
void BeginCoverageBypass();
void EndCoverageBypass();

/// Areas by cells of latitude and longitude, so that a query asks only those whose box holds the position.
class TCvnElevAreaGrid {
public:
    explicit TCvnElevAreaGrid(double cellSize = 0.5) { SetCellSize(cellSize); }
    void SetCellSize(double degrees);
    /// Into every cell that the area's WGS84 extent meets, whatever units its edges are in.
    void AddArea(TCvnElevArea& area);
    /// Null when no area lies there.
    const std::vector<TCvnElevArea*>* FindCell(const TLatLong& position) const;
    void ClearCells();

private:
    int ColumnOf(double longitude) const;
    int RowOf(double latitude) const;

    double cellSize_ = 0.5;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::vector<TCvnElevArea*>> cells_;
};
