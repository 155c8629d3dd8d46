#pragma once

#include <QImage>

#include "maprecord/map_info.h"
#include "platform/files.h"
#include "raster/cx4/overview_elevation.h"

class ByteReader;

struct ECx4 : ECorvane {
    using ECorvane::ECorvane;
};

/// The numbers are stored.
enum class TCx4Compression { None, PackBits, Zlib, Jpeg, Bzip2 };
enum class TCx4Level { Full, Quarter };

/// A cubic in two variables, in the term order 1, u, v, u², uv, v², u³, u²v, uv², v³.
struct TCx4Polynomial {
    std::array<double, 10> Terms{};

    double operator()(double u, double v) const;
};

/// An open CX4 file, or a CPB2 export: a map in tiles that are packed one by one. Tiles may be read from any thread.
class TCx4Map {
public:
    /// Throws ECx4, EBadData or EFileError.
    explicit TCx4Map(const QString& path);

    QString Name;
    QString Copyright;
    QString Description;
    /// The program that wrote it.
    QString ProgramText;
    std::array<QString, 4> MenuInfo;
    int PublisherId = 0;
    int MapId = 0;
    /// Nothing when the file has none, or one that cannot be read.
    std::optional<TCvnMapInfo> Record;
    TLatLongArray BorderPolygon;

    QSize ImageSize() const { return imageSize_; }
    QSize TileExtent() const { return tileSize_; }
    /// Empty for true colour.
    const QList<QRgb>& Palette() const { return palette_; }
    bool HasQuarterTiles() const { return !quarter_.Offsets.empty(); }

    /// Indexed8 with a palette, else RGB32. A quarter tile covers four by four full ones. Throws for a tile outside the
    /// grid or a damaged one.
    QImage GetTile(int column, int row, TCx4Level level = TCx4Level::Full) const;

    // Null when there is none, or it does not load.
    QImage GetOverviewBitmap() const { return ReadPicture(overview_); }
    QImage GetAuxBitmap(int index) const { return ReadPicture(auxiliary_.at(index)); }
    /// Read anew at each call. Throws ECx4Elevation.
    std::optional<TCx4OverviewElevation> ReadOverviewElevation() const;

    TLatLong PixelToLatLon(const TDoublePoint& pixel, bool useMapRecord = true) const;
    TDoublePoint LatLonToPixel(const TLatLong& location, bool useMapRecord = true) const;

private:
    struct TSection {
        qint64 Offset = 0;
        qint64 Size = 0;
    };

    struct TTileTable {
        QSize Tiles;
        /// Where each tile starts, and where the last one ends.
        std::vector<std::uint32_t> Offsets;
    };

    void ReadCx4();
    void ReadCpb2();
    void ReadGeometry(ByteReader& header);
    void ReadPolynomials(ByteReader& header);
    void ReadPaletteAndTiles();
    void ReadRecord();
    void ReadQuarterTiles();
    void ReadTexts(std::uint32_t flags);
    TTileTable ReadTileTable(QSize tiles, qint64 offset) const;
    TSection NextSection();
    QString NextText();
    QImage ReadPicture(const TSection& section) const;
    QImage Decompress(const QByteArray& stored) const;

    TInputFile file_;
    /// Of the next section, while the file is being opened.
    qint64 position_ = 0;
    QSize imageSize_;
    QSize tileSize_;
    int bitsPerPixel_ = 0;
    TCx4Compression compression_ = TCx4Compression::None;
    bool hasPalette_ = false;
    QList<QRgb> palette_;
    TCx4Polynomial toX_, toY_, toLatitude_, toLongitude_;
    TTileTable full_;
    TTileTable quarter_;
    TSection overview_;
    std::array<TSection, 2> auxiliary_;
    TSection elevation_;
};
