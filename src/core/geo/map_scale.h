#pragma once

#include <QRect>

#include <functional>

#include "core/types.h"

/// The scale denominator at the centre of `area` on a device of that horizontal resolution; 0 when it cannot be
/// worked out, as when `pixelToLatLong` throws or gives an invalid location.
int ComputeMapScale(double pixelsPerInch, const QRect& area, const std::function<TLatLong(QPoint)>& pixelToLatLong);
