#pragma once

#include <QLine>
#include <QSize>

#include <optional>
#include <span>

#include "core/types.h"

/// The part of a segment to draw into 0..width x 0..height; nothing when it misses the area. Ends that lie less than
/// the area's size left of or above it are near enough to stay as they are.
std::optional<QLine> ClipSegmentToArea(const QLine& segment, QSize area);

/// The last vertex joins the first. A point on a horizontal edge is inside; fewer than three vertices hold nothing.
bool PointInPolygon(const TDoublePoint& point, std::span<const TDoublePoint> vertices);
