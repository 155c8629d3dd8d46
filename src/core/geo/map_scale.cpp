#include "core/geo/map_scale.h"

#include <QPaintDevice>
#include <QRect>

#include <cmath>
#include <limits>

#include "core/geo/great_circle.h"
#include "platform/numbers.h"

namespace {

constexpr int HalfSpan = 4;
constexpr double MetresPerInch = 0.0254;

}  // namespace

int ComputeMapScale(const QPaintDevice& device, const QRect& rect, const TPixelToLatLong& pixelToLatLong) {
    const int ppi = device.logicalDpiX();
    if (ppi <= 0 || !pixelToLatLong) return 0;
    const double printedMetres = 2.0 * HalfSpan / ppi * MetresPerInch;
    // The centre as (Left + Right) / 2 with Right the first column beyond the rectangle.
    const QPoint centre((2 * rect.left() + rect.width()) / 2, (2 * rect.top() + rect.height()) / 2);
    try {
        const TLatLong west = pixelToLatLong(centre - QPoint(HalfSpan, 0));
        const TLatLong east = pixelToLatLong(centre + QPoint(HalfSpan, 0));
        if (!IsValidLatLong(west) || !IsValidLatLong(east)) return 0;
        const double scale = GreatCircleDistanceBearing(west, east).Distance / printedMetres;
        return std::isfinite(scale) && scale < std::numeric_limits<int>::max() ? Round(scale) : 0;
    } catch (const ECorvane&) {
        return 0;
    }
}
