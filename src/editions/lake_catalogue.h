#pragma once

#include <QStringList>

#include <vector>

#include "core/types.h"

/// A lake with a high-definition chart of its own.
struct TBrindmapHighDef {
    QString Name;
    QString State;
    QString County;
    /// "SU", three hex digits, "F32.SV2"; upper case.
    QString ChartFile;
    /// The three hex digits of the chart file's name.
    int Id = 0;
    TLatLong Position;
};

struct TBrindmapLake {
    QString Name;
    QString State;
    QString County;
    /// Upper case, with the extension ".SV2".
    QString ChartFile;
    /// The chart of the lake's high-definition twin; empty when there is none.
    QString HighDefFile;
    /// The high-definition chart's number, for a lake made from one.
    int Reserved = 0;
    TLatLong Position;
    bool HighDefinition = false;
};

/// The text of a lake list in the data folder: `<name>.csv`, plain or zlib-packed (with or without the mark "CvnZ"
/// in front). Empty when the file is missing or cannot be read.
QString ReadLakeListText(const QString& folder, const QString& name);

/// The lines of a high-definition list; a line that cannot be read is skipped.
std::vector<TBrindmapHighDef> ParseHighDefList(const QString& text);
/// The lines of the lake catalogue, sorted by name, county, state and chart, without the copies of a lake that lie
/// within a kilometre of each other. `twins` are the high-definition charts that a lake may have.
std::vector<TBrindmapLake> ParseLakeCatalogue(const QString& text, const std::vector<TBrindmapHighDef>& twins);
/// The lines of a chart-planning lake list, after its heading line.
std::vector<TBrindmapLake> ParsePlanningLakeList(const QString& text);

TBrindmapLake LakeOfHighDef(const TBrindmapHighDef& highDef);
/// Metres on the ellipsoid; a very large number when either position is not valid.
double LakeDistance(const TLatLong& from, const TLatLong& to);
bool SameLakeName(const QString& a, const QString& b);

/// The chart of the nearest lake within 100 km; empty when there is none.
QString NearestLakeChart(const std::vector<TBrindmapLake>& lakes, const TLatLong& position);
/// The lakes whose chart is among `chartFiles` (names without folder, compared in capitals).
std::vector<TBrindmapLake> LakesWithCharts(const std::vector<TBrindmapLake>& lakes, const QStringList& chartFiles);
