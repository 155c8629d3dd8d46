#pragma once

#include <functional>

#include "core/types.h"

class QPaintDevice;
class QPoint;
class QRect;

/// The position of a pixel of a map; one that fails `IsValidLatLong` where the pixel has none.
using TPixelToLatLong = std::function<TLatLong(const QPoint& pixel)>;

/// The scale denominator of a map drawn on `device`, at the centre of `rect`: the ground between the pixels 4 to the
/// left and 4 to the right of the centre, on its row, over the length of those 8 pixels at the device's logical
/// pixels per inch across. 0 when the device has no resolution, a pixel has no position, or the distance fails.
int ComputeMapScale(const QPaintDevice& device, const QRect& rect, const TPixelToLatLong& pixelToLatLong);
