#pragma once

#include <QTransform>

#include "core/geo/lat_long_box.h"
#include "core/graphics/plane_geometry.h"

class TCvnVectorMapping;

/// The part of the world that a mapping shows, in the pixels of the device.
struct TEncView {
    /// `pixelRatio` is the number of device pixels to a pixel of the mapping.
    TEncView(const TCvnVectorMapping& mapping, double pixelRatio);

    QPointF ToDevice(const TLatLong& position) const {
        return {Transform.m11() * position.Longitude + Transform.m21() * position.Latitude + Transform.dx(),
                Transform.m12() * position.Longitude + Transform.m22() * position.Latitude + Transform.dy()};
    }
    /// The box around the rectangle's corners.
    TLatLongBox BoxOf(const QRectF& rect) const;
    /// The box around the view and a margin in pixels of the presentation.
    TLatLongBox BoxWithMargin(double margin) const;
    /// The step of one pixel towards a true bearing.
    QPointF Towards(double bearing) const;

    bool operator==(const TEncView&) const = default;

    /// From (longitude, latitude).
    QTransform Transform;
    QRectF Rect;
    double Scale = 0;
    double Rotation = 0;
    double PixelsPerDegree = 0;
    /// Device pixels to a pixel of the presentation: above 1 on a dense screen and on paper.
    double Zoom = 1;
};
