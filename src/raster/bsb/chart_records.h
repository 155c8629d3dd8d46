#pragma once

#include "maprecord/map_info.h"
#include "maprecord/record_loaders.h"
#include "platform/settings.h"
#include "raster/bsb/kapp_header.h"

/// Whether KAP charts of version 2 or later go to the chart engine. On at the first start; where the engine is not
/// installed, the program's own reader takes them all the same.
inline const TSetting<bool> ChartEngineForBsb{"Map", "Maptech BSB", true};

/// Whether a chart goes to the chart engine: a ".CAP" chart or one of version 4 or later always, one of version 2 or
/// later while the switch is on, a NOS chart (".GEO") never by the switch.
bool GoesToChartEngine(const QString& path, double version);

/// The fewest reference points for a fit of each order. 0 or less leaves the calibration's own number.
struct TKappThresholds {
    int Linear = 0;
    int Quadratic = 0;
    int Cubic = 0;
};

/// In force for this run only.
TKappThresholds& KappThresholds();
/// A calibration without points that has those thresholds.
TCalibration BlankChartCalibration();

/// Whether the projection is not known and the chart has no polynomials either, so that positions may be off.
bool HasDoubtfulProjection(const TBSBKappHeader& header);

// These replace the record's points and border, and throw ECalibration for a chart that cannot be placed.

/// Asks the user before taking a doubtful projection, and throws ECorvane when they cancel.
void LoadFromBsbHeader(TCvnMapInfo& record, const TBSBKappHeader& header);
void LoadFromNosChart(TCvnMapInfo& record, const TSoftChartGeo& chart);

/// The record of a KAP or GEO chart; nothing for one without reference points.
std::optional<TCvnMapInfo> MakeChartRecord(const TBSBKappHeader& header);
/// The record of a chart, made by `loadThroughEngine` where the chart goes to the engine, with the header's depth
/// units. Where the engine is not there or refuses the chart, the record comes from the chart's own header.
std::optional<TCvnMapInfo> LoadChartOrEngineRecord(const QString& path, const TRecordLoader& loadThroughEngine);
/// Fills the record again from its KAP file.
void ReloadChartRecord(TCvnMapInfo& record);
