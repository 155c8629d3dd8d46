/*
 * Moves chart collections between map records and the engine. A collection record carries its
 * charts as text in SourceData, which is loaded into an engine to restore or inspect them; other
 * records are read from their cell files. Storing goes the opposite way and also fills in the file
 * name, scale and bounds. The functions that only ask about a record use an engine of their own
 * and turn unreadable data into 0 or false.
 */
#include "charts/engine/enc_record.h"

#include <QDir>

#include "charts/engine/s57.h"
#include "platform/paths.h"

namespace {

/// When the record's own file was found again elsewhere, lost cells are looked for in the same place relative to it.
void FollowMovedCells(TS57& engine, const QString& recordFile) {
    // With /old/A.000 first in the list and the record now at /new/A.000, a lost /old/sub/B.000 is
    // looked for at /new/sub/B.000. A chart's path changes only if the old file is gone and the
    // new one exists.
    std::vector<TS57MapInfo> charts = engine.Charts();
    if (charts.empty() || charts.front().FileName == recordFile) return;
    const QDir oldFolder(FolderOf(charts.front().FileName));
    const QDir newFolder(FolderOf(recordFile));
    TS57 moved;
    for (TS57MapInfo& chart : charts) {
        const QString path = QDir::cleanPath(newFolder.filePath(oldFolder.relativeFilePath(chart.FileName)));
        if (!QFile::exists(chart.FileName) && QFile::exists(path)) chart.FileName = path;
        moved.AddChartInfo(chart.SaveToString());
    }
    // The corrected list was built in a second engine and returns as text, replacing the whole
    // collection.
    engine.CollectionFromString(moved.CollectionToString());
}

// The smallest positive scale number is the most detailed: 50000, 0 and 12000 give 12000. A scale
// of 0 counts as unknown.
int MostDetailedScale(const std::vector<TS57MapInfo>& charts) {
    int scale = 0;
    for (const TS57MapInfo& chart : charts) {
        if (chart.CompilationScale > 0 && (scale == 0 || chart.CompilationScale < scale))
            scale = chart.CompilationScale;
    }
    return scale;
}

}  // namespace

void LoadEncCollection(TS57& engine, const TCvnMapInfo& record) {
    if (record.IsEncCellMap()) {
        engine.CollectionFromString(record.SourceData);
        FollowMovedCells(engine, record.FileName);
        return;
    }
    engine.AddChartFile(record.FileName, true);
    for (const QString& cell : record.CellFiles()) engine.AddChartFile(cell, true);
}

void StoreEncCollection(TS57& engine, TCvnMapInfo& record) {
    // Must come before CollectionToString, or the default limits would be missing from the stored
    // text.
    engine.AssignDefaultDisplayScales();
    // With no chart this throws before the record is touched.
    const TLatLongBox extent = engine.Extent().value();
    record.IsVectorMap = true;
    // FollowMovedCells relies on this: a record whose file differs from its first chart has been
    // moved.
    record.FileName = engine.Charts().front().FileName;
    record.SourceData = engine.CollectionToString();
    record.Scale = MostDetailedScale(engine.Charts());
    record.Bounds = extent;
}

int EncCollectionScale(const TCvnMapInfo& record) {
    if (!record.IsEncCellMap()) return 0;
    try {
        TS57 engine;
        engine.CollectionFromString(record.SourceData);
        return MostDetailedScale(engine.Charts());
    } catch (const ECorvane&) {
        return 0;
    }
}

int EncCollectionScaleAt(const TCvnMapInfo& record, const TLatLong& position) {
    if (!record.IsEncCellMap()) return 0;
    try {
        TS57 engine;
        engine.CollectionFromString(record.SourceData);
        std::vector<TS57MapInfo> covering = engine.Charts();
        std::erase_if(covering, [&](const TS57MapInfo& chart) { return !chart.Contains(position); });
        return MostDetailedScale(covering);
    } catch (const ECorvane&) {
        return 0;
    }
}

bool IsEncCollectionOfSeveral(const TCvnMapInfo& record) {
    if (!record.IsEncCellMap()) return false;
    try {
        TS57 engine;
        engine.CollectionFromString(record.SourceData);
        return engine.Charts().size() > 1;
    } catch (const ECorvane&) {
        return false;
    }
}

std::optional<TCvnMapInfo> LoadEncRecord(const QString& cellPath) {
    TS57 engine;
    // A damaged file or one of another type throws here; only a cell passed over gives an empty
    // result.
    if (!engine.AddChartFile(cellPath, false)) return std::nullopt;
    TCvnMapInfo record;
    record.Name = BaseNameOf(cellPath);
    StoreEncCollection(engine, record);
    return record;
}
