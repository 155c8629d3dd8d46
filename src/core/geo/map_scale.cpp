#include "core/geo/map_scale.h"

#include "core/geo/great_circle.h"
#include "platform/numbers.h"

int ComputeMapScale(double pixelsPerInch, const QRect& area, const std::function<TLatLong(QPoint)>& pixelToLatLong) {
    constexpr int SpanInPixels = 8;
    constexpr double MetresPerInch = 0.0254;
    if (pixelsPerInch <= 0) return 0;

    const QPoint centre(area.x() + area.width() / 2, area.y() + area.height() / 2);
    const QPoint halfSpan(SpanInPixels / 2, 0);
    try {
        const TLatLong left = pixelToLatLong(centre - halfSpan);
        const TLatLong right = pixelToLatLong(centre + halfSpan);
        // Longitudes may run past 180 on a map that crosses that meridian.
        if (!(std::abs(left.Latitude) <= 90 && std::abs(right.Latitude) <= 90)) return 0;
        return Round(GreatCircleDistanceBearing(left, right).Distance / (SpanInPixels / pixelsPerInch * MetresPerInch));
    } catch (const std::exception&) {
        return 0;
    }
}
