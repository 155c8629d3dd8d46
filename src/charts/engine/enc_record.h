#pragma once

#include "maprecord/map_info.h"

class TS57;

/// Puts the record's charts into an empty engine: its collection, or else its own file and its cell files.
void LoadEncCollection(TS57& engine, const TCvnMapInfo& record);
/// Makes the record that of the engine's charts, which first get their default limits. There must be a chart.
void StoreEncCollection(TS57& engine, TCvnMapInfo& record);
/// The scale of a collection record: that of its most detailed cell, 0 when the record holds no readable collection.
int EncCollectionScale(const TCvnMapInfo& record);
/// The compilation scale of the most detailed of the record's charts that covers the position; 0 for none.
int EncCollectionScaleAt(const TCvnMapInfo& record, const TLatLong& position);
/// Whether the record is a collection of more charts than the one whose file it is named after; such a record is not
/// the map of that file.
bool IsEncCollectionOfSeveral(const TCvnMapInfo& record);
/// A collection of one cell, named after it. Nothing for a file that the engine passes over.
std::optional<TCvnMapInfo> LoadEncRecord(const QString& cellPath);
