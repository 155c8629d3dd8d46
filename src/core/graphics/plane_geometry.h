#pragma once

#include <QLineF>
#include <QRectF>

#include <optional>
#include <span>

#include "core/types.h"

/// The last vertex joins the first. A point on a horizontal edge is inside; fewer than three vertices hold nothing.
bool PointInPolygon(const TDoublePoint& point, std::span<const TDoublePoint> vertices);

/// The part of the segment inside the rectangle, edges included, as shares of its length from its first end.
std::optional<std::pair<double, double>> ShareInside(const QLineF& segment, const QRectF& rect);
