#pragma once

#include <QImage>

#include <array>
#include <memory>

#include "raster/bsb/soft_chart.h"
#include "raster/raster_source.h"

class TInputFile;

/// A BSB chart: the text header of a KAP file, or of the raster file that a GEO description names, and its rows.
class TBSBKappHeader {
public:
    QString FileName;
    /// The first comment line.
    QString Comment;
    QStringList NoticeLines;
    double Version = 0;

    // BSB/
    QString ChartName, ChartNumber;
    int Width = 0;
    int Height = 0;
    int DrawingUnits = 0;

    // KNP/
    double Scale = 0, ProjectionParameter = 0, ProjectionInterval = 0, SkewAngle = 0, KnpDX = 0, KnpDY = 0;
    QString DatumName, ProjectionName, KnpSP, DepthUnits, SoundingDatum;
    /// P1 to P9, by their number.
    std::array<double, 10> ProjectionParams{};
    /// P2 and P3 of KNQ/, where newer charts have the standard parallels of a cone.
    std::array<double, 2> KnqParallels{};

    // CED/
    QString SourceEdition, RasterEdition;
    TDateTime EditionDate = -1;

    int OstValue = 0;
    int BitsPerPixel = 0;
    /// Up to the highest index that the header gives a colour.
    QList<QRgb> ColorTable;
    /// The chart's own colours for dusk (DSK/) and night (NGT/), where it has them; `NoColour` where it gives none.
    QList<QRgb> DuskTable, NightTable;
    static constexpr QRgb NoColour = 0;

    /// Both carry the datum shift, and so are on WGS84.
    std::vector<TRefPoint> RefPoints;
    TLatLongArray PolyPoints;
    QString WpxCoefficients, WpyCoefficients, PwxCoefficients, PwyCoefficients;
    /// Degrees.
    double DatumShiftLat = 0, DatumShiftLon = 0;
    double CphValue = 0;

    /// Set for a GEO chart that could be read.
    std::optional<TSoftChartGeo> GeoReader;

    void Reset() { *this = {}; }
    /// A missing file, and a GEO chart that cannot be read, leave the header empty. Other faults throw ECorvane.
    void LoadFromFile(const QString& path);

    /// False for a file that is cut short or has no fitting row index; its header is usable all the same.
    bool HasRows() const;
    /// Decodes a part of the chart into an indexed picture of its size. Needs `HasRows`; safe on several threads.
    void ReadRect(const QRect& rect, QImage& target) const;
    /// The same part as runs of one index, a row at a time. Needs `HasRows`; safe on several threads.
    void ReadRuns(const QRect& rect, const TTakeRow& takeRow) const;

private:
    void LoadKapChart();
    void LoadGeoChart();
    void ReadRowIndex();
    /// For a chart without a row index: its rows read one after the other from `start`. One that is cut short
    /// leaves none.
    void FindRows(qint64 start);

    std::shared_ptr<const TInputFile> raster_;
    /// Row r lies from entry r up to entry r + 1.
    std::vector<std::uint32_t> rowOffsets_;
};
