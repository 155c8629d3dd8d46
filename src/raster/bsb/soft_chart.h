#pragma once

#include <QColor>
#include <QList>

#include <optional>

#include "core/types.h"
#include "platform/date_time.h"

/// The text header of a NOS raster file.
class TSoftChartNos {
public:
    QString Comment, ChartName, DateText, TitleText;
    int Width = 0;
    int Height = 0;
    int DrawingUnits = 0;
    float Version = 0;
    int OstValue = 0;
    int BitsPerPixel = 0;
    /// 2^BitsPerPixel entries.
    QList<QRgb> Palette;
    /// The highest index that was given a colour, plus one.
    int PaletteCount = 0;

    /// Throws ECorvane, and then keeps what was read before the fault.
    void LoadFromFile(const QString& path);

private:
    void ParseRecord(const QString& record);
    void ParseItems(const QString& body);
    void ParseColour(const QString& body);
};

/// One bracketed section of a NOS chart description.
class TSoftChartSection {
public:
    /// Of the description.
    QString FileName;
    QString SectionName;
    QString BitmapFile;
    std::optional<TSoftChartNos> RasterHeader;
    TLatLongArray Vertices;
    std::vector<TRefPoint> Points;

    bool IsNavigation = false;
    QString Source, Country, ProvinceState, Id, Name, SourceEdition, LastUpdate, DatePublished;
    QString DepthUnits, SoundingDatum, Datum, Projection;
    int Order = 0;
    int Scale = 0;
    double LatitudeOffset = 0, LongitudeOffset = 0, SkewAngle = 0, Resolution = 0;
    double MagneticDeclination = 0, MagneticDeclinationChange = 0;
    TDateTime MagneticDeclinationDate = 0;
    double ULLatitude = 0, ULLongitude = 0, LRLatitude = 0, LRLongitude = 0;

    /// Takes a "key=value" line. Throws ECorvane for a bad point, vertex or raster file.
    void ParseLine(const QString& line);
    QString GetComment() const { return RasterHeader ? RasterHeader->Comment : QString(); }

private:
    void LoadRasterHeader(const QString& name);
    void ParseVertex(const QString& value);
    void ParsePoint(const QString& value);
};

/// A NOS chart description (.GEO), which names the raster file that goes with it.
class TSoftChartGeo {
public:
    QString FileName;
    std::vector<TSoftChartSection> Sections;

    /// Bad lines are passed over, and a missing file has no sections.
    void LoadFromFile(const QString& path);
    void Clear() { *this = {}; }
    /// The chart itself; null without sections.
    const TSoftChartSection* FirstSection() const { return Sections.empty() ? nullptr : &Sections.front(); }

private:
    void ParseLine(const QString& line);
};
