#pragma once

#include "geodesy/projections/projection.h"
#include "maprecord/map_info.h"

/// What a world file (six numbers) or a JPR file (keyed lines, perhaps behind six numbers) says of an image.
class TTiffTFW {
public:
    QString FileName;
    /// It has all six coefficients, or names a projection.
    bool Valid = false;
    /// x = A column + B row + C and y = D column + E row + F.
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;

    ProjectionType ProjectionCode = ProjectionType::None;
    double ParamPP = 0, Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0, Param5 = 0, Param6 = 0;
    int Zone = 0;
    char ZoneLetter = 0;
    /// Stays WGS84 when the file names one that is not known.
    TDatum Datum;
    double ShiftLat = 0, ShiftLon = 0;

    int Scale = 0;
    QString MapName;
    QString RightsNotice;
    QString DepthUnits;
    /// The extension of the image's file.
    QString ImageType;
    // Only kept, under their keys.
    QString TextCU, TextSU, TextED;
    TDateTime DateET = 0, DateDT = 0;
    double ValueSR = 0, ValueSK = 0;

    /// Converted to WGS84.
    std::vector<TRefPt> RefPoints;
    std::vector<QPoint> PolygonPixels;
    /// As written.
    TLatLongArray PolygonLatLon;

    void Reset() { *this = {}; }
    /// Reads either kind of file. Throws ECorvane for a missing file or a damaged point.
    void LoadFromJprFile(const QString& path);

    TDoublePoint ImageToWorld(int column, int row) const {
        return {A * column + B * row + C, D * column + E * row + F};
    }
    bool HasNamedHeader() const { return Valid && ProjectionCode != ProjectionType::None && !MapName.isEmpty(); }
    /// Null when the file names none.
    std::unique_ptr<TProjection> CreateProjection() const;

    /// Null for a name that is not known.
    static const TDatum* DatumOfName(const QString& name);
    /// Day/month/year; 0 for anything else.
    static TDateTime ParseDate(const QString& text);

private:
    void ParseCoefficients(const QStringList& lines);
    void ParseHeaderLine(const QString& line);
    void ParseProjection(const QString& name);
    void ParseZone(const QString& text);
    void ParsePointLine(const QString& line);
};
