#pragma once

#include <functional>
#include <vector>

#include "maprecord/map_info.h"

/// The kinds of map file that the import dialog offers. `BsbCharts` takes ".KAP" charts alone.
enum class TImportMode { Charts, Ecw, EngineMaps, BsbCharts };

/// Whether the import offers a file of this name, by its extension or whole name, case-blind.
bool IsImportCandidate(const QString& fileName, TImportMode mode);

/// One importable map of a folder.
struct TImportRow {
    QString FileName;
    /// The second column: the chart's own name.
    QString MapName;
    TCvnMapInfo Map;
    /// The chart's notice lines joined by line breaks; empty when it has none.
    QString Notice;
};

struct TImportListing {
    std::vector<TImportRow> Rows;
    /// Candidate files found, less those of the second group that could not be read.
    int Candidates = 0;
    /// Every candidate was dropped as unreadable: the user is warned.
    bool AllInvalid() const { return Rows.empty() && Candidates > 0; }
};

/// The importable maps among the plain files of a folder, in the order found. A file that cannot be read is dropped
/// without a word. `step` is told each file before it is read, with the number of candidates.
TImportListing ListImportableMaps(const QString& folder, TImportMode mode,
                                  const std::function<void(const QString& file, int count)>& step = {});
