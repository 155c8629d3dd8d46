#pragma once

#include <span>

#include "core/types.h"

/// Unsigned, in the square of the coordinates' unit.
double TriangleArea(const TDoublePoint& first, const TDoublePoint& second, const TDoublePoint& third);

/// Square metres on WGS84 inside the outline, which may repeat its first point at the end. Throws ECorvane when it
/// has fewer than three different points or cannot be cut into triangles.
double ComputeTrackArea(std::span<const TLatLong> outline);
