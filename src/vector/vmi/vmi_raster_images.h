#pragma once

#include "raster/engine/raster_images.h"

/// The raster calls of the current engine "vmi", for the tiled map engine.
TRasterImageLibrary& VmiRasterImages();
/// The same calls of the older engine "vmi2710".
TRasterImageLibrary& Vmi2710RasterImages();
