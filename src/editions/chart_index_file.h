#pragma once

#include <vector>

#include "maprecord/map_info.h"

// A chart index file: the mark "Pelwort" and the byte 2, then for each chart a 32-bit length (little-endian) and
// the chart's map-info record, and -1 at the end.

/// The charts of the file, or of its temporary copy ("~" after the name) when the file is missing. Charts whose files
/// are gone are left out; a damaged record ends the list, keeping those before it.
std::vector<TCvnMapInfo> ReadChartIndex(const QString& path);
/// Throws EFileError.
void WriteChartIndex(const QString& path, const std::vector<TCvnMapInfo>& charts);
