#pragma once

#include "mapview/paint/map_projection.h"

class TCvnBaseMap;

/// The image pixels of a raster map as a plane. A picture that does not say where it lies converts nothing. Holding
/// the plane does not keep the map's reader, and so its tiles, in memory.
class TRasterPlane : public TMapPlane {
public:
    explicit TRasterPlane(const std::shared_ptr<const TCvnBaseMap>& reader);

    std::optional<QPointF> ToPlane(const TLatLong& position) const override;
    std::optional<TLatLong> ToLatLon(const QPointF& imagePoint) const override;
    bool Contains(const QPointF& imagePoint) const override;
    QPainterPath Border() const override { return border_; }
    QRectF Picture() const override { return picture_; }
    bool IsPicture() const override { return true; }

    /// The border of each sheet; the image's rectangle for a map that has none.
    const std::vector<QPolygonF>& Outlines() const { return outlines_; }

private:
    std::weak_ptr<const TCvnBaseMap> reader_;
    std::vector<QPolygonF> outlines_;
    QPainterPath border_;
    QRectF picture_;
    QRectF bounds_;
    /// A polar map's formulas give a point for the other hemisphere too. 1 or -1 for its pole, else 0.
    int pole_ = 0;
};
