#pragma once

#include <QColor>
#include <QPainterPath>
#include <QTransform>

#include <memory>
#include <optional>
#include <span>

#include "core/geo/lat_long_box.h"
#include "core/graphics/display_mode.h"
#include "core/types.h"

class TCvnVectorMapping;

/// The flat sheet on which a map lies: the unrotated pixels of a scanned map, or longitude and latitude themselves.
/// Panning, zooming and turning only move the sheet, so whatever was converted to it stays good while the object lives.
/// A map whose geometry changes makes a new one.
class TMapPlane {
public:
    virtual ~TMapPlane() = default;

    /// Positions are on WGS84. Neither conversion throws; each gives nothing when it fails.
    virtual std::optional<QPointF> ToPlane(const TLatLong& position) const = 0;
    virtual std::optional<TLatLong> ToLatLon(const QPointF& planePoint) const = 0;
    /// Whether the point lies inside the map's border.
    virtual bool Contains(const QPointF& planePoint) const = 0;
    /// The border to which lines and overlays are clipped; empty for a map without one.
    virtual QPainterPath Border() const { return {}; }
    /// The rectangle of a scanned map's picture, outside which the pointer finds no map and drawn paths are not
    /// shown; empty on a plane that is not a picture.
    virtual QRectF Picture() const { return {}; }
    /// The ground length of one unit along the y axis. The base measures it.
    virtual double MetresPerUnit(const QPointF& planePoint) const;
    /// x is the longitude and y the latitude.
    virtual bool IsGeographic() const { return false; }
    /// The units are the pixels of a scanned map's picture.
    virtual bool IsPicture() const { return false; }
    /// On a geographic plane, the x of its western edge: the plane runs one turn east of it, and a longitude is
    /// taken on that turn.
    virtual double WestEdge() const { return -180; }

    /// The point of a position that lies inside the border.
    std::optional<QPointF> ToPlaneOnMap(const TLatLong& position) const;
};

/// The one plane of longitude (x) and latitude (y), from -180 to 180. Longitudes are placed as they are.
const std::shared_ptr<const TMapPlane>& GeographicPlane();

/// A picture goes to another program or device, which shows it as the map is, whatever its window leaves out.
enum class TMapMedium {
    Screen,
    Paper,
    /// A snapshot of the map, saved, copied or laid over the terrain: the map with its objects, tracks and drawing,
    /// without what the window shows beside them (`TMapLayer::InSnapshot`).
    Export,
    /// The map alone, for a map file made from it.
    Picture,
};

/// How positions fall on a window, a page or a picture: a plane, and an affine transform from it to the device. Maps,
/// tracks, objects and overlays all paint through this, so they look alike everywhere. A cheap value.
/// Device points are the painter's logical ones, whatever the pixel density of the screen.
class TMapProjection {
public:
    static constexpr double DefaultDpi = 96;

    TMapProjection(std::shared_ptr<const TMapPlane> plane, const QTransform& planeToDevice, const QRectF& viewport,
                   double dpi = DefaultDpi);
    explicit TMapProjection(const TCvnVectorMapping& mapping);

    /// The same map with the device rectangle `source` stretched over `target`, which becomes the viewport.
    TMapProjection Fitted(const QRectF& source, const QRectF& target) const;
    TMapProjection WithViewport(const QRectF& viewport) const;
    /// For a page or a picture on which one screen pixel of a pen, icon or text takes `symbolScale` device units.
    TMapProjection OnMedium(TMapMedium medium, double symbolScale = 1) const;
    TMapProjection Dragged(bool dragged) const;
    /// For a map of the whole world on the geographic plane, which repeats round the globe: the same view on a plane
    /// on which it lies within one turn. That is the geographic plane for a view centred within 90 degrees of
    /// Greenwich, otherwise the plane from 0 to 360, on which a view across 180 degrees shows both sides of it.
    /// Either plane takes every longitude on its own turn and gives longitudes back within -180 to 180.
    TMapProjection RoundTheGlobe() const;

    const std::shared_ptr<const TMapPlane>& Plane() const { return plane_; }
    const QTransform& PlaneToDevice() const { return toDevice_; }
    const QTransform& DeviceToPlane() const { return toPlane_; }
    /// The part of the device that is being painted.
    const QRectF& Viewport() const { return viewport_; }
    TMapMedium Medium() const { return medium_; }
    /// The user is dragging the map, and a frame without this mark will follow.
    bool IsDragged() const { return dragged_; }
    /// Multiply pen widths and the sizes of symbols and texts by it.
    double SymbolScale() const { return symbolScale_; }
    /// Device units an inch.
    double Dpi() const { return dpi_ * symbolScale_; }

    std::optional<QPointF> ToDevice(const TLatLong& position) const;
    /// The bulk form. A position that cannot be converted gives a point that is not a number, which `DrawPolyline`
    /// takes for a gap.
    QPolygonF ToDevice(std::span<const TLatLong> positions) const;
    std::optional<TLatLong> ToLatLon(const QPointF& devicePoint) const;
    /// Whether a device point lies on the picture of a scanned map; always on any other map.
    bool IsOverPicture(const QPointF& devicePoint) const;
    /// Whether the position lies inside the map's border, in view or not.
    bool IsOnMap(const TLatLong& position) const { return plane_->ToPlaneOnMap(position).has_value(); }

    /// Encloses the viewport, within the poles. On the plane from 0 to 360 a view that spans 180 degrees gives a box
    /// whose West is greater than its East; on any other it stops at 180 degrees.
    TLatLongBox VisibleBox() const;
    /// For what cannot take a box across 180 degrees: the wider of the parts of `VisibleBox` on either side of it.
    TLatLongBox VisibleBoxOnOneSide() const;
    /// Encloses the viewport grown by `margin` device units.
    QRectF VisiblePlaneRect(double margin = 0) const;
    /// The ground length of one device unit at the centre.
    double MetresPerPixel() const;
    /// The denominator of the scale at the centre.
    double Scale() const;
    /// For a frame of a map without a scale of its own: the scale that a ruler across the painted area gives on the
    /// screen, measured once for the frame. 0 keeps `Scale`.
    TMapProjection WithScaleAcross(double denominator) const;
    /// The scale by which places, vessels and data choose what they show: the one across the painted area where the
    /// frame measured it, else `Scale`.
    double ScaleForSymbols() const { return scaleAcross_ > 0 ? scaleAcross_ : Scale(); }
    /// The direction of a true bearing at a position, in degrees clockwise from the top, 0 up to 360; 0 when the
    /// conversion fails.
    double BearingToAngle(const TLatLong& position, double bearing) const;
    /// The same for north at the centre.
    double NorthAngle() const;

    /// A day colour as it is to be painted: dimmed on the screen at dusk and by night.
    QColor Ink(const QColor& dayColor) const;
    /// The same for a line, name, symbol or highlight that must be read over the map at dusk and by night
    /// (`DrawnInk`); on paper and in pictures the day colour.
    QColor LineInk(const QColor& dayColor, TInkRole role = TInkRole::Route) const;
    /// No route or track line comes out darker than this at dusk or by night.
    static constexpr int LeastLineLightness = 96;

private:
    std::shared_ptr<const TMapPlane> plane_;
    QTransform toDevice_;
    QTransform toPlane_;
    QRectF viewport_;
    double dpi_;
    TMapMedium medium_ = TMapMedium::Screen;
    double symbolScale_ = 1;
    bool dragged_ = false;
    double scaleAcross_ = 0;
};
