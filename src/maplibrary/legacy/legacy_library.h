#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include "geodesy/projections/projection.h"
#include "maplibrary/legacy/legacy_calibration.h"
#include "maprecord/map_info.h"

/// Size of one map record of the older library's index file "index.cvn".
inline constexpr int LegacyRecordSize = 1024;

/// One map of the older library: a record of "index.cvn" that georeferences itself by three points.
class TCvn2Map {
public:
    QString PolyFileName;

    QString FileName;
    QString Name;
    QString Description;
    /// Only its low byte is interpreted.
    int LegacyProjectionCode = 0;
    /// (x, y) pairs, y from the image top.
    std::array<QPoint, 4> Corners;
    QString DatumName;
    double DeltaA = 0, DeltaF = 0, DeltaX = 0, DeltaY = 0, DeltaZ = 0;
    int Zone = 0;
    bool SouthernHemisphere = false;
    /// The single parameter of the sinusoidal and Wagner IV projections, as its 6 stored bytes.
    QByteArray SingleParameter;
    int ImageWidth = 0;
    int ImageHeight = 0;
    std::array<double, 4> ConicParams{};
    std::array<double, 5> TmParams{};
    int PolygonCount = 0;
    std::int32_t PolygonOffset = 0;

    QString UpperName;
    /// Image pixels, y from the image top.
    std::vector<TDoublePoint> Polygon;
    /// After reading, y counts from the image top.
    std::array<TDoublePoint, 3> RefPixels{};
    /// After reading, on WGS84.
    std::array<TLatLong, 3> RefLatLons{};
    TDatum Datum;
    std::unique_ptr<TProjection> Projection;
    TCvnCalibration Calibration;
    double MetresPerPixel = 0;

    /// Takes a 1024-byte record and georeferences the map. Throws ECorvane or ECvnCalibration.
    void ReadRecord(const QByteArray& record);
    void PrepareGeoreference(bool convertPositions);
    /// Adapts the record to the real size of its image.
    void ScaleToImageSize(int width, int height);

    TDoublePoint LatLonToPixel(const TLatLong& position) const;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const;
    TLatLong PixelXYToLatLon(double x, double y) const { return PixelToLatLon({x, y}); }
    bool ContainsLatLon(const TLatLong& position) const;
    bool ContainsPixel(int x, int y) const { return PointInBorder(x, y); }
    bool PointInBorder(double x, double y) const;
    /// Degrees clockwise from the image's up direction to true north.
    double NorthAngleAt(int x, int y) const;
    double NorthAngleAtPoint(const QPoint& pixel) const { return NorthAngleAt(pixel.x(), pixel.y()); }
    QPoint GetCenterPixel() const;
    int GetPolyPointCount() const { return int(Polygon.size()); }
    /// Throws ECorvane "Invalid Polygon Index".
    TDoublePoint GetPolyPoint(int index) const;

private:
    std::vector<TDoublePoint> ReadPolygonFile() const;
    std::unique_ptr<TProjection> MakeProjection() const;

    std::array<double, 6> rawPixels_{};
};

/// The older library: "index.cvn" and, beside it, "Poly.Cvn" with the borders of its charts. Only read.
class TCvn2Lib {
public:
    QString PolyFileName;
    std::vector<std::unique_ptr<TCvn2Map>> Maps;

    /// Nothing happens when the file does not exist. A record that cannot be georeferenced is left out.
    void LoadFromFile(const QString& path);
    int GetCount() const { return int(Maps.size()); }
    /// Null out of range.
    TCvn2Map* GetMap(int index) const;
    void Clear() { Maps.clear(); }
};

/// The map record of a legacy map. Throws ECorvane.
TCvnMapInfo LegacyMapRecord(const TCvn2Map& map);

/// "index.cvn" in the folder that the older generation's "Corvane.ini" names (section "Config", key "LibDir"),
/// looked for in the user's config folder; empty when there is none.
QString FindLegacyLibraryFile();
