#pragma once

#include "maprecord/tiff_georeference.h"

/// The values of the GeoTIFF tags.
struct TGeoTiffTags {
    std::vector<std::uint16_t> KeyDirectory;
    std::vector<double> DoubleParams;
    std::vector<double> TiePoints;
    std::vector<double> PixelScale;
};

/// Fills in datum, projection, points, scales and depth units; `Size` must be set. The projection stays null for a file
/// that does not say where it lies, or says so in a way that is damaged or not supported.
void ReadGeoKeys(const TGeoTiffTags& tags, TTiffGeoreference& map);
