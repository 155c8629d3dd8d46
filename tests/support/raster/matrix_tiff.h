#pragma once

#include <QImage>

#include <vector>

/// Writes an 8-bit picture as a GeoTIFF on a user-defined Mercator projection (true scale at the equator, central
/// meridian 80° W, WGS84) that a ModelTransformationTag alone places, as sea-temperature pictures are placed.
/// `matrix` is the tag's 16 numbers, row by row.
void WriteMatrixGeoTiff(const QImage& picture, const std::vector<double>& matrix, const QString& path);
