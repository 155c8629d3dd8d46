#pragma once

#include <memory>

class TCvnMap;
class TPalmBmp;
class TPalmMapRec;

/// The raster map's selection, or its whole image, on a grid of latitude and longitude, with pixels about square on
/// the ground; on a vector map the view. Null with no map. Throws ECorvane.
std::unique_ptr<TPalmBmp> BuildHandheldBitmap(TCvnMap& view);

/// Gives the picture the record's zoom levels, compression and pixel format, builds its database, takes the size
/// into the record and saves the picture as the record's file. Throws ECorvane.
void SaveHandheldBitmap(TPalmBmp& bitmap, TPalmMapRec& record);

/// The selection as a map for the organiser, saved as the record's file. Throws ECorvane, for a raster map with
/// the reasons why its georeference may not have converted.
void ExportSelectionToPda(TCvnMap& view, TPalmMapRec& record);
