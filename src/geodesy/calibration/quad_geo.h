#pragma once

#include <QRectF>

#include <array>
#include <functional>
#include <memory>

#include "core/types.h"

struct EQuadGeo : ECorvane {
    using ECorvane::ECorvane;
};

/// The exact mapping of one point.
using TQuadGeoComputeEvent = std::function<TDoublePoint(const TDoublePoint&)>;

/// Stands in for an expensive mapping over a rectangle: a plane through the corner values, and quadrants of their own
/// wherever a look-up finds that the plane misses the value at the centre.
class TQuadGeo {
public:
    struct TOptions {
        /// The source is in whole pixels, and only such are asked of the mapping.
        bool IntegerPixels = false;
        /// The target is in pixels, and may be off by half a one. Otherwise it may be off by its change over one unit
        /// of the source.
        bool CentreTest = false;
    };

    /// Throws EQuadGeo without a mapping; the mapping's own exceptions pass through here and through `MapPoint`.
    TQuadGeo(const QRectF& area, TOptions options, TQuadGeoComputeEvent onCompute);

    /// A point outside the rectangle gets the nearest plane, extended.
    TDoublePoint MapPoint(double x, double y);
    TDoublePoint MapIntPoint(const QPoint& point) { return MapPoint(point.x(), point.y()); }

private:
    struct TQuad {
        QRectF Area;
        QPointF TopLeftValue;
        /// The change of the value across the whole width and height.
        QPointF GradientX;
        QPointF GradientY;
        bool Leaf = false;
        /// Upper left, upper right, lower left, lower right; each is made when first needed.
        std::array<std::unique_ptr<TQuad>, 4> Children;

        QPointF Interpolate(const QPointF& point) const;
    };

    QPointF Compute(const QPointF& point) const;
    std::unique_ptr<TQuad> MakeQuad(const QRectF& area) const;
    bool IsAccurate(const TQuad& quad) const;
    TQuad& QuadrantAt(TQuad& quad, const QPointF& point) const;

    TOptions options_;
    TQuadGeoComputeEvent onCompute_;
    std::unique_ptr<TQuad> root_;
};
