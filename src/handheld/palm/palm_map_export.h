#pragma once

#include <memory>

#include "mapview/export/area_export.h"

class TCvnMap;
class TPalmBmp;
class TPalmMapRec;

/// The map's selection on a grid of latitude and longitude: a raster map's selection, or without one its whole image,
/// in pixels about square on the ground and about as many as its own. Of a vector map, what its kind draws of the
/// selection (`THandheldPicture`): the area as the kind draws any area, at the window's scale; the area, or the
/// view's extent for a kind of neither sort, stretched over a picture of the window's size. Without a selection the
/// area is the view's extent. Null with no map. Throws ECorvane.
std::unique_ptr<TPalmBmp> BuildHandheldBitmap(TCvnMap& view);

/// Gives the picture the record's zoom levels, compression and pixel format, builds its database, takes the size
/// into the record and saves the picture as the record's file. Throws ECorvane.
void SaveHandheldBitmap(TPalmBmp& bitmap, TPalmMapRec& record);

/// The selection as a map for the organiser, saved as the record's file. Throws ECorvane, for a raster map with the
/// reasons why its georeference may not have converted.
void ExportSelectionToPda(TCvnMap& view, TPalmMapRec& record);
