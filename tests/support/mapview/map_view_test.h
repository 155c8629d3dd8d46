#pragma once

#include "support/mapview/test_maps.h"
#include "support/test_support.h"

// The user's mouse on the view's open map, in window pixels.
void PressMouse(TCvnMap& view, QPoint point, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MoveMouse(TCvnMap& view, QPoint point, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void ReleaseMouse(TCvnMap& view, QPoint point, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClickMouse(TCvnMap& view, QPoint point);
/// Presses at the first point, moves through the others and releases at the last.
void DragMouse(TCvnMap& view, const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TurnWheel(TCvnMap& view, QPoint point, int angle = 120);

MATCHER_P2(IsNearPoint, expected, tolerance, "") {
    *result_listener << "which is " << arg.x() << ", " << arg.y();
    return std::abs(arg.x() - expected.x()) <= tolerance && std::abs(arg.y() - expected.y()) <= tolerance;
}

/// A shown view of 400 by 300 pixels with `TTestMap` open and its island at the centre.
class MapViewTest : public testing::Test {
protected:
    MapViewTest();

    TTestMap& Map() { return *View.HostAs<TTestMap>(); }
    QPointF PointOf(const TLatLong& position) { return View.LatLonToScreen(position).value(); }
    TLatLong At(double x, double y) { return View.ScreenToLatLon({x, y}); }
    /// The colour that the view shows at a window pixel.
    QRgb Pixel(const QPointF& point);
    /// A shown object with a square icon of 12 pixels.
    TCvnMapObject& AddMarker(const TLatLong& position, const QColor& color = Qt::red, std::uint32_t layerBits = 0);

    TMapKinds Kinds;
    TCvnMap View{Kinds};
};
