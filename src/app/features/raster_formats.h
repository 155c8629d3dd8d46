#pragma once

#include "raster/cx4/cx4_map.h"

/// Enters every raster format into the registries of readers and of record loaders. Needs no window.
void RegisterRasterFormats(TCp2Map::TSheetFinder findSheets = {});
