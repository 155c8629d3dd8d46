/*
 * Turns positions into image pixels and back through the map's reader, and tells whether a pixel
 * lies on a sheet. The constructor reads outlines, picture size and pole once, so border and
 * containment still work after the reader is gone. The conversions lock the weak pointer at each
 * call and give nothing when that fails or the reader throws an ECorvane.
 */
#include "mapview/raster/raster_plane.h"

#include "geodesy/projections/projection.h"
#include "raster/base_map.h"

namespace {

constexpr int LeastCorners = 3;

std::vector<QPolygonF> OutlinesOf(const TCvnBaseMap& reader) {
    std::vector<QPolygonF> outlines;
    for (const auto& [record, origin] : reader.Sheets()) {
        QPolygonF outline;
        for (int i = 0; i < record->GetPolyPointCount(); ++i) outline << ToQPointF(record->GetPolyPointXY(i)) + origin;
        // Fewer points enclose no area. If no outline is left, the image's rectangle stands in
        // below, so the list is never empty.
        if (outline.size() >= LeastCorners) outlines.push_back(outline);
    }
    if (outlines.empty()) outlines.emplace_back(QRectF({}, reader.ImageSize()));
    return outlines;
}

int PoleOf(const TCvnMapInfo* record) {
    if (!record || GetProjectionType(record->Projection()) != ProjectionType::UPS) return 0;
    return record->Projection()->Params().South ? -1 : 1;
}

}  // namespace

TRasterPlane::TRasterPlane(const std::shared_ptr<const TCvnBaseMap>& reader)
    : outlines_(OutlinesOf(*reader)), picture_({}, reader->ImageSize()), pole_(PoleOf(reader->MapInfo())) {
    // Stays empty for an unreferenced picture, which makes both conversions return nothing.
    if (reader->IsReferenced()) reader_ = reader;
    for (const QPolygonF& outline : outlines_) {
        QPainterPath sheet;
        sheet.addPolygon(outline);
        sheet.closeSubpath();
        border_ = border_.united(sheet);
    }
    bounds_ = border_.boundingRect();
}

std::optional<QPointF> TRasterPlane::ToPlane(const TLatLong& position) const try {
    const auto reader = reader_.lock();
    // With pole_ at 1, latitude -10 gives -10 and is refused, while the equator gives 0 and passes
    // for either pole.
    if (!reader || !IsValidLatLong(position) || pole_ * position.Latitude < 0) return {};
    const TDoublePoint pixel = reader->LatLonToPixel(position);
    if (!std::isfinite(pixel.X) || !std::isfinite(pixel.Y)) return {};
    return ToQPointF(pixel);
} catch (const ECorvane&) {
    return {};
}

std::optional<TLatLong> TRasterPlane::ToLatLon(const QPointF& imagePoint) const try {
    const auto reader = reader_.lock();
    if (!reader) return {};
    const TLatLong position = NormalizeLongitude(reader->PixelToLatLon(PointToDoublePoint(imagePoint)));
    return IsValidLatLong(position) ? std::optional(position) : std::nullopt;
} catch (const ECorvane&) {
    return {};
}

bool TRasterPlane::Contains(const QPointF& imagePoint) const {
    // The bounding box spares distant pixels the walk along the outlines.
    return bounds_.contains(imagePoint) && std::ranges::any_of(outlines_, [&](const QPolygonF& outline) {
               return outline.containsPoint(imagePoint, Qt::OddEvenFill);
           });
}
