#pragma once

#include <span>

#include "core/types.h"

/// Unsigned, in the square of the coordinates' unit.
double TriangleArea(const TDoublePoint& first, const TDoublePoint& second, const TDoublePoint& third);

/// Even-odd test against the ring closed from its last vertex to its first. A point on a horizontal edge is inside;
/// a ring of fewer than three vertices holds nothing.
bool PointInRing(const TDoublePoint& point, std::span<const TDoublePoint> ring);

/// Square metres on WGS84 inside the outline, which may repeat its first point at the end. Throws ECorvane when it
/// has fewer than three different points or cannot be cut into triangles.
double ComputeTrackArea(std::span<const TLatLong> outline);
