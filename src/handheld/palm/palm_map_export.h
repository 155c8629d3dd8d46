#pragma once

#include <memory>
#include <optional>

#include "mapview/export/area_export.h"

class TCvnMap;
class TPalmBmp;
class TPalmMapRec;

/// The map's selection on a grid of latitude and longitude, with pixels about square on the ground: without a
/// selection a raster map's whole image, or a vector map's view. A raster map keeps its own pixels; a vector map is
/// drawn at the window's scale, or at `at`. Null with no map. Throws ECorvane.
std::unique_ptr<TPalmBmp> BuildHandheldBitmap(TCvnMap& view, const std::optional<TPictureScale>& at = std::nullopt);

/// Gives the picture the record's zoom levels, compression and pixel format, builds its database, takes the size
/// into the record and saves the picture as the record's file. Throws ECorvane.
void SaveHandheldBitmap(TPalmBmp& bitmap, TPalmMapRec& record);

/// The selection as a map for the organiser, saved as the record's file. A vector map is drawn at the scale that the
/// user chooses, starting from the window's, and the user's Cancel throws ECancelled. Throws ECorvane, for a raster
/// map with the reasons why its georeference may not have converted.
void ExportSelectionToPda(TCvnMap& view, TPalmMapRec& record);
