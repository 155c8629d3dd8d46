#pragma once

#include <functional>
#include <span>

#include "geodesy/calibration/transform_2d.h"

/// Places latitude and longitude on a screen, bitmap or page: a plate carrée at a map scale, squeezed east-west,
/// turned and centred. The setters keep the transforms current, so a const mapping may be used from any thread.
class TCvnVectorMapping {
public:
    /// Called after the scale has changed.
    std::function<void()> OnScaleChange;

    int ScreenDpi() const { return screenDpi_; }
    /// The direction, in degrees clockwise from north, that points up the screen.
    double Rotation() const { return rotation_; }
    const TLatLong& Centre() const { return centre_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// The denominator of the map scale.
    double Scale() const { return scale_; }
    double MinScale() const { return minScale_; }
    double MaxScale() const { return maxScale_; }
    int OriginX() const { return origin_.x(); }
    int OriginY() const { return origin_.y(); }
    /// Pixels a degree of longitude over pixels a degree of latitude.
    double AspectFactor() const { return aspectFactor_; }
    bool FixedAspect() const { return fixedAspect_; }
    /// Along a meridian; 0 until resolution and scale are set.
    double PixelsPerDegree() const { return pixelsPerDegree_; }

    void SetScreenDpi(int dpi);
    void SetRotation(double degrees);
    /// A longitude beyond 180 degrees either way comes back onto the turn (190 is -170), so that a view goes on
    /// across the meridian; the latitude stops short of the poles.
    void SetCentre(const TLatLong& centre);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetScale(double scale);
    /// A limit of 0 or less is off.
    void SetMinScale(double scale);
    void SetMaxScale(double scale);
    /// The origin is added to every mapped point.
    void SetOriginX(int x) { origin_.setX(x); }
    void SetOriginY(int y) { origin_.setY(y); }
    /// Counts only while the aspect is fixed; otherwise the factor follows latitude and scale.
    void SetAspectFactor(double factor);
    void SetFixedAspect(bool fixed);

    /// Fits the box with these corners to the target. Equal corners only move the centre. A box across 180 degrees
    /// is given with its east corner beyond 180 (175 to 185 for 175 E to 175 W).
    void ZoomToRect(const TLatLong& a, const TLatLong& b);
    /// The same view with its centre counted `turns` whole turns further east, for longitudes written on another turn
    /// than the centre's: each location is placed where this mapping places one `turns` × 360 degrees further west.
    TCvnVectorMapping OnTurn(int turns) const;
    /// Takes over the view of `source`, within this mapping's own scale limits and keeping its event.
    void Assign(const TCvnVectorMapping& source);

    TDoublePoint LatLonValuesToScreen(double latitude, double longitude) const {
        const TDoublePoint point = worldToScreen_.TransformValues(longitude, latitude);
        return {point.X + origin_.x(), point.Y + origin_.y()};
    }
    TDoublePoint LatLonToScreen(const TLatLong& location) const {
        return LatLonValuesToScreen(location.Latitude, location.Longitude);
    }
    /// Converts all locations into `points`, which has room for as many.
    void LatLonToScreen(std::span<const TLatLong> locations, QPointF* points) const;

    /// Nothing is clamped or wrapped.
    TLatLong ScreenValuesToLatLon(double x, double y) const {
        const TDoublePoint world = screenToWorld_.TransformValues(x - origin_.x(), y - origin_.y());
        return {world.Y, world.X};
    }
    TLatLong ScreenToLatLon(const TDoublePoint& point) const { return ScreenValuesToLatLon(point.X, point.Y); }

    /// (longitude, latitude) to the screen, origin included: for a painter, or for a loop over vertices of another
    /// layout.
    TCvn2dTransform WorldToScreen() const;

private:
    void UpdateTransforms();

    int screenDpi_ = 0;
    double rotation_ = 0;
    TLatLong centre_;
    int width_ = 0;
    int height_ = 0;
    double scale_ = 0;
    double minScale_ = 0;
    double maxScale_ = 0;
    QPoint origin_;
    double chosenAspect_ = 0;
    bool fixedAspect_ = false;

    double aspectFactor_ = 1;
    double pixelsPerDegree_ = 0;
    TCvn2dTransform worldToScreen_;
    TCvn2dTransform screenToWorld_;
};
