#include "charts/engine/enc_record.h"

#include "charts/engine/s57.h"
#include "platform/paths.h"

void LoadEncCollection(TS57& engine, const TCvnMapInfo& record) {
    if (record.IsEncCellMap()) {
        engine.CollectionFromString(record.SourceData);
        return;
    }
    engine.AddChartFile(record.FileName, true);
    for (const QString& cell : record.CellFiles()) engine.AddChartFile(cell, true);
}

void StoreEncCollection(TS57& engine, TCvnMapInfo& record) {
    engine.AssignDefaultDisplayScales();
    const TLatLongBox extent = engine.Extent().value();
    record.IsVectorMap = true;
    record.FileName = engine.Charts().front().FileName;
    record.SourceData = engine.CollectionToString();
    record.Bounds = TMapBounds{extent.North, extent.West, extent.South, extent.East};
}

std::optional<TCvnMapInfo> LoadEncRecord(const QString& cellPath) {
    TS57 engine;
    if (!engine.AddChartFile(cellPath, false)) return std::nullopt;
    TCvnMapInfo record;
    record.Name = BaseNameOf(cellPath);
    StoreEncCollection(engine, record);
    return record;
}
