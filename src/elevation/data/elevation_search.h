#pragma once

#include <QString>

#include <vector>

#include "core/types.h"
#include "elevation/data/elevation_sources.h"

// The searches of a folder tree for elevation files to import.

struct TFoundFile {
    QString Path;
    qint64 Size = 0;
};

enum class GridSearch { Bil, Srtm, AsciiGrid };

/// ".DEM" files, and files without extension whose header reads as a DEM's.
bool IsDemFileName(const QString& path);
std::vector<TFoundFile> SearchDemFiles(const QString& folder);
/// ".bil"; or ".HGT" and ".HGZ"; or ".GRD" and ".ASC" besides ".bil".
bool IsGridFileName(const QString& path, GridSearch kind);
std::vector<TFoundFile> SearchGridFiles(const QString& folder, GridSearch kind);

/// A DTED cell as its data set identification record describes it.
struct TDtedCell {
    QString Path;
    /// The folder up to and including its last "DTED" part; empty when the path has none.
    QString Root;
    qint64 Size = 0;
    TLatLong NorthWest;
    TLatLong SouthEast;
    QString NorthWestText;
    QString SouthEastText;
    QString VerticalDatum;
    QString HorizontalDatum;
    QChar Level = '0';
    /// What is wrong with a cell that cannot hold what its header declares; empty for a sound one.
    QString Damage;
};

QString DtedRootOf(const QString& path);
/// The files below the folder whose extension begins with ".DT" in any case, by folder. A file whose record cannot be
/// read or whose corners do not parse is passed over.
std::vector<TDtedCell> SearchDtedFiles(const QString& folder);
/// The record of one cell, or nothing.
std::optional<TDtedCell> ReadDtedCell(const QString& path);

/// The chosen cells that share a root folder; cells outside any "DTED" folder group by their own folder.
struct TDtedGroup {
    TDtedGroupInfo Info;
    QString Root;
    /// The cells' rectangles summed, in square degrees.
    double Area = 0;
    std::vector<TDtedCell> Cells;
};
std::vector<TDtedGroup> BuildDtedGroups(const std::vector<TDtedCell>& cells);
/// 100 x the cells' area over the groups' boxes.
double CoveragePercent(const std::vector<TDtedGroup>& groups);
