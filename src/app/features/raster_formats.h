#pragma once

#include "raster/cx4/cx4_map.h"

class TMapKinds;

/// Enters every raster format into the registries of readers and of record loaders. Needs no window.
void RegisterRasterFormats(TCp2Map::TSheetFinder findSheets = {});
/// Enters the chart engine's formats after the program's own. Needs no window.
void RegisterEngineFormats();
/// The raster window, as the kind of every map that no other kind claims. With the formats above, it is all that a
/// map view needs to show a chart or a picture, and needs no main window.
void AddRasterMapKind(TMapKinds& kinds);
