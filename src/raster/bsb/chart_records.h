#pragma once

#include "maprecord/map_info.h"
#include "raster/bsb/kapp_header.h"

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
std::optional<TCvnMapInfo> LoadChartRecord(const QString& path);
/// Fills the record again from its KAP file.
void ReloadChartRecord(TCvnMapInfo& record);
