#pragma once

#include <span>

#include "core/types.h"

/// The last vertex joins the first. A point on a horizontal edge is inside; fewer than three vertices hold nothing.
bool PointInPolygon(const TDoublePoint& point, std::span<const TDoublePoint> vertices);
