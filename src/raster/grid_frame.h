#pragma once

#include "core/types.h"

/// A north-up image laid on a projected grid: the grid position of its top-left corner and the side of a pixel, in
/// grid metres. Rows run south, columns east.
struct TGridFrame {
    double West = 0;
    double North = 0;
    double MetresPerPixel = 0;

    TDoublePoint ToPixel(const TDoublePoint& grid) const {
        return {(grid.X - West) / MetresPerPixel, (North - grid.Y) / MetresPerPixel};
    }
    TDoublePoint ToGrid(const TDoublePoint& pixel) const {
        return {West + pixel.X * MetresPerPixel, North - pixel.Y * MetresPerPixel};
    }
};
