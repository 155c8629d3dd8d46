#pragma once

#include "maprecord/tiff_georeference.h"

/// The values of the GeoTIFF tags.
struct TGeoTiffTags {
    std::vector<std::uint16_t> KeyDirectory;
    std::vector<double> DoubleParams;
    std::vector<double> TiePoints;
    std::vector<double> PixelScale;
    /// ModelTransformationTag: a 4 x 4 matrix, row by row, from (column, row, 0, 1) to the model's (x, y, z, 1).
    std::vector<double> Transformation;
};

/// A file may give a matrix in place of a tie point and pixel scale. One with no rotation or shear is read as the
/// tie point and scale that it equals, so that the same key rules apply; a rotated one leaves the map without position.
/// Fills in datum, projection, points, scales and depth units; `Size` must be set. The projection stays null for a file
/// that does not say where it lies, or says so in a way that is damaged or not supported.
void ReadGeoKeys(const TGeoTiffTags& tags, TTiffGeoreference& map);
